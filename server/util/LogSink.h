#pragma once
// The log's sink: control characters in a message are written escaped ("\n" as \n, others as
// \xNN), so nothing a client sends (a path with %0A, a name in a text) can start a forged line.

#include <spdlog/sinks/base_sink.h>

#include <mutex>
#include <ostream>
#include <string>
#include <string_view>

namespace orvessa::util {

std::string escapeControls(std::string_view text);

class EscapingSink : public spdlog::sinks::base_sink<std::mutex> {
public:
    explicit EscapingSink(std::ostream& out) : out_(&out) {}
    // Escapes, then hands the message to another sink (a rotating file), which formats it
    // with this sink's pattern.
    explicit EscapingSink(spdlog::sink_ptr inner) : inner_(std::move(inner)) {}

protected:
    void sink_it_(const spdlog::details::log_msg& msg) override;
    void flush_() override;
    void set_pattern_(const std::string& pattern) override;
    void set_formatter_(std::unique_ptr<spdlog::formatter> formatter) override;

private:
    std::ostream* out_ = nullptr;
    spdlog::sink_ptr inner_;
};

} // namespace orvessa::util
