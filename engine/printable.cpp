#include "engine/printable.h"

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

std::string shortened(const std::string& text, std::size_t limit) {
    if (text.size() <= limit) return text;
    std::size_t end = 0;
    while (end < limit) {
        const std::size_t length = characterAt(text, end);
        if (length > 1 && end + length > limit) break;  // never split a character
        end += length == 0 ? 1 : length;
    }
    return text.substr(0, end) + "...";
}

std::string printable(const std::string& text, std::size_t limit) {
    // Escaping what shortened() keeps shows each byte as it stands in the whole text: a character
    // it cut off is not kept, and a broken one stays broken before the "...".
    const std::string kept = shortened(text, limit);
    std::string out;
    for (std::size_t i = 0; i < kept.size();) {
        auto c = static_cast<unsigned char>(kept[i]);
        std::size_t length = characterAt(kept, i);
        if (length == 0 || c < 0x20 || c == 0x7F) {
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
            ++i;
        } else {
            out.append(kept, i, length);
            i += length;
        }
    }
    return out;
}

}  // namespace engine
