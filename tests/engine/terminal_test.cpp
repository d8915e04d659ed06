// The terminal sink: what it hands a terminal holds no control byte, and a message that quotes
// user text shows it as printable() always has, neither escaped twice nor cut anew.
#include "engine/terminal.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/printable.h"

namespace {

TEST(TerminalSink, EscapesEachLineAndKeepsItsBreak) {
    const struct {
        std::string text, shown;
    } kCases[] = {
        {"", ""},
        {"plain\n", "plain\n"},
        {"no break at the end", "no break at the end"},
        {"\n\ntwo empty lines\n", "\n\ntwo empty lines\n"},
        {"\x1b]0;owned\a\n\x1b[2J\n", "\\x1B]0;owned\\x07\n\\x1B[2J\n"},
        {"tab\there\r\n", "tab\\x09here\\x0D\n"},
        {"\x7f\xff\xc2\x9bZ\n", "\\x7F\\xFF\\xC2\\x9BZ\n"},
        {"caf\xc3\xa9 \xea\xb0\x80\n", "caf\xc3\xa9 \xea\xb0\x80\n"},
    };
    for (const auto& c : kCases) EXPECT_EQ(engine::terminalText(c.text), c.shown) << c.text;

    // Only a line past all bounds is cut, at its own end; the next line is whole.
    const std::string flood(engine::kLongestTerminalLine + 1, 'a');
    EXPECT_EQ(engine::terminalText(flood + "\nnext\n"),
              flood.substr(0, engine::kLongestTerminalLine) + "...\nnext\n");
    const std::string full(engine::kLongestTerminalLine, 'a');
    EXPECT_EQ(engine::terminalText(full + "\n"), full + "\n");
}

// Messages cut the user text they quote (shortened) and leave the escape to the sink; what
// reaches the screen is what printable() made of the text before. Text some message still
// escapes itself passes the sink unchanged.
TEST(TerminalSink, ShowsQuotedTextAsPrintableDoes) {
    const std::string kTexts[] = {
        "plain",
        "\x1b]0;owned\a\x1b[2J",
        "back\\x1B slash",
        std::string(300, 'y'),
        std::string(199, 'y') + "\xe2\x82\xac" + "after the cut",  // a character across the cut
        std::string(198, 'y') + "\xe2\x82" + "x",                  // a broken one at the cut
        std::string(150, '\a') + std::string(100, 'z'),
        "\xff\xc2\x9b\xed\xa0\x80\xf4\x90\x80\x80",
    };
    for (const std::string& text : kTexts) {
        SCOPED_TRACE(engine::printable(text));
        EXPECT_EQ(engine::terminalText("a '" + engine::shortened(text) + "' b\n"),
                  "a '" + engine::printable(text) + "' b\n");
        EXPECT_EQ(engine::terminalText(engine::printable(text)), engine::printable(text));
    }
}

}  // namespace
