// The script language both hosts read: what each command turns into, frame by frame, and which
// scripts are refused before anything runs.
#include "hosts/common/script.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

using engine::TouchPhase;
using hosts::HostEvent;

// One event as a short line: "12 down 0@1,2", "13 move 0@1,2 1@3,4", "20 key 6", "30 shot a.png".
std::string describe(const HostEvent& e) {
    std::ostringstream out;
    out << e.frame << " ";
    // There is no default branch: a kind without a case here would come out as just its frame
    // number and a space.
    switch (e.kind) {
        case HostEvent::Kind::Touch: {
            // Indexed by the number of the phase, so the words must stand in the order of
            // TouchPhase's enumerators; a phase added or moved there needs the same change here.
            static const char* kPhase[] = {"down", "move", "up", "cancel"};
            out << kPhase[static_cast<int>(e.phase)];
            for (const engine::TouchPoint& pt : e.points) {
                out << " " << pt.id;
                // A cancelled touch is told by its finger alone, as the script's cancel command
                // gives no position: "120 cancel 3".
                if (e.phase != TouchPhase::Cancelled)
                    out << "@" << pt.location.x << "," << pt.location.y;
            }
            break;
        }
        case HostEvent::Kind::Key:
            out << "key " << e.key;
            break;
        case HostEvent::Kind::Background:
            out << "background";
            break;
        case HostEvent::Kind::Foreground:
            out << "foreground";
            break;
        case HostEvent::Kind::Dump:
            out << "dump";
            break;
        case HostEvent::Kind::Screenshot:
            out << "shot " << e.file;
            break;
        case HostEvent::Kind::Window:
            out << "window " << e.width << "x" << e.height;
            break;
        case HostEvent::Kind::Quit:
            out << "quit";
            break;
    }
    return out.str();
}

// A refused script is reported with EXPECT and not ASSERT, since gtest's ASSERT macros cannot
// return from a function that has a result. The caller's comparison then still runs, on whatever
// events there are.
std::vector<std::string> parsed(const std::string& script) {
    std::vector<HostEvent> events;
    std::string error;
    EXPECT_TRUE(hosts::parseScript(script, events, error)) << error;
    std::vector<std::string> out;
    for (const HostEvent& e : events) out.push_back(describe(e));
    return out;
}

// One row of the table below; its events are given in the order they run, which need not be the
// order of the script's lines.
struct ScriptCase {
    const char* name;
    const char* script;
    std::vector<std::string> events;
};

// gtest finds this by argument-dependent lookup, so it has to stay in the namespace of ScriptCase.
// Without it a failing row would be shown as the raw bytes of the struct instead of by name.
void PrintTo(const ScriptCase& c, std::ostream* os) {
    *os << c.name;
}

class ScriptEvents : public ::testing::TestWithParam<ScriptCase> {};

TEST_P(ScriptEvents, TurnIntoTheseEventsAtTheseFrames) {
    EXPECT_EQ(parsed(GetParam().script), GetParam().events);
}

// A time in seconds becomes a frame at 60 a second, and "+" counts from the line before: "at 1" is
// frame 60, and "+0.1" after it frame 66. Events of one frame keep the order of their lines. A
// drag with N = 3 from 0,0 to 30,60 goes down at frame 30, moves by thirds at 31 to 33 (10,20 then
// 20,40 then 30,60), and lifts at 34 where the last move ended, so N moves make N + 2 events.
INSTANTIATE_TEST_SUITE_P(
    Commands, ScriptEvents,
    ::testing::Values(
        ScriptCase{"tap", "at 1 tap 10 20\n", {"60 down 0@10,20", "61 up 0@10,20"}},
        ScriptCase{"drag",
                   "at 0.5 drag 2 0 0 30 60 3\n",
                   {"30 down 2@0,0", "31 move 2@10,20", "32 move 2@20,40", "33 move 2@30,60",
                    "34 up 2@30,60"}},
        ScriptCase{"down, move and up",
                   "at 1 down 0 1 2\n+0.1 move 0 3 4\n+0 up 0 3 4\n",
                   {"60 down 0@1,2", "66 move 0@3,4", "66 up 0@3,4"}},
        ScriptCase{"cancel, then the same finger again",
                   "at 1 down 3 1 2\n+1 cancel 3\n+1 down 3 5 6\n+0 cancel 3\n",
                   {"60 down 3@1,2", "120 cancel 3", "180 down 3@5,6", "180 cancel 3"}},
        ScriptCase{"several fingers moved and lifted together",
                   "at 1 multi 0 1 1 1 2 2\n"
                   "+0.05 multi-move 1 5 5 0 4 4\n"
                   "+0.05 multi-up 0 4 4\n"
                   "+0 multi-up 1 5 5\n",
                   {"60 down 0@1,1 1@2,2", "63 move 1@5,5 0@4,4", "66 up 0@4,4", "66 up 1@5,5"}},
        ScriptCase{"a later line that runs earlier",
                   "at 2 up 0 1 1\nat 1 down 0 1 1\n",
                   {"60 down 0@1,1", "120 up 0@1,1"}},
        ScriptCase{"keys, host events and a screenshot",
                   "at 0 key back\n+0 key 27\n+1 background\n+1 foreground\n+0 dump\n"
                   "+0 screenshot shots/a.png\n+0 quit\n",
                   {"0 key 6", "0 key 27", "60 background", "120 foreground", "120 dump",
                    "120 shot shots/a.png", "120 quit"}},
        ScriptCase{"window sizes, the smallest and the largest",
                   "at 1 window 1280 720\n+0 window 160 120\n+0 window 8192 8192\n",
                   {"60 window 1280x720", "60 window 160x120", "60 window 8192x8192"}}));

