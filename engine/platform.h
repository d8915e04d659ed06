// Platform seams: the local clock, the C library's rand, the random device's seeds and the device
// language. The game calls these instead of the C library directly so tests and tools can pin them.
#pragma once

#include <ctime>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace engine {

namespace platform {

// Local time now, as the C library's time value. Settable for tests; by default the real clock.
std::time_t now();
// Fixes "now" at a local date and time; the clock then advances with running frames only when
// advanceClock is called (the harness and headless host do it per frame).
void setNow(std::time_t t);
void advanceClock(double seconds);
void useRealClock();
// Local broken-down time of now() (reentrant conversion).
std::tm localNow();

// The C library's rand, unseeded by the game. Tests may seed it (srand) or script it.
int crand();
void seedCRand(unsigned seed);
// Values returned before falling back to rand (consumed in order).
void scriptCRand(std::vector<int> values);

// A seed for one Mersenne Twister, as the system random device gives. Settable for tests: each
// call returns the next value of a seeded sequence.
unsigned deviceSeed();
void setDeviceSeed(unsigned seed);
void useRealDevice();
// A uniform integer from lo to hi, both included. A range whose bounds have crossed (margins
// wider than a narrow frame leaves) has no value to draw: it gives its middle, and draws nothing.
int uniformBetween(std::mt19937& generator, int lo, int hi);

// The device language as a code: 0 English, 8 Korean, 15 Chinese (Taiwan), 16 Chinese (other),
// any other value another language.
enum LanguageCode {
    kEnglish = 0,
    kKorean = 8,
    kChineseTraditional = 15,
    kChineseSimplified = 16,
    kOther = 2
};
int currentLanguage();
void setCurrentLanguage(int code);
// From a locale string such as "ko_KR.UTF-8", "zh_TW", "en_US", "fr_FR"; "" or "C" give English.
int languageFromLocale(const std::string& locale);
// From LC_ALL, LC_MESSAGES, LANG (first set one).
int languageFromEnvironment();

// The code a device reports when it tells no language at all.
constexpr int kNoLanguage = -1;
// The hosts' --lang values: en, ko, zh-TW, zh-CN, fr (another language) and none.
std::optional<int> languageFromOption(const std::string& text);
// A local date and time written exactly as YYYY-MM-DDTHH:MM:SS (no impossible dates).
std::optional<std::time_t> parseLocalDateTime(const std::string& text);
// The time value of a local date and time.
std::time_t makeLocalTime(int year, int month, int day, int hour, int minute, int second);

// "android", "linux", ...
std::string platformName();

void reset();

}  // namespace platform

}  // namespace engine
