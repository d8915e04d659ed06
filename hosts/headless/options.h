// Command line of the headless host. Parsing never exits: a bad option is reported in `error`
// and main decides what to do with it.
#pragma once

#include <json/json.h>

#include <ctime>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace headless {

struct Options {
    std::string data;                // writable folder ("" = a fresh temporary one)
    std::optional<std::time_t> now;  // local time at launch (default: the real time at start)
    int language = 0;                // device language code (default English)
    int frameWidth = 1024, frameHeight = 768;
    std::optional<unsigned> randSeed;  // srand before launch
    std::optional<unsigned> deviceSeed;
    std::string assets;                                      // real asset folder ("" = none)
    std::vector<std::pair<std::string, Json::Value>> store;  // --store, in order
    std::optional<std::string> script;                       // file, or "-" for standard input
    double seconds = 30;
    std::string trace;  // "" = standard output
    bool pretty = false;
    std::vector<std::string> noHostMethods;  // --no-host-method, in order
    bool noHostMethodsAtAll = false;         // --no-host-methods
    bool help = false;
    std::string error;  // non-empty when the command line is unusable
};

Options parseOptions(int argc, const char* const* argv);
// A --store value: "true"/"false" a bool, an integer in the int range an int, another decimal
// number a real, anything else a string.
Json::Value parseStoreValue(const std::string& text);
// The script commands this host cannot carry out (there is no window to take a picture of or to
// resize): refused when a script is read, and left out of the help.
const std::set<std::string>& refusedScriptCommands();
const char* usageText();

}  // namespace headless