TEST(ScriptErrors, AMoveOrLiftOfAFingerNotDownNamesItsLine) {
    const struct {
        const char* script;
        // Just the beginning of the message; the echo of the line that follows it is left to other
        // tests.
        const char* error;
    } kCases[] = {
        {"at 1 move 0 1 1\n", "line 1: touch 0 is not down"},
        {"at 1 up 0 1 1\n", "line 1: touch 0 is not down"},
        {"at 1 tap 1 1\n# the tap lifted it\nat 2 up 0 1 1\n", "line 3: touch 0 is not down"},
        {"at 1 down 0 1 1\nat 1.5 cancel 0\nat 2 move 0 1 1\n", "line 3: touch 0 is not down"},
        {"at 1 multi 0 1 1 1 2 2\n+0.1 multi-move 0 1 1 2 2 2\n", "line 2: touch 2 is not down"},
        {"at 1 multi 0 1 1\n+0.1 multi-up 0 1 1 1 2 2\n", "line 2: touch 1 is not down"},
        {"at 1 multi 0 1 1 1 2 2\n+0.1 multi-up 0 1 1\n+0.1 multi-move 0 1 1\n",
         "line 3: touch 0 is not down"},
        // Lines run by time: this lift comes before its finger goes down.
        {"at 2 down 0 1 1\nat 1 up 0 1 1\n", "line 2: touch 0 is not down"},
        {"at 1 multi 0 1 1\n+0 multi-move 0 1 1 0 2 2\n", "line 2: touch 0 is given twice"},
        {"at 1 multi-up\n", "line 1: missing ID"},
    };
    for (const auto& c : kCases) {
        std::vector<HostEvent> events;
        std::string error;
        EXPECT_FALSE(hosts::parseScript(c.script, events, error)) << c.script;
        // rfind from position 0 can match at the very start and nowhere else, so this asks whether
        // the message begins with the expected text.
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.script << " -> " << error;
        // A refused script leaves no events behind, not even those of the good lines before the
        // bad one.
        EXPECT_TRUE(events.empty());
    }
}

// Both ends of the ranges belong to them: 159 and 8193 are refused here, while 160x120 and
// 8192x8192 pass in the table of commands above. A number too large for an int, such as
// 99999999999, is told as no integer rather than as out of range.
TEST(ScriptErrors, AWindowSizeIsTwoWholeNumbersWithinTheWindowsBounds) {
    const struct {
        const char* line;
        const char* error;
    } kCases[] = {
        {"at 1 window 1280", "line 1: missing H"},
        {"at 1 window", "line 1: missing W"},
        {"at 1 window 1280 720 1", "line 1: unexpected '1' after window"},
        {"at 1 window 1280x720 720", "line 1: W is not an integer: '1280x720'"},
        {"at 1 window 1280.5 720", "line 1: W is not an integer: '1280.5'"},
        {"at 1 window 1280 -720", "line 1: H must be from 120 to 8192"},
        {"at 1 window 159 720", "line 1: W must be from 160 to 8192"},
        {"at 1 window 1280 119", "line 1: H must be from 120 to 8192"},
        {"at 1 window 8193 720", "line 1: W must be from 160 to 8192"},
        {"at 1 window 1280 99999999999", "line 1: H is not an integer: '99999999999'"},
    };
    for (const auto& c : kCases) {
        std::vector<HostEvent> events;
        std::string error;
        EXPECT_FALSE(hosts::parseScript(c.line, events, error)) << c.line;
        // The whole message is compared: the problem, then a colon and the line as written. These
        // scripts have no newline at the end, so a last line without one is read like the others.
        EXPECT_EQ(error, std::string(c.error) + ": " + c.line);
        EXPECT_TRUE(events.empty());
    }
}

