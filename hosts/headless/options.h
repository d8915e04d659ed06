// Command line of the headless host. Parsing never exits: a bad option is reported in `error`
// and main decides what to do with it.
#pragma once

#include <json/json.h>

#include <ctime>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace headless {

// The device language for "--lang none": a device that reports no language at all. It is no code
// the platform gives a name to, so the game files it under "any other language".
constexpr int kNoLanguage = -1;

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
    bool help = false;
    std::string error;  // non-empty when the command line is unusable
};

Options parseOptions(int argc, const char* const* argv);
// A local "YYYY-MM-DDTHH:MM:SS" as a time value; nullopt when malformed or not a real date.
std::optional<std::time_t> parseLocalTime(const std::string& text);
// "en", "ko", "zh-TW", "zh-CN", "fr", "none" as a device language code.
std::optional<int> parseLanguage(const std::string& text);
// A --store value: "true"/"false" a bool, an integer in the int range an int, another decimal
// number a real, anything else a string.
Json::Value parseStoreValue(const std::string& text);
const char* usageText();

}  // namespace headless
