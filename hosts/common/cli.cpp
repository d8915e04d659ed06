/*
 * Checks command-line values strictly and makes text fit to print. The numeric parsers test the
 * shape of the whole string before handing it to the C library, and write their output only on
 * success, so a caller's default survives a bad value. folderProblem returns its complaint as
 * text, empty when there is none, while printable walks the text by UTF-8 character and escapes
 * control characters and malformed bytes.
 */
#include "cli.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace hosts {

namespace {

bool isDigit(char c) {
    // isdigit is undefined for negative values other than EOF, which bytes from 0x80 up become
    // where char is signed.
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

bool isFolder(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool exists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

}  // namespace

bool isInteger(const std::string& s) {
    std::size_t i = (!s.empty() && (s[0] == '+' || s[0] == '-')) ? 1 : 0;
    if (i >= s.size()) return false;
    for (; i < s.size(); ++i)
        if (!isDigit(s[i])) return false;
    return true;
}

bool isDecimal(const std::string& s) {
    std::size_t i = 0, n = s.size();
    if (i < n && (s[i] == '+' || s[i] == '-')) ++i;
    std::size_t digits = 0;
    while (i < n && isDigit(s[i])) ++i, ++digits;
    if (i < n && s[i] == '.') {
        ++i;
        while (i < n && isDigit(s[i])) ++i, ++digits;
    }
    // Digits on either side of the point are enough: "5." and ".5" pass, "." does not.
    if (digits == 0) return false;
    if (i < n && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < n && (s[i] == '+' || s[i] == '-')) ++i;
        std::size_t expDigits = 0;
        while (i < n && isDigit(s[i])) ++i, ++expDigits;
        if (expDigits == 0) return false;
    }
    return i == n;
}

bool parseDecimal(const std::string& s, double lo, double hi, double& out) {
    if (!isDecimal(s)) return false;
    double v = std::strtod(s.c_str(), nullptr);
    // "1e999" has a valid shape but overflows to infinity, which is refused here.
    if (!std::isfinite(v) || !(v >= lo && v <= hi)) return false;
    out = v;
    return true;
}

bool parseUnsigned(const std::string& s, unsigned& out) {
    if (s.empty()) return false;
    // strtoull would skip leading spaces and take a minus sign, wrapping "-1" to a huge number, so
    // only digits get through to it.
    for (char c : s)
        if (!isDigit(c)) return false;
    errno = 0;
    unsigned long long v = std::strtoull(s.c_str(), nullptr, 10);
    if (errno == ERANGE || v > UINT_MAX) return false;
    out = static_cast<unsigned>(v);
    return true;
}

bool parseCount(const std::string& s, unsigned lo, unsigned hi, int& out) {
    unsigned v = 0;
    if (!parseUnsigned(s, v) || v < lo || v > hi || v > static_cast<unsigned>(INT_MAX))
        return false;
    out = static_cast<int>(v);
    return true;
}

std::string folderProblem(const std::string& assets, const std::string& data) {
    if (!assets.empty() && !isFolder(assets)) return "--assets " + assets + " is not a folder";
    // A data path that does not exist yet passes; one that exists as something other than a folder
    // does not.
    if (!data.empty() && exists(data) && !isFolder(data))
        return "--data " + data + " is not a folder";
    return "";
}

namespace {

// The length of the well-formed UTF-8 character at `text[i]`, or 0 for a byte that starts none.
// C1 controls (U+0080 to U+009F) count as none: some terminals obey them as escapes.
std::size_t characterAt(const std::string& text, std::size_t i) {
    auto byte = [&text](std::size_t at) { return static_cast<unsigned char>(text[at]); };
    const unsigned char c = byte(i);
    // The lead byte gives the length; 0x80 to 0xC1 and 0xF5 upward never start a valid character.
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
        // With a limit of 4, "abcé" is five bytes and its last character would straddle the end,
        // so the result is "abc...".
        if (length > 1 && i + length > end) break;  // never split a character
        // Only one byte is escaped before scanning resumes, so valid text after a broken sequence
        // is kept. A newline becomes \x0A, four characters for one byte, so the result can be
        // longer than the limit.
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

}  // namespace hosts