// The list after the error names the commands this host refuses. One refused line fails the whole
// script, though the dump before it is fine, and a command not in the list is untouched by it:
// refusing "dump" leaves "screenshot" usable.
TEST(ScriptErrors, AHostRefusesTheCommandsItCannotCarryOut) {
    std::vector<HostEvent> events;
    std::string error;
    EXPECT_FALSE(
        hosts::parseScript("at 0 dump\nat 1 screenshot a.png\n", events, error, {"screenshot"}));
    EXPECT_EQ(error, "line 2: 'screenshot' is not available here: at 1 screenshot a.png");
    EXPECT_TRUE(hosts::parseScript("at 1 screenshot a.png\n", events, error, {"dump"}));
    // Nothing is refused by name here; the command fails because its file is missing.
    EXPECT_FALSE(hosts::parseScript("at 1 screenshot\n", events, error));
    EXPECT_FALSE(
        hosts::parseScript("at 1 window 1280 720\n", events, error, {"screenshot", "window"}));
    EXPECT_EQ(error, "line 1: 'window' is not available here: at 1 window 1280 720");
}

// A bad line is echoed once, cut short, with its control bytes escaped.
TEST(ScriptErrors, ABadLineIsEchoedOnceShortAndEscaped) {
    const std::string word = "jump\x1b[2J\a" + std::string(100000, 'x');
    std::vector<HostEvent> events;
    std::string error;
    ASSERT_FALSE(hosts::parseScript("at 1 " + word + "\n", events, error));
    // Echoed whole, the line would make the message longer than 100000 characters.
    EXPECT_LT(error.size(), 400u) << error.size();
    EXPECT_EQ(error.find('\x1b'), std::string::npos);
    EXPECT_EQ(error.find('\a'), std::string::npos);
    // Each control byte becomes \x and two upper-case hex digits. The "[2J" after the escape byte
    // is plain text and stays, harmless to a terminal without that byte before it.
    EXPECT_NE(error.find("at 1 jump\\x1B[2J\\x07xxx"), std::string::npos) << error;
    EXPECT_EQ(error.substr(error.size() - 3), "...");
    // Bytes of no character, and the C1 controls some terminals obey, are escaped as well;
    // characters pass whole.
    ASSERT_FALSE(
        hosts::parseScript("at 1 tap 1 \xFF\xC2\x9B"
                           "2J\xC3\xA9\xE2\x82\n",
                           events, error));
    // FF can begin no UTF-8 character. C2 9B is well formed but stands for the control U+009B, so
    // both its bytes are escaped. C3 A9 is a whole letter and passes, and E2 82 lacks its third
    // byte. In the script above, the literal is split after \x9B because the digit 2 would
    // otherwise be read as part of that hex escape.
    EXPECT_EQ(error.substr(error.find(": at ")),
              ": at 1 tap 1 \\xFF\\xC2\\x9B2J\xC3\xA9\\xE2\\x82");
    // A short line is echoed whole.
    ASSERT_FALSE(hosts::parseScript("at 1 tap 1\tz\n", events, error));
    // The tab parts two words as a space does, which makes z the Y of the tap; in the echo it is a
    // control byte and is escaped.
    EXPECT_EQ(error, "line 1: Y is not a number: 'z': at 1 tap 1\\x09z");
}

// Drags of the largest N, a second apart: each stands for 100002 events.
std::string drags(int count) {
    std::string script;
    for (int i = 0; i < count; ++i) script += "+1 drag 0 1 1 2 2 100000\n";
    return script;
}

