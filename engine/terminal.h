// The one way text reaches a terminal (standard output, standard error, the headless host's trace
// for people): every line escaped and cut as printable() does, so no message, whatever user text
// it quotes, can put a control byte on the screen.
#pragma once

#include <cstddef>
#include <string>

namespace engine {

enum class TerminalStream { Out, Err };

// A line longer than this (in bytes of the text given) is cut, with "..." added. Far above any
// message or trace line: it only keeps one line from flooding the screen.
constexpr std::size_t kLongestTerminalLine = 64 * 1024;

// `text` as a terminal is given it: each line through printable(line, kLongestTerminalLine), the
// '\n' that ends it kept.
std::string terminalText(const std::string& text);

// Writes terminalText(text) and flushes it; false when the stream did not take all of it.
bool writeTerminal(TerminalStream stream, const std::string& text);
// writeTerminal() of a printf-style text.
bool printToTerminal(TerminalStream stream, const char* format, ...)
    __attribute__((format(printf, 2, 3)));

// Writes lines of JSON to standard output whole, for they must stay JSON. The trace's writer
// escapes every string to ASCII but lets DEL through; that, and any other byte outside printable
// ASCII but the line breaks, goes as \u00XX: in a string, the same character.
bool writeTerminalJson(const std::string& lines);

}  // namespace engine
