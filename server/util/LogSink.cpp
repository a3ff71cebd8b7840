/*
 * Rewrites control characters in log messages as visible escapes, then writes the line to a stream
 * or passes the message to an inner sink. spdlog's base_sink calls the underscore methods with its
 * mutex held, so they take no lock themselves.
 */
#include "util/LogSink.h"

namespace orvessa::util {

std::string escapeControls(std::string_view text) {
    static const char hex[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        auto c = static_cast<unsigned char>(text[i]);
        // C1 controls are two bytes in UTF-8 (C2 80 to C2 9F).
        bool c1 = c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                  static_cast<unsigned char>(text[i + 1]) <= 0x9F;
        // The backslash is escaped as well, so a typed "\n" comes out as "\\n" and cannot be
        // confused with an escaped line break.
        if (c >= 0x20 && c != 0x7F && c != '\\' && !c1) {
            out += static_cast<char>(c);
            continue;
        }
        if (c == '\\') {
            out += "\\\\";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c1) {
            auto next = static_cast<unsigned char>(text[++i]);
            out += "\\u00";
            out += hex[next >> 4];
            out += hex[next & 15];
        } else {
            out += "\\x";
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

void EscapingSink::sink_it_(const spdlog::details::log_msg& msg) {
    std::string text = escapeControls(std::string_view(msg.payload.data(), msg.payload.size()));
    // The payload is only a view, so text has to outlive the copy that points into it.
    spdlog::details::log_msg escaped(msg);
    escaped.payload = text;
    if (inner_) return inner_->log(escaped);
    spdlog::memory_buf_t line;
    formatter_->format(escaped, line);
    out_->write(line.data(), static_cast<std::streamsize>(line.size()));
}

void EscapingSink::flush_() {
    if (inner_)
        inner_->flush();
    else
        out_->flush();
}

void EscapingSink::set_pattern_(const std::string& pattern) {
    base_sink::set_pattern_(pattern);
    if (inner_) inner_->set_pattern(pattern);
}

void EscapingSink::set_formatter_(std::unique_ptr<spdlog::formatter> formatter) {
    // The clone has to be made first, as the next call moves the formatter away.
    if (inner_) inner_->set_formatter(formatter->clone());
    base_sink::set_formatter_(std::move(formatter));
}

} // namespace orvessa::util
