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
    explicit EscapingSink(std::ostream& out) : out_(out) {}

protected:
    void sink_it_(const spdlog::details::log_msg& msg) override;
    void flush_() override { out_.flush(); }

private:
    std::ostream& out_;
};

} // namespace orvessa::util
