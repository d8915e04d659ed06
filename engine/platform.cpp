/*
 * Answers the engine's questions about time, random numbers and language from the operating
 * system, unless a caller has set a value of its own. Those settings live in one State that the
 * getters consult at every call, so a setter takes effect at once and reset() drops them all
 * together. The clock moves by frame steps only after setNow(); until then advanceClock() does
 * nothing. The remaining functions turn locale names, option texts and date texts into the codes
 * and times used here.
 */
#include "engine/platform.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <deque>
#include <exception>

#include "engine/log.h"

namespace engine {

namespace platform {

namespace {

struct State {
    bool fixedClock = false;
    // The time set, and the seconds the frames have added since (kept apart so that small frame
    // steps are not lost against a large epoch value).
    std::time_t fixedBase = 0;
    double fixedOffset = 0;
    std::deque<int> scriptedRand;
    bool fixedDevice = false;
    std::mt19937 deviceSequence;
    bool languageSet = false;
    int language = kEnglish;
};

// Built on first use, so it is ready even when another file's static initialiser calls in.
State& state() {
    static State s;
    return s;
}

std::string lower(std::string s) {
    // std::tolower is undefined for negative values, which a plain char above 127 may be; hence
    // the cast.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

std::time_t now() {
    const State& s = state();
    // The small addition makes up for rounding in summed frame steps: ten steps of 0.1 add up to
    // just under 1, and floor alone would still give 0.
    if (s.fixedClock)
        return s.fixedBase + static_cast<std::time_t>(std::floor(s.fixedOffset + 1e-9));
    return std::time(nullptr);
}

void setNow(std::time_t t) {
    state().fixedClock = true;
    state().fixedBase = t;
    state().fixedOffset = 0;
}

void advanceClock(double seconds) {
    if (state().fixedClock) state().fixedOffset += seconds;
}

void useRealClock() {
    state().fixedClock = false;
}

std::tm localNow() {
    std::time_t t = now();
    std::tm local{};
    localtime_r(&t, &local);
    return local;
}

int crand() {
    // Scripted values come back unaltered and in order, and std::rand does not advance until they
    // run out.
    auto& script = state().scriptedRand;
    if (!script.empty()) {
        int v = script.front();
        script.pop_front();
        return v;
    }
    return std::rand();
}

void seedCRand(unsigned seed) {
    std::srand(seed);
}

void scriptCRand(std::vector<int> values) {
    // Replaces whatever was left of an earlier script; an empty list goes straight back to
    // std::rand.
    state().scriptedRand.assign(values.begin(), values.end());
}

int uniformBetween(std::mt19937& generator, int lo, int hi) {
    // The distribution requires lo <= hi, so a reversed pair gives its midpoint without a draw: 5
    // and 2 give 3. The sum is made in long long because two large ints could overflow.
    if (lo > hi) return static_cast<int>((static_cast<long long>(lo) + hi) / 2);
    return std::uniform_int_distribution<int>(lo, hi)(generator);
}

unsigned deviceSeed() {
    State& s = state();
    if (s.fixedDevice) return static_cast<unsigned>(s.deviceSequence());
    try {
        std::random_device device("default");
        return device();
    } catch (const std::exception& e) {
        // No entropy source: the clock still gives draws that differ from run to run.
        static std::mt19937 fallback(static_cast<unsigned>(std::time(nullptr)));
        static bool logged = false;
        if (!logged) {
            log("random device unavailable (%s); seeding from the clock", e.what());
            logged = true;
        }
        // The generator outlives the call, so calls within the same second draw on along one
        // sequence instead of repeating a seed.
        return static_cast<unsigned>(fallback());
    }
}

void setDeviceSeed(unsigned seed) {
    state().fixedDevice = true;
    // Seeding again restarts the sequence, so the same seed gives the same run of device seeds.
    state().deviceSequence.seed(seed);
}

void useRealDevice() {
    state().fixedDevice = false;
}

int currentLanguage() {
    const State& s = state();
    return s.languageSet ? s.language : languageFromEnvironment();
}

void setCurrentLanguage(int code) {
    state().languageSet = true;
    state().language = code;
}

int languageFromLocale(const std::string& locale) {
    // language[_REGION][.codeset][@modifier], or a tag such as "zh-Hant-TW".
    std::string name = lower(locale.substr(0, locale.find_first_of(".@")));
    std::size_t end = name.find_first_of("_-");
    std::string language = name.substr(0, end);
    if (language.empty() || language == "c" || language == "posix" || language == "en") {
        return kEnglish;
    }
    if (language == "ko") return kKorean;
    if (language == "zh") {
        // Looks at each part after the language: "zh-hant-tw" tries "hant", then "tw". For the
        // last part next is npos, and substr cuts the huge length to what remains.
        while (end != std::string::npos) {
            std::size_t next = name.find_first_of("_-", end + 1);
            if (name.substr(end + 1, next - end - 1) == "tw") return kChineseTraditional;
            end = next;
        }
        return kChineseSimplified;
    }
    return kOther;
}

int languageFromEnvironment() {
    // The first variable that is set and not empty decides, so an empty LC_ALL lets
    // LANG=ko_KR.UTF-8 give kKorean.
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(var);
        if (value && value[0]) return languageFromLocale(value);
    }
    return kEnglish;
}

std::string platformName() {
    return "linux";
}

void reset() {
    // The seed given to std::rand lies outside State and stays as it is.
    state() = State();
}

namespace {
bool isAsciiDigit(char c) {
    return c >= '0' && c <= '9';
}
}  // namespace

std::time_t makeLocalTime(int year, int month, int day, int hour, int minute, int second) {
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    // A negative value makes mktime work out whether summer time applies on that date; 0 would put
    // summer times an hour off.
    tm.tm_isdst = -1;
    return std::mktime(&tm);
}

std::optional<std::time_t> parseLocalDateTime(const std::string& text) {
    // Exactly YYYY-MM-DDTHH:MM:SS: fixed widths, digits only.
    static const char kShape[] = "dddd-dd-ddTdd:dd:dd";
    // sizeof counts the closing zero, so the text must have 19 characters; this also keeps
    // kShape[i] in range below.
    if (text.size() != sizeof kShape - 1) return std::nullopt;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (kShape[i] == 'd' ? !isAsciiDigit(text[i]) : text[i] != kShape[i]) return std::nullopt;
    }
    auto num = [&](std::size_t at, std::size_t len) {
        return std::atoi(text.substr(at, len).c_str());
    };
    int y = num(0, 4), mo = num(5, 2), d = num(8, 2), h = num(11, 2), mi = num(14, 2),
        s = num(17, 2);
    // Hours, minutes and seconds need no lower bound, since the shape check lets no minus sign
    // through.
    if (y < 1970 || mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || s > 59)
        return std::nullopt;
    std::time_t t = makeLocalTime(y, mo, d, h, mi, s);
    // mktime turns 31 February into March: that was no real date.
    std::tm back{};
    if (t == static_cast<std::time_t>(-1) || !localtime_r(&t, &back) || back.tm_mon != mo - 1 ||
        back.tm_mday != d)
        return std::nullopt;
    return t;
}

// Matches whole texts, case included: "zh" or "EN" gives nullopt, unlike the lenient
// languageFromLocale().
std::optional<int> languageFromOption(const std::string& text) {
    if (text == "en") return kEnglish;
    if (text == "ko") return kKorean;
    if (text == "zh-TW") return kChineseTraditional;
    if (text == "zh-CN") return kChineseSimplified;
    if (text == "fr") return kOther;
    if (text == "none") return kNoLanguage;
    return std::nullopt;
}

}  // namespace platform

}  // namespace engine
