// Command-line options of the desktop host. Parsing never exits: a bad option is reported in
// `error` and the caller decides what to do with it.
#pragma once

#include <ctime>
#include <optional>
#include <set>
#include <string>

namespace desktop {

struct Options {
    std::string assets;              // "" = the default search
    std::optional<std::time_t> now;  // fixed local start time
    std::optional<int> language;     // engine::platform language code
    std::string data;                // writable folder ("" = the XDG default)
    int frameWidth = 1024, frameHeight = 768;
    double screenshotAfter = -1;  // seconds after launch, < 0 = none
    std::string screenshotFile;
    std::optional<std::string> script;  // file, or "-" for standard input
    bool fast = false;                  // script frames unpaced
    int benchFrames = 0;                // > 0: draw this many frames without vsync and report
    bool help = false;
    std::string error;  // non-empty when the command line is unusable
};

Options parseOptions(int argc, char** argv);
// The script commands this host cannot carry out (a dump is the headless host's trace): refused
// when a script is read, and left out of the help.
const std::set<std::string>& refusedScriptCommands();
const char* usageText();

}  // namespace desktop
