/*
 * Converts between bytes and padded Base64 text, and checks whether bytes are well-formed UTF-8.
 * Encoder and decoder work from the same alphabet, the decoder through a reverse table built from
 * it at compile time. The three functions keep no state and do not call each other: decoded bytes
 * can have any value, so a caller that needs text has to run isValidUtf8() on them itself.
 */
#include "app/data/Base64.h"

#include <array>
#include <cstdint>

namespace app {

namespace {

constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr std::array<int8_t, 256> makeTable() {
    std::array<int8_t, 256> t{};
    // -1 marks a byte outside the alphabet; 0 cannot, as it is the value of 'A'.
    for (auto& v : t) v = -1;
    for (size_t i = 0; i < kAlphabet.size(); ++i) t[static_cast<unsigned char>(kAlphabet[i])] = static_cast<int8_t>(i);
    return t;
}
constexpr auto kTable = makeTable();

} // namespace

std::optional<std::string> base64Decode(std::string_view text) {
    // Empty text passes and decodes to an empty string, not to nullopt.
    if (text.size() % 4 != 0) return std::nullopt;
    std::string out;
    out.reserve(text.size() / 4 * 3);
    for (size_t i = 0; i < text.size(); i += 4) {
        const bool last = i + 4 == text.size();
        int pad = 0;
        uint32_t quad = 0;
        for (size_t j = 0; j < 4; ++j) {
            const char c = text[i + j];
            if (c == '=') {
                // Padding only in the last group, only in its last two places, and only at the end.
                if (!last || j < 2) return std::nullopt;
                ++pad;
                // Padding still shifts, so the first byte always sits in bits 16 to 23: "QQ=="
                // gives 0x410000, and with pad = 2 only 0x41 is written.
                quad <<= 6;
                continue;
            }
            // Refuses a character after padding, as in "QQ=A".
            if (pad > 0) return std::nullopt;
            const int8_t v = kTable[static_cast<unsigned char>(c)];
            if (v < 0) return std::nullopt;
            quad = (quad << 6) | static_cast<uint32_t>(v);
        }
        out.push_back(static_cast<char>((quad >> 16) & 0xFF));
        if (pad < 2) out.push_back(static_cast<char>((quad >> 8) & 0xFF));
        if (pad < 1) out.push_back(static_cast<char>(quad & 0xFF));
    }
    return out;
}

std::string base64Encode(std::string_view bytes) {
    std::string out;
    // Rounds up to whole groups: 4 bytes reserve 8 characters.
    out.reserve((bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        const uint32_t v = (static_cast<unsigned char>(bytes[i]) << 16) |
                           (static_cast<unsigned char>(bytes[i + 1]) << 8) | static_cast<unsigned char>(bytes[i + 2]);
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += kAlphabet[v & 63];
    }
    const size_t rest = bytes.size() - i;
    if (rest > 0) {
        // One leftover byte gives two characters and "==", two give three and "=".
        uint32_t v = static_cast<unsigned char>(bytes[i]) << 16;
        if (rest == 2) v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += rest == 2 ? kAlphabet[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

bool isValidUtf8(std::string_view s) {
    size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        int len = 0;
        uint32_t cp = 0;
        if (c < 0x80) {
            ++i;
            continue;
        }
        if ((c & 0xE0) == 0xC0) {
            len = 2;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            len = 3;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            len = 4;
            cp = c & 0x07;
        } else {
            return false;
        }
        // Must precede the loop, which would otherwise read past the end of a cut-off sequence.
        if (i + len > s.size()) return false;
        for (int k = 1; k < len; ++k) {
            const auto cc = static_cast<unsigned char>(s[i + k]);
            if ((cc & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        // Indexed by len: the smallest code point that needs that many bytes. C0 80 decodes to 0,
        // below 0x80, and is refused as overlong.
        static constexpr uint32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
        if (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += len;
    }
    return true;
}

} // namespace app