// A script that would stand for more events than a script may is refused at the line that takes
// it past the bound, found before any event is made; the first problem in the file is the one
// told, but a finger that is not down is only looked for once the count is known.
TEST(ScriptErrors, AScriptPastTheEventBoundIsRefusedAtTheLineThatPassesIt) {
    const std::string past =
        "this line takes the script past 4000000 events, the most a script "
        "may hold: ";
    const struct {
        std::string script;
        std::string error;
        // True when the script's total is what refused it; an unknown command, or a drag beyond
        // its own N, leaves it false.
        bool overBound;
    } kCases[] = {
        {drags(200), "line 40: " + past + "+1 drag 0 1 1 2 2 100000", true},
        // A dump is one event and a tap two: each of these ends one event past the bound.
        {"at 0 dump\n" + drags(39) + "+1 drag 0 1 1 2 2 99920\n",
         "line 41: " + past + "+1 drag 0 1 1 2 2 99920", true},
        {"at 0 tap 1 1\n" + drags(39) + "+1 drag 0 1 1 2 2 99919\n",
         "line 41: " + past + "+1 drag 0 1 1 2 2 99919", true},
        {drags(39) + "+1 jump\n" + drags(1), "line 40: unknown command 'jump': +1 jump", false},
        {drags(40) + "+1 jump\n", "line 40: " + past + "+1 drag 0 1 1 2 2 100000", true},
        {"at 0 move 5 1 1\n" + drags(40), "line 41: " + past + "+1 drag 0 1 1 2 2 100000", true},
        // One drag has its own bound.
        {"at 1 drag 0 1 1 2 2 100001\n",
         "line 1: N must be from 0 to 100000: at 1 drag 0 1 1 2 2 100001", false},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.error);
        std::vector<HostEvent> events;
        std::string error;
        // Starts as the opposite of what is expected, so the row passes only if the parser sets
        // the flag in both outcomes.
        bool overBound = !c.overBound;
        EXPECT_FALSE(hosts::parseScript(c.script, events, error, {}, &overBound));
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(overBound, c.overBound);
        EXPECT_TRUE(events.empty());
    }
}

// Both hosts' help lists the commands from one list: every command it names is one the parser
// knows, and a host's help leaves out what that host refuses.
TEST(ScriptHelp, NamesCommandsTheParserKnowsAndLeavesOutTheRefusedOnes) {
    std::string all = hosts::scriptHelp({});
    // Joins the list's wrapped lines, so that a usage broken over two lines is read as one. Every
    // turn takes a newline away, so the loop ends.
    for (std::size_t at; (at = all.find("\n  ")) != std::string::npos;) all.replace(at, 3, " ");
    const std::size_t from = all.find("one of: "), to = all.find("   (#");
    ASSERT_NE(from, std::string::npos) << all;
    ASSERT_NE(to, std::string::npos) << all;
    // The 8 is the length of "one of: ", so the text begins with the first usage.
    std::istringstream usages(all.substr(from + 8, to - from - 8));
    int named = 0;
    for (std::string usage; std::getline(usages, usage, '|'); ++named) {
        const std::string command = usage.substr(usage.find_first_not_of(' '));
        // For a command with no arguments find gives npos, and substr then takes the whole rest.
        const std::string name = command.substr(0, command.find(' '));
        std::vector<HostEvent> events;
        std::string error;
        // The name is tried without its arguments, so many commands are refused for a missing one.
        // That is fine here: the result is ignored, and just the "unknown command" message counts
        // as a failure.
        hosts::parseScript("at 1 " + name + "\n", events, error);
        EXPECT_EQ(error.find("unknown command"), std::string::npos) << command << ": " << error;
    }
    // Had the markers enclosed next to nothing, the loop would have had little to check and the
    // test would pass without showing anything.
    EXPECT_GT(named, 10) << "the list was not found";

    const std::string desktop = hosts::scriptHelp({"dump"});
    // The word may stand nowhere in the help, not just be gone from the list of commands.
    EXPECT_EQ(desktop.find("dump"), std::string::npos);
    EXPECT_NE(desktop.find("screenshot FILE | window W H | quit"), std::string::npos) << desktop;
    // Measures each line up to its newline, which is not counted: 85 characters still pass.
    for (std::size_t start = 0, end; (end = desktop.find('\n', start)) != std::string::npos;
         start = end + 1)
        EXPECT_LE(end - start, 85u) << desktop.substr(start, end - start);
}

}  // namespace
