/*
 * Turns the headless host's command line into an Options value, and supplies the help text and the
 * set of script commands this host refuses. parseOptions walks the arguments once, left to right,
 * and stops at the first it cannot accept, leaving a message in `error`. Fields filled before that
 * point keep their values, so main tests `error` before it uses the rest. Store values get their
 * JSON type here, and the session later picks the store's setter by that type. Folders and files
 * are taken as plain names; main checks and opens them.
 */
#include "options.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "engine/host_bridge.h"
#include "engine/platform.h"
#include "hosts/common/cli.h"
#include "hosts/common/script.h"

namespace headless {

namespace {

using hosts::isDecimal;
using hosts::isInteger;
using hosts::parseUnsigned;

// Splits at the first 'x', so "800x600" gives 800 and 600. `w` and `h` are written only once both
// halves have passed, so a refused size leaves the caller's values as they were.
bool parseFrame(const std::string& s, int& w, int& h) {
    std::size_t x = s.find('x');
    if (x == std::string::npos) return false;
    unsigned uw = 0, uh = 0;
    if (!parseUnsigned(s.substr(0, x), uw) || !parseUnsigned(s.substr(x + 1), uh)) return false;
    if (uw < 1 || uh < 1 || uw > 16384 || uh > 16384) return false;
    w = static_cast<int>(uw);
    h = static_cast<int>(uh);
    return true;
}

bool isHostMethod(const std::string& name) {
    for (const engine::HostMethod& m : engine::RecordingHost::activityMethods())
        if (name == m.name) return true;
    return false;
}

std::string hostMethodNames() {
    std::string names;
    for (const engine::HostMethod& m : engine::RecordingHost::activityMethods())
        names += (names.empty() ? "" : ", ") + std::string(m.name);
    return names;
}

}  // namespace

// Tries the narrowest type first and falls through: "7" becomes an int, "1.0" a real, "True" a
// string because the match is exact. The int and real cases must stay distinct, as the session
// stores one as an integer and the other as a float.
Json::Value parseStoreValue(const std::string& text) {
    if (text == "true") return Json::Value(true);
    if (text == "false") return Json::Value(false);
    if (isInteger(text)) {
        // strtoll sets errno on overflow but does not clear it on success, so an old ERANGE would
        // otherwise turn a good integer into a real. With a 32-bit int, 3000000000 parses here,
        // fails the INT_MAX test and goes on to the decimal case.
        errno = 0;
        long long v = std::strtoll(text.c_str(), nullptr, 10);
        if (errno != ERANGE && v >= INT_MIN && v <= INT_MAX)
            return Json::Value(static_cast<int>(v));
        // Too large for an int: it is still a number, kept as a real.
    }
    if (isDecimal(text)) {
        double v = std::strtod(text.c_str(), nullptr);
        // The session narrows reals to float, whose largest value is about 3.4028e38. The bound
        // keeps that cast in range; a larger number is kept as text.
        if (std::isfinite(v) && std::fabs(v) <= 3.4e38) return Json::Value(v);
    }
    return Json::Value(text);
}

namespace {

// The help before its script commands.
const char* optionsText() {
    return "usage: tuppel-headless [options]\n"
           "  --data DIR                 writable folder, kept (default: a fresh temporary one in\n"
           "                             $TMPDIR, else /tmp, removed at the end)\n"
           "  --now YYYY-MM-DDTHH:MM:SS  local date and time at launch (default: now)\n"
           "  --lang en|ko|zh-TW|zh-CN|fr|none  device language (default en; none: no language\n"
           "                             reported, code -1)\n"
           "  --frame WxH                frame size (default 1024x768)\n"
           "  --rand-seed N              srand(N) before launch\n"
           "  --device-seed N            seed of the random device's answers\n"
           "  --assets DIR               folder of real pictures, sounds and clips\n"
           "  --store KEY=VALUE          written to the store and flushed before launch "
           "(repeatable)\n"
           "  --script FILE|-            commands to run (- for standard input)\n"
           "  --seconds S                stop after S seconds of host time (default 30)\n"
           "  --trace FILE               where the trace goes (default standard output)\n"
           "  --pretty                   human-readable trace lines instead of JSON\n"
           "  --no-host-method NAME      the host lacks this method (repeatable)\n"
           "  --no-host-methods          the host lacks every method\n"
           "Exit codes: 0 the run ended (script, time limit or the game's own end); 1 the trace\n"
           "could not be written; 2 a bad command line or script (nothing was run).\n";
}

}  // namespace

// Shared by main, which passes it to the script loader, and by the help, so the commands refused
// and those left out of the help stay the same.
const std::set<std::string>& refusedScriptCommands() {
    static const std::set<std::string> commands = {"screenshot", "window"};
    return commands;
}

const char* usageText() {
    // Static because the returned pointer points into this string; it is built on the first call.
    static const std::string text = optionsText() + hosts::scriptHelp(refusedScriptCommands());
    return text.c_str();
}

Options parseOptions(int argc, const char* const* argv) {
    Options o;
    auto fail = [&o](const std::string& message) {
        // Keeps the first message; a later failure on the same argument does not replace it.
        if (o.error.empty()) o.error = message;
    };
    for (int i = 1; i < argc && o.error.empty(); ++i) {
        const std::string arg = argv[i];
        bool missing = false;
        // Steps `i` past the value it takes, so each branch may call it once at most. The next
        // argument is taken whatever it looks like: "--data --pretty" names a folder "--pretty".
        // With none left it sets `missing`, which tells that case from an empty value.
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) {
                fail(arg + " needs a value");
                missing = true;
                return "";
            }
            return argv[++i];
        };
        if (arg == "--help" || arg == "-h") {
            // Parsing goes on after this, so "--help --bogus" still ends as a usage error.
            o.help = true;
        } else if (arg == "--pretty") {
            o.pretty = true;
        } else if (arg == "--data") {
            o.data = value();
            // An empty name is refused because "" in this field stands for the temporary folder.
            if (!missing && o.data.empty()) fail("--data needs a folder");
        } else if (arg == "--now") {
            std::string v = value();
            if (!missing && !(o.now = engine::platform::parseLocalDateTime(v)))
                fail("--now wants a real local date and time as YYYY-MM-DDTHH:MM:SS, not '" +
                     hosts::printable(v) + "'");
        } else if (arg == "--lang") {
            std::string v = value();
            std::optional<int> code = engine::platform::languageFromOption(v);
            if (!missing && !code)
                fail("--lang wants en, ko, zh-TW, zh-CN, fr or none, not '" + hosts::printable(v) +
                     "'");
            if (code) o.language = *code;
        } else if (arg == "--frame") {
            std::string v = value();
            if (!missing && !parseFrame(v, o.frameWidth, o.frameHeight))
                fail("--frame wants WxH (1 to 16384 each), not '" + hosts::printable(v) + "'");
        } else if (arg == "--rand-seed" || arg == "--device-seed") {
            std::string v = value();
            unsigned seed = 0;
            if (!missing && !parseUnsigned(v, seed)) {
                fail(arg + " wants a number from 0 to " + std::to_string(UINT_MAX) + ", not '" +
                     hosts::printable(v) + "'");
            } else if (!missing) {
                (arg == "--rand-seed" ? o.randSeed : o.deviceSeed) = seed;
            }
        } else if (arg == "--assets") {
            o.assets = value();
            if (!missing && o.assets.empty()) fail("--assets needs a folder");
        } else if (arg == "--store") {
            std::string v = value();
            std::size_t eq = v.find('=');
            if (!missing && (eq == std::string::npos || eq == 0)) {
                fail("--store wants KEY=VALUE, not '" + hosts::printable(v) + "'");
            } else if (!missing) {
                // Cut at the first '=', so "a=b=c" stores "b=c" under "a". The session writes
                // entries in this order, so a repeated key ends with its last value.
                o.store.emplace_back(v.substr(0, eq), parseStoreValue(v.substr(eq + 1)));
            }
        } else if (arg == "--script") {
            std::string v = value();
            if (!missing && v.empty()) fail("--script needs a file or -");
            if (!missing) o.script = v;
        } else if (arg == "--seconds") {
            std::string v = value();
            double s = 0;
            if (!missing) {
                // The session runs 60 frames a second: 2.5 gives 150 frames. With 0, the events of
                // frame 0 are carried out but no frame runs.
                if (!hosts::parseDecimal(v, 0, 1e6, s))
                    fail("--seconds wants a number of seconds from 0 to 1000000, not '" +
                         hosts::printable(v) + "'");
                else
                    o.seconds = s;
            }
        } else if (arg == "--no-host-methods") {
            o.noHostMethodsAtAll = true;
        } else if (arg == "--no-host-method") {
            std::string v = value();
            if (!missing && !isHostMethod(v))
                fail("--no-host-method wants one of the host's methods (" + hostMethodNames() +
                     "), not '" + hosts::printable(v) + "'");
            else if (!missing)
                o.noHostMethods.push_back(v);
        } else if (arg == "--trace") {
            o.trace = value();
            if (!missing && o.trace.empty()) fail("--trace needs a file");
        } else {
            fail("unknown option '" + hosts::printable(arg) + "'");
        }
    }
    return o;
}

}  // namespace headless
