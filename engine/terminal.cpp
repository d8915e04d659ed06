/*
 * Sends text to standard output or standard error through one sink, put(), which flushes each
 * write. Plain text first goes line by line through terminalText(), and printf-style text is
 * formatted and then takes the same route. JSON skips that step, because cutting a long line would
 * break it, and is escaped byte by byte instead.
 */
#include "engine/terminal.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

#include "engine/printable.h"

namespace engine {

namespace {

bool put(TerminalStream stream, const std::string& text) {
    std::FILE* file = stream == TerminalStream::Out ? stdout : stderr;
    const bool whole = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    // The flush runs even after a short write, so whatever was taken still goes out.
    return std::fflush(file) == 0 && whole;
}

}  // namespace

std::string terminalText(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = text.find('\n', start);
        const bool broken = end != std::string::npos;
        out += printable(text.substr(start, (broken ? end : text.size()) - start),
                         kLongestTerminalLine);
        // Text ending in '\n' leaves by the loop condition instead: "a\n" gives one line, not a
        // second empty one.
        if (!broken) break;
        out += '\n';
        start = end + 1;
    }
    return out;
}

bool writeTerminal(TerminalStream stream, const std::string& text) {
    return put(stream, terminalText(text));
}

bool printToTerminal(TerminalStream stream, const char* format, ...) {
    va_list args, again;
    va_start(args, format);
    // The measuring pass uses up `args`, so the second pass needs its own copy.
    va_copy(again, args);
    const int length = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    // On a formatting error or empty result this is a single zero byte, which prints as "".
    std::vector<char> text(length > 0 ? static_cast<std::size_t>(length) + 1 : 1);
    if (length > 0) std::vsnprintf(text.data(), text.size(), format, again);
    va_end(again);
    return writeTerminal(stream, text.data());
}

bool writeTerminalJson(const std::string& lines) {
    std::string out;
    out.reserve(lines.size());
    for (char c : lines) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte >= 0x20 && byte < 0x7F) || c == '\n') {
            out += c;
        } else {
            char escape[7];
            std::snprintf(escape, sizeof escape, "\\u%04x", byte);
            out += escape;
        }
    }
    return put(TerminalStream::Out, out);
}

}  // namespace engine
