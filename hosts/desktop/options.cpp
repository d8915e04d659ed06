/*
 * Turns the command line into an Options value and builds the help text. parseOptions walks the
 * arguments once, taking values and recording errors through two small lambdas, and stops at the
 * first error. What it returns may be half filled when error is set, so the caller has to look at
 * error first.
 */
#include "options.h"

#include "engine/platform.h"
#include "hosts/common/cli.h"
#include "hosts/common/script.h"

namespace desktop {

namespace {

// Splits at the first 'x', so "1024x768" gives 1024 and 768; both halves must lie from 64 to
// 16384.
bool parseFrame(const std::string& s, int& w, int& h) {
    auto x = s.find('x');
    if (x == std::string::npos) return false;
    return hosts::parseCount(s.substr(0, x), 64, 16384, w) &&
           hosts::parseCount(s.substr(x + 1), 64, 16384, h);
}

// The help before its script commands.
const char* optionsText() {
    return "usage: tuppel-desktop [options]\n"
           "  --assets DIR               folder of real pictures, sounds and clips\n"
           "  --now YYYY-MM-DDTHH:MM:SS  local date and time at launch\n"
           "  --lang en|ko|zh-TW|zh-CN|fr|none  device language (default: from the locale)\n"
           "  --data DIR                 writable folder (default: $XDG_DATA_HOME/tuppels-barn/,\n"
           "                             else ~/.local/share/tuppels-barn/)\n"
           "  --frame WxH                window size (default 1024x768)\n"
           "  --screenshot-after S FILE  write a PNG of the window after S seconds, then exit\n"
           "  --script FILE|-            run the commands of a script (- for standard input), in\n"
           "                             frames of exactly 1/60 s; takes screenshot FILE and\n"
           "                             window W H (a new window size) too\n"
           "  --fast                     with --script: run frames as fast as they draw, not at\n"
           "                             60 a second\n"
           "  --bench-frames N           at the screenshot time (else after 5 s) draw N frames "
           "without\n"
           "                             vsync and print the CPU time per frame (exits unless a\n"
           "                             screenshot follows)\n"
           "Keys: F11 full screen, Escape or Backspace = Back.\n";
}

}  // namespace

const std::set<std::string>& refusedScriptCommands() {
    static const std::set<std::string> commands = {"dump"};
    return commands;
}

// The text is joined on the first call and kept in a static, so the returned pointer stays valid
// after the call.
const char* usageText() {
    static const std::string text = optionsText() + hosts::scriptHelp(refusedScriptCommands());
    return text.c_str();
}

Options parseOptions(int argc, char** argv) {
    Options o;
    // Only the first message is kept: a later check that fails as a consequence of it cannot
    // replace the real cause.
    auto fail = [&o](const std::string& message) {
        if (o.error.empty()) o.error = message;
    };
    for (int i = 1; i < argc && o.error.empty(); ++i) {
        std::string arg = argv[i];
        // Moves i past the value, so the loop does not read it as an option. The next argument is
        // taken whatever it looks like: "--data --fast" names a folder "--fast". With none left it
        // records an error and returns "", which is why the callers test o.error before judging
        // the value.
        auto value = [&](const char* name) -> std::string {
            if (i + 1 >= argc) {
                fail(std::string(name) + " needs a value");
                return "";
            }
            return argv[++i];
        };
        // Does not end the parsing: a bad option after --help still sets error, which the caller
        // checks before help.
        if (arg == "--help" || arg == "-h") {
            o.help = true;
        } else if (arg == "--assets") {
            o.assets = value("--assets");
            if (o.error.empty() && o.assets.empty()) fail("--assets needs a folder");
        } else if (arg == "--now") {
            std::string v = value("--now");
            // The parsed result is stored and tested in one step; an empty optional means the text
            // was refused.
            if (o.error.empty() && !(o.now = engine::platform::parseLocalDateTime(v)))
                fail("--now wants YYYY-MM-DDTHH:MM:SS, not '" + hosts::printable(v) + "'");
        } else if (arg == "--lang") {
            std::string v = value("--lang");
            if (o.error.empty() && !(o.language = engine::platform::languageFromOption(v)))
                fail("--lang wants en, ko, zh-TW, zh-CN, fr or none, not '" + hosts::printable(v) +
                     "'");
        } else if (arg == "--data") {
            o.data = value("--data");
            if (o.error.empty() && o.data.empty()) fail("--data needs a folder");
        } else if (arg == "--frame") {
            std::string v = value("--frame");
            if (o.error.empty() && !parseFrame(v, o.frameWidth, o.frameHeight))
                fail("--frame wants WxH (64 to 16384 each), not '" + hosts::printable(v) + "'");
        } else if (arg == "--screenshot-after") {
            std::string s = value("--screenshot-after");
            if (!o.error.empty()) break;
            if (!hosts::parseDecimal(s, 0, 86400, o.screenshotAfter))
                fail("--screenshot-after wants a number of seconds from 0 to 86400, not '" +
                     hosts::printable(s) + "'");
            // This option takes two arguments, so value runs twice: in "--screenshot-after 2
            // out.png" the first call gives 2 and this one out.png.
            o.screenshotFile = value("--screenshot-after");
            if (o.error.empty() && o.screenshotFile.empty())
                fail("--screenshot-after needs a file");
        } else if (arg == "--bench-frames") {
            std::string v = value("--bench-frames");
            if (o.error.empty() && !hosts::parseCount(v, 1, 1000000, o.benchFrames))
                fail("--bench-frames wants a count from 1 to 1000000, not '" + hosts::printable(v) +
                     "'");
        } else if (arg == "--script") {
            std::string v = value("--script");
            if (o.error.empty() && v.empty()) fail("--script needs a file or -");
            if (o.error.empty()) o.script = v;
        } else if (arg == "--fast") {
            o.fast = true;
        } else {
            fail("unknown option '" + hosts::printable(arg) + "'");
        }
    }
    // Checked after the loop so that --fast may stand before or after --script.
    if (o.error.empty() && o.fast && !o.script) fail("--fast goes with --script");
    return o;
}

}  // namespace desktop
