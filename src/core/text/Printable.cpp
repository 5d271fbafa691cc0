#include "core/text/Printable.h"

#include <cstdint>

namespace servoprog::text {
namespace {

void appendEscaped(std::string& out, unsigned char byte) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    out += "\\x";
    out.push_back(kHex[byte >> 4]);
    out.push_back(kHex[byte & 0x0F]);
}

// Length of the well-formed UTF-8 sequence at the start of `s`, 0 if it is
// not one (overlong forms, surrogates and code points past U+10FFFF are not).
std::size_t sequenceLength(std::string_view s, char32_t& codePoint) {
    const auto b = [&s](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char lead = b(0);
    std::size_t length = 0;
    char32_t min = 0;
    if (lead < 0x80) {
        codePoint = lead;
        return 1;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2, min = 0x80, codePoint = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, min = 0x800, codePoint = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, min = 0x10000, codePoint = lead & 0x07;
    } else {
        return 0;
    }
    if (s.size() < length) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((b(i) & 0xC0) != 0x80) return 0;
        codePoint = (codePoint << 6) | (b(i) & 0x3F);
    }
    if (codePoint < min || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) return 0;
    return length;
}

bool isControl(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

}  // namespace

std::string printable(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    while (!bytes.empty()) {
        char32_t c = 0;
        const std::size_t length = sequenceLength(bytes, c);
        if (length == 0 || isControl(c)) {
            // Escape every byte of a control sequence, but only the first of
            // an invalid one: the rest may start a valid character.
            const std::size_t taken = length == 0 ? 1 : length;
            for (std::size_t i = 0; i < taken; ++i) appendEscaped(out, static_cast<unsigned char>(bytes[i]));
            bytes.remove_prefix(taken);
            continue;
        }
        if (c == '\\') {
            out += "\\\\";
        } else {
            out.append(bytes.substr(0, length));
        }
        bytes.remove_prefix(length);
    }
    return out;
}

}  // namespace servoprog::text
