#include "script.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <unordered_set>

#include "cli.h"

namespace hosts {

namespace {

// How much of a word a message quotes, and of a line it echoes.
constexpr std::size_t kQuotedWord = 40;
constexpr std::size_t kEchoedLine = 200;

std::string quoted(const std::string& word) {
    return "'" + printable(word, kQuotedWord) + "'";
}

// A script may run for at most this long (about eleven days of frames), so frame counts stay
// far from overflowing.
constexpr double kMaxSeconds = 1e6;

// The cast keeps bytes above 0x7F from reaching isdigit as negative numbers, which is undefined.
bool isDigit(char c) {
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

// Plain decimal notation only (no "inf", "nan" or hexadecimal).
bool parseNumber(const std::string& s, double& out) {
    // The scan must end exactly at the end of the word, which keeps exponents and trailing letters
    // away from strtod. "5." and ".5" pass with one digit each, "." fails with none, and "1e5"
    // fails because the scan stops at the e.
    std::size_t i = 0, n = s.size(), digits = 0;
    if (i < n && (s[i] == '+' || s[i] == '-')) ++i;
    while (i < n && isDigit(s[i])) ++i, ++digits;
    if (i < n && s[i] == '.') {
        ++i;
        while (i < n && isDigit(s[i])) ++i, ++digits;
    }
    if (digits == 0 || i != n) return false;
    out = std::strtod(s.c_str(), nullptr);
    // A long enough run of digits overflows strtod to infinity.
    return std::isfinite(out);
}

// Writes out only on success, so a caller's default survives a refused word. A lone sign is
// refused.
bool parseInt(const std::string& s, int& out) {
    std::size_t i = (!s.empty() && (s[0] == '+' || s[0] == '-')) ? 1 : 0;
    if (i >= s.size()) return false;
    for (std::size_t k = i; k < s.size(); ++k)
        if (!isDigit(s[k])) return false;
    errno = 0;
    long long v = std::strtoll(s.c_str(), nullptr, 10);
    // strtoll reports ERANGE past long long; the comparisons catch what fits there but not in an
    // int, such as 3000000000. errno is zeroed first because strtoll leaves it alone on success.
    if (errno == ERANGE || v < INT_MIN || v > INT_MAX) return false;
    out = static_cast<int>(v);
    return true;
}

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Reads the words of one line as they are asked for; the first problem is kept and later reads
// give zeros, so a command is checked once, after all its words were read.
class LineParser {
public:
    explicit LineParser(std::string_view text) : text_(text) {}

    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }
    void fail(const std::string& message) {
        if (error_.empty()) error_ = message;
    }
    bool done() {
        while (next_ < text_.size() && isSpace(text_[next_])) ++next_;
        return next_ >= text_.size();
    }
    std::string word(const char* what) {
        if (done()) {
            fail(std::string("missing ") + what);
            return "";
        }
        const std::size_t from = next_;
        while (next_ < text_.size() && !isSpace(text_[next_])) ++next_;
        return std::string(text_.substr(from, next_ - from));
    }
    double number(const char* what) {
        std::string w = word(what);
        double v = 0;
        if (ok() && !parseNumber(w, v)) fail(std::string(what) + " is not a number: " + quoted(w));
        return ok() ? v : 0;
    }
    float coordinate(const char* what) {
        double v = number(what);
        if (std::fabs(v) > 1e7) fail(std::string(what) + " is out of range");
        return ok() ? static_cast<float>(v) : 0;
    }
    int integer(const char* what) {
        std::string w = word(what);
        int v = 0;
        if (ok() && !parseInt(w, v)) fail(std::string(what) + " is not an integer: " + quoted(w));
        return ok() ? v : 0;
    }
    // No words may follow a complete command.
    void end(const std::string& command) {
        if (ok() && !done()) fail("unexpected " + quoted(word("")) + " after " + command);
    }

private:
    std::string_view text_;
    std::size_t next_ = 0;
    std::string error_;
};

// Rounds to the nearest frame: 0.5 s is frame 30, and 0.01 s, 0.6 of a frame, becomes 1. The cap
// in parseTime keeps the result within 60 million, which fits a 32-bit long.
long framesOf(double seconds) {
    return std::lround(seconds / kFrameSeconds);
}

// One script line, after its time: how many events it stands for, starting at `frame`, and, when
// `out` is given, those events added to it. A malformed line adds nothing (the parser then holds
// the error). Without `out` a drag is counted, not spelled out, so a line is checked in time that
// grows with its length, whatever its N.
std::size_t parseCommand(LineParser& p, long frame, int line,
                         const std::set<std::string>& unsupported, std::vector<HostEvent>* out) {
    const std::string command = p.word("command");
    if (p.ok() && unsupported.count(command)) p.fail(quoted(command) + " is not available here");
    const std::size_t mark = out ? out->size() : 0;
    std::size_t count = 1;
    auto touch = [&](long f, engine::TouchPhase phase, std::vector<engine::TouchPoint> points) {
        if (!out) return;
        HostEvent e;
        e.frame = f;
        e.line = line;
        e.kind = HostEvent::Kind::Touch;
        e.phase = phase;
        e.points = std::move(points);
        out->push_back(std::move(e));
    };
    // The event just added, or one that is thrown away.
    HostEvent unused;
    auto simple = [&](HostEvent::Kind kind, int key = 0) -> HostEvent& {
        HostEvent& e = out ? out->emplace_back() : unused;
        e.frame = frame;
        e.line = line;
        e.kind = kind;
        e.key = key;
        return e;
    };

    if (command == "tap") {
        float x = p.coordinate("X"), y = p.coordinate("Y");
        p.end(command);
        touch(frame, engine::TouchPhase::Began, {{0, {x, y}}});
        touch(frame + 1, engine::TouchPhase::Ended, {{0, {x, y}}});
        count = 2;
    } else if (command == "down" || command == "move" || command == "up") {
        int id = p.integer("ID");
        float x = p.coordinate("X"), y = p.coordinate("Y");
        p.end(command);
        engine::TouchPhase phase = command == "down"   ? engine::TouchPhase::Began
                                   : command == "move" ? engine::TouchPhase::Moved
                                                       : engine::TouchPhase::Ended;
        touch(frame, phase, {{id, {x, y}}});
    } else if (command == "cancel") {
        int id = p.integer("ID");
        p.end(command);
        touch(frame, engine::TouchPhase::Cancelled, {{id, {}}});
    } else if (command == "multi" || command == "multi-move" || command == "multi-up") {
        // Several touches in one event: fingers put down, moved or lifted together.
        std::vector<engine::TouchPoint> points;
        std::unordered_set<int> ids;
        do {
            int id = p.integer("ID");
            float x = p.coordinate("X"), y = p.coordinate("Y");
            if (!ids.insert(id).second) p.fail("touch " + std::to_string(id) + " is given twice");
            if (out) points.push_back({id, {x, y}});
        } while (p.ok() && !p.done());
        engine::TouchPhase phase = command == "multi"        ? engine::TouchPhase::Began
                                   : command == "multi-move" ? engine::TouchPhase::Moved
                                                             : engine::TouchPhase::Ended;
        touch(frame, phase, std::move(points));
    } else if (command == "drag") {
        int id = p.integer("ID");
        float x1 = p.coordinate("X1"), y1 = p.coordinate("Y1");
        float x2 = p.coordinate("X2"), y2 = p.coordinate("Y2");
        int moves = p.integer("N");
        p.end(command);
        if (p.ok() && (moves < 0 || moves > kDragMovesLimit))
            p.fail("N must be from 0 to " + std::to_string(kDragMovesLimit));
        if (p.ok()) {
            touch(frame, engine::TouchPhase::Began, {{id, {x1, y1}}});
            for (int i = 1; out && i <= moves; ++i) {
                float f = static_cast<float>(i) / static_cast<float>(moves);
                touch(frame + i, engine::TouchPhase::Moved,
                      {{id, {x1 + (x2 - x1) * f, y1 + (y2 - y1) * f}}});
            }
            touch(frame + moves + 1, engine::TouchPhase::Ended, {{id, {x2, y2}}});
            count = static_cast<std::size_t>(moves) + 2;
        }
    } else if (command == "key") {
        std::string which = p.word("key");
        int code = engine::KEY_BACK;
        if (p.ok() && which != "back" && !parseInt(which, code))
            p.fail("key wants back or a key code, not " + quoted(which));
        p.end(command);
        simple(HostEvent::Kind::Key, code);
    } else if (command == "screenshot") {
        std::string file = p.word("FILE");
        p.end(command);
        simple(HostEvent::Kind::Screenshot).file = file;
    } else if (command == "window") {
        int w = p.integer("W"), h = p.integer("H");
        p.end(command);
        if (p.ok() && (w < kWindowMinWidth || w > kWindowMaxSide))
            p.fail("W must be from " + std::to_string(kWindowMinWidth) + " to " +
                   std::to_string(kWindowMaxSide));
        if (p.ok() && (h < kWindowMinHeight || h > kWindowMaxSide))
            p.fail("H must be from " + std::to_string(kWindowMinHeight) + " to " +
                   std::to_string(kWindowMaxSide));
        HostEvent& e = simple(HostEvent::Kind::Window);
        e.width = w;
        e.height = h;
    } else if (command == "background" || command == "foreground" || command == "dump" ||
               command == "quit") {
        p.end(command);
        simple(command == "background"   ? HostEvent::Kind::Background
               : command == "foreground" ? HostEvent::Kind::Foreground
               : command == "dump"       ? HostEvent::Kind::Dump
                                         : HostEvent::Kind::Quit);
    } else {
        p.fail("unknown command " + quoted(command));
    }
    if (p.ok()) return count;
    if (out) out->erase(out->begin() + static_cast<std::ptrdiff_t>(mark), out->end());
    return 0;
}

// The frame a line's time names: "at T" from launch, "+T" from the previous line.
long parseTime(LineParser& p, long previous) {
    std::string first = p.word("time");
    double seconds = 0;
    long frame = 0;  // the frame the time counts from
    if (first == "at") {
        seconds = p.number("time");
        if (p.ok() && seconds < 0) p.fail("time must not be negative");
    } else if (first.size() > 1 && first[0] == '+' && first[1] != '+' && first[1] != '-') {
        // The test above turns away "+-1" and "++1": parseNumber would accept the second sign, and
        // a negative step would move time backwards.
        if (!parseNumber(first.substr(1), seconds))
            p.fail("time is not a number: " + quoted(first));
        frame = previous;
    } else {
        p.fail("a line starts with 'at T' or '+T', not " + quoted(first));
    }
    // The limit applies to the time from launch, so "+2" after a line at 999999 s is refused.
    if (p.ok() && frame * kFrameSeconds + seconds > kMaxSeconds)
        p.fail("time must be at most 1000000 seconds");
    if (!p.ok()) return previous;
    return frame + framesOf(seconds);
}

// Calls f(number, line) for each line of `text`, counted from 1, without its end ("\n" or
// "\r\n"), until f returns false; returns whether every line was taken.
template <class F>
bool eachLine(const std::string& text, F f) {
    std::string_view rest(text);
    for (int number = 1; !rest.empty(); ++number) {
        const std::size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (!f(number, line)) return false;
    }
    return true;
}

// Walks the events in the order they run and finds the first move or lift of a finger that is not
// down; returns its index, or events.size() when every one is.
std::size_t firstTouchNotDown(const std::vector<HostEvent>& events, int& id) {
    std::set<int> down;
    for (std::size_t i = 0; i < events.size(); ++i) {
        const HostEvent& e = events[i];
        if (e.kind != HostEvent::Kind::Touch) continue;
        for (const engine::TouchPoint& pt : e.points) {
            switch (e.phase) {
                case engine::TouchPhase::Began:
                    down.insert(pt.id);
                    break;
                case engine::TouchPhase::Moved:
                case engine::TouchPhase::Ended:
                    if (!down.count(pt.id)) {
                        id = pt.id;
                        return i;
                    }
                    if (e.phase == engine::TouchPhase::Ended) down.erase(pt.id);
                    break;
                case engine::TouchPhase::Cancelled:
                    // Erasing an absent id does nothing, so cancelling a finger that is not down
                    // is accepted.
                    down.erase(pt.id);
                    break;
            }
        }
    }
    return events.size();
}

}  // namespace

bool parseScript(const std::string& text, std::vector<HostEvent>& events, std::string& error,
                 const std::set<std::string>& unsupported, bool* overBound) {
    events.clear();
    if (overBound) *overBound = false;
    auto lineError = [&error](int number, const std::string& problem, std::string_view raw) {
        error = "line " + std::to_string(number) + ": " + problem + ": " +
                printable(std::string(raw), kEchoedLine);
    };
    // Every line is read twice: first to check it and count the events it stands for, so that a
    // script past the bound is refused before any event is made; then to make them.
    std::vector<HostEvent> out;
    std::size_t total = 0;
    auto readLines = [&](std::vector<HostEvent>* into) {
        long previous = 0;
        return eachLine(text, [&](int line, std::string_view raw) {
            std::string_view code = raw.substr(0, raw.find('#'));
            LineParser p(code);
            if (p.done()) return true;
            long frame = parseTime(p, previous);
            std::size_t count = 0;
            if (p.ok()) count = parseCommand(p, frame, line, unsupported, into);
            if (!p.ok()) {
                lineError(line, p.error(), raw);
                return false;
            }
            if (!into && total + count > kScriptEventLimit) {
                lineError(line,
                          "this line takes the script past " + std::to_string(kScriptEventLimit) +
                              " events, the most a script may hold",
                          raw);
                if (overBound) *overBound = true;
                return false;
            }
            if (!into) total += count;
            previous = frame;
            return true;
        });
    };
    if (!readLines(nullptr)) return false;
    out.reserve(total);
    if (!readLines(&out)) return false;
    auto byFrame = [](const HostEvent& a, const HostEvent& b) { return a.frame < b.frame; };
    if (!std::is_sorted(out.begin(), out.end(), byFrame))
        std::stable_sort(out.begin(), out.end(), byFrame);
    int id = 0;
    std::size_t bad = firstTouchNotDown(out, id);
    if (bad < out.size()) {
        const int line = out[bad].line;
        eachLine(text, [&](int number, std::string_view raw) {
            if (number < line) return true;
            lineError(line, "touch " + std::to_string(id) + " is not down", raw);
            return false;
        });
        return false;
    }
    events = std::move(out);
    return true;
}

namespace {

enum class Read { Whole, Failed, TooLarge };

// Reads `fd` to its end into `text` in pieces, stopping as soon as it holds more than the limit:
// an endless input (a device, a pipe) costs no more than the limit and a piece.
Read readUpToLimit(int fd, std::string& text) {
    char piece[64 * 1024];
    while (text.size() <= kScriptLimit) {
        const std::size_t want = std::min(sizeof piece, kScriptLimit + 1 - text.size());
        const ssize_t n = ::read(fd, piece, want);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return Read::Failed;
        if (n == 0) return Read::Whole;
        text.append(piece, static_cast<std::size_t>(n));
    }
    return Read::TooLarge;
}

}  // namespace

bool loadScript(const std::string& source, std::vector<HostEvent>& events, std::string& error,
                const std::set<std::string>& unsupported, bool* tooLarge) {
    if (tooLarge) *tooLarge = false;
    const bool standardInput = source == "-";
    const std::string shown = printable(source);
    const std::string named =
        standardInput ? "the script from standard input" : "the script " + shown;
    auto fail = [&](const std::string& message, bool overLimit) {
        error = message;
        if (tooLarge) *tooLarge = overLimit;
        return false;
    };
    std::string text;
    Read read = Read::Whole;
    if (standardInput) {
        read = readUpToLimit(STDIN_FILENO, text);
        if (read == Read::Failed) return fail("cannot read the script from standard input", false);
    } else {
        // A folder opens like a file and reads as nothing: it would run as an empty script.
        struct stat st;
        if (::stat(source.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
            return fail("the script " + shown + " is a folder", false);
        const int fd = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            const int openError = errno;
            return fail("cannot read the script " + shown + ": " + std::strerror(openError), false);
        }
        // A file that tells its size is refused without reading it.
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
            static_cast<unsigned long long>(st.st_size) > kScriptLimit)
            read = Read::TooLarge;
        else
            read = readUpToLimit(fd, text);
        const int readError = errno;
        ::close(fd);
        if (read == Read::Failed)
            return fail("cannot read the script " + shown + ": " + std::strerror(readError), false);
    }
    if (read == Read::TooLarge)
        return fail(named + " is larger than " + std::to_string(kScriptLimit >> 20) +
                        " MiB, the most a script may hold",
                    true);
    std::string problem;
    if (!parseScript(text, events, problem, unsupported, tooLarge)) {
        error =
            "script " + (standardInput ? std::string("(standard input)") : shown) + ": " + problem;
        return false;
    }
    return true;
}

namespace {

// Every script command as the help shows it, in the help's order.
struct CommandUsage {
    const char* name;
    const char* usage;
};
constexpr CommandUsage kCommandUsages[] = {
    {"tap", "tap X Y"},
    {"down", "down ID X Y"},
    {"move", "move ID X Y"},
    {"up", "up ID X Y"},
    {"cancel", "cancel ID"},
    {"multi", "multi ID X Y [ID X Y]..."},
    {"multi-move", "multi-move ..."},
    {"multi-up", "multi-up ..."},
    {"drag", "drag ID X1 Y1 X2 Y2 N"},
    {"key", "key back"},
    {"key", "key CODE"},
    {"background", "background"},
    {"foreground", "foreground"},
    {"dump", "dump"},
    {"screenshot", "screenshot FILE"},
    {"window", "window W H"},
    {"quit", "quit"},
};

// The help's lines are at most this long.
constexpr std::size_t kHelpWidth = 85;

}  // namespace

std::string scriptHelp(const std::set<std::string>& unsupported) {
    // Pieces that are never broken, each with the spaces that come before it on a line.
    std::vector<std::pair<std::string, std::size_t>> pieces;
    auto words = [&pieces](const std::string& text, std::size_t firstGap) {
        std::size_t gap = firstGap;
        for (std::size_t at = 0; at < text.size();) {
            const std::size_t end = std::min(text.find(' ', at), text.size());
            pieces.emplace_back(text.substr(at, end - at), gap);
            gap = 1;
            at = end + 1;
        }
    };
    words("Script lines: at T or +T (seconds), then one of:", 0);
    std::vector<std::string> usages;
    for (const CommandUsage& c : kCommandUsages)
        if (!unsupported.count(c.name)) usages.push_back(c.usage);
    for (std::size_t i = 0; i < usages.size(); ++i)
        pieces.emplace_back(usages[i] + (i + 1 < usages.size() ? " |" : ""), 1);
    words(
        "(# starts a comment; X Y are design points, origin bottom-left; lines run in order of "
        "their time)",
        3);

    std::string help, line;
    for (const auto& [piece, gap] : pieces) {
        if (line.empty()) {
            line = piece;
        } else if (line.size() + gap + piece.size() > kHelpWidth) {
            help += line + "\n";
            line = "  " + piece;
        } else {
            line += std::string(gap, ' ') + piece;
        }
    }
    return help + line + "\n";
}

}  // namespace hosts
