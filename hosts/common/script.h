// The hosts' script: one timed command a line, turned into the input and host events it stands
// for, each at the host frame it happens on (a tap is a down and, one frame later, an up). Both
// hosts read the same language with this one parser; a host refuses the commands it cannot carry
// out when the script is read, before anything runs.
#pragma once

#include <cstddef>
#include <set>
#include <string>
#include <vector>

#include "engine/event.h"

namespace hosts {

constexpr double kFrameSeconds = 1.0 / 60.0;

// The sizes a script may give the desktop window (its smallest is what a user can drag it to).
constexpr int kWindowMinWidth = 160, kWindowMinHeight = 120, kWindowMaxSide = 8192;

struct HostEvent {
    enum class Kind { Touch, Key, Background, Foreground, Dump, Screenshot, Window, Quit };
    long frame = 0;
    int line = 0;  // script line it came from
    Kind kind = Kind::Dump;
    engine::TouchPhase phase = engine::TouchPhase::Began;
    std::vector<engine::TouchPoint> points;
    int key = 0;
    std::string file;           // where a screenshot goes
    int width = 0, height = 0;  // the window's new size, in window points
};

// The most moves a drag may have (about 28 minutes of frames).
constexpr int kDragMovesLimit = 100000;

// The most events a script may stand for: a tap is two, a drag its N and two, any other line
// one. No script within kScriptLimit passes it without drags: taps make at most three million.
// An hour of frames with an event in each is 216000.
constexpr std::size_t kScriptEventLimit = 4000000;

// Parses a whole script: "at T" counts from launch, "+T" from the time of the line before (its
// start, for a tap or drag), both rounded to whole frames. A move or lift of a finger that is not
// down at that frame is an error, as is a command named in `unsupported`, and a line that takes
// the script past kScriptEventLimit events (`overBound`, when given, tells this one apart): that
// is found before any event is made. On the first error returns false with `error` naming the
// line ("line 3: ...", the line echoed once, escaped and cut short), and `events` is left empty.
// Events come out ordered by frame; events of the same frame keep their script order.
bool parseScript(const std::string& text, std::vector<HostEvent>& events, std::string& error,
                 const std::set<std::string>& unsupported = {}, bool* overBound = nullptr);

// The most a script may hold (16 MiB). A longer one is refused as soon as this much and one byte
// more were read, so an endless input costs no more memory than this.
constexpr std::size_t kScriptLimit = 16 * 1024 * 1024;

// Reads the script from a file, or from standard input for "-", and parses it. On failure returns
// false with the message for the user (naming the file as printable() shows it); `tooLarge`, when
// given, tells whether the script was refused for passing a bound on its size: more than
// kScriptLimit bytes, or more than kScriptEventLimit events.
bool loadScript(const std::string& source, std::vector<HostEvent>& events, std::string& error,
                const std::set<std::string>& unsupported = {}, bool* tooLarge = nullptr);

// The "Script lines:" paragraph of a host's --help: the time, every command but those in
// `unsupported`, and how lines are read, wrapped to the help's width.
std::string scriptHelp(const std::set<std::string>& unsupported);

}  // namespace hosts
