#include "engine/printable.h"

#include <algorithm>
#include <cstdio>

namespace engine {

namespace {

// The length of the well-formed UTF-8 character at `text[i]`, or 0 for a byte that starts none.
// C1 controls (U+0080 to U+009F) count as none: some terminals obey them as escapes.
std::size_t characterAt(const std::string& text, std::size_t i) {
    auto byte = [&text](std::size_t at) { return static_cast<unsigned char>(text[at]); };
    const unsigned char c = byte(i);
    std::size_t length = c < 0x80                 ? 1
                         : c >= 0xC2 && c <= 0xDF ? 2
                         : c >= 0xE0 && c <= 0xEF ? 3
                         : c >= 0xF0 && c <= 0xF4 ? 4
                                                  : 0;
    if (length == 0 || i + length > text.size()) return 0;
    for (std::size_t k = 1; k < length; ++k)
        if ((byte(i + k) & 0xC0) != 0x80) return 0;
    const unsigned char next = length > 1 ? byte(i + 1) : 0;
    if (c == 0xC2 && next <= 0x9F) return 0;                                 // C1 control
    if ((c == 0xE0 && next < 0xA0) || (c == 0xF0 && next < 0x90)) return 0;  // overlong
    if ((c == 0xED && next > 0x9F) || (c == 0xF4 && next > 0x8F))
        return 0;  // surrogate, > U+10FFFF
    return length;
}

}  // namespace

std::string printable(const std::string& text, std::size_t limit) {
    std::string out;
    std::size_t end = std::min(text.size(), limit);
    const bool cut = end < text.size();
    for (std::size_t i = 0; i < end;) {
        auto c = static_cast<unsigned char>(text[i]);
        std::size_t length = characterAt(text, i);
        if (length > 1 && i + length > end) break;  // never split a character
        if (length == 0 || c < 0x20 || c == 0x7F) {
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
            ++i;
        } else {
            out.append(text, i, length);
            i += length;
        }
    }
    if (cut) out += "...";
    return out;
}

}  // namespace engine
