/*
 * Checks command-line values before a host uses them, and wraps the host's run so that exceptions
 * become an exit code. The number parsers check the spelling first and convert only then, because
 * the C conversion functions accept more than is wanted here. Each returns false on bad input and
 * leaves `out` as it was.
 */
#include "cli.h"

#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <exception>
#include <new>

#include "engine/terminal.h"

namespace hosts {

namespace {

bool isDigit(char c) {
    // isdigit() is undefined for negative values other than EOF, which a plain char may hold;
    // hence the cast.
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

bool isFolder(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool exists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

}  // namespace

bool isInteger(const std::string& s) {
    std::size_t i = (!s.empty() && (s[0] == '+' || s[0] == '-')) ? 1 : 0;
    if (i >= s.size()) return false;
    for (; i < s.size(); ++i)
        if (!isDigit(s[i])) return false;
    return true;
}

bool isDecimal(const std::string& s) {
    std::size_t i = 0, n = s.size();
    if (i < n && (s[i] == '+' || s[i] == '-')) ++i;
    std::size_t digits = 0;
    while (i < n && isDigit(s[i])) ++i, ++digits;
    if (i < n && s[i] == '.') {
        ++i;
        while (i < n && isDigit(s[i])) ++i, ++digits;
    }
    // Refuses "", "+" and "."; both "5." and ".5" pass.
    if (digits == 0) return false;
    if (i < n && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < n && (s[i] == '+' || s[i] == '-')) ++i;
        std::size_t expDigits = 0;
        while (i < n && isDigit(s[i])) ++i, ++expDigits;
        if (expDigits == 0) return false;
    }
    return i == n;
}

bool parseDecimal(const std::string& s, double lo, double hi, double& out) {
    if (!isDecimal(s)) return false;
    double v = std::strtod(s.c_str(), nullptr);
    // "1e999" is well-formed but overflows to infinity in strtod, so it is refused here.
    if (!std::isfinite(v) || !(v >= lo && v <= hi)) return false;
    out = v;
    return true;
}

bool parseUnsigned(const std::string& s, unsigned& out) {
    // strtoull would turn an empty string into 0.
    if (s.empty()) return false;
    for (char c : s)
        if (!isDigit(c)) return false;
    // strtoull sets errno on overflow but never clears it, so an old ERANGE would otherwise reject
    // a good number.
    errno = 0;
    unsigned long long v = std::strtoull(s.c_str(), nullptr, 10);
    if (errno == ERANGE || v > UINT_MAX) return false;
    out = static_cast<unsigned>(v);
    return true;
}

bool parseCount(const std::string& s, unsigned lo, unsigned hi, int& out) {
    unsigned v = 0;
    // The INT_MAX test keeps the cast below in range even when `hi` is larger.
    if (!parseUnsigned(s, v) || v < lo || v > hi || v > static_cast<unsigned>(INT_MAX))
        return false;
    out = static_cast<int>(v);
    return true;
}

std::string folderProblem(const std::string& assets, const std::string& data) {
    // Unlike the data folder, an assets folder that does not exist is a problem. It is checked
    // first, so it is the one reported when both are wrong.
    if (!assets.empty() && !isFolder(assets))
        return "--assets " + shortened(assets) + " is not a folder";
    if (!data.empty() && exists(data) && !isFolder(data))
        return "--data " + shortened(data) + " is not a folder";
    return "";
}

int runGuarded(const char* host, int (*run)(int, char**), int argc, char** argv) {
    const std::string name(host);
    try {
        return run(argc, argv);
    } catch (const std::bad_alloc&) {
        engine::writeTerminal(engine::TerminalStream::Err, name + ": out of memory\n");
    } catch (const std::exception& e) {
        engine::writeTerminal(engine::TerminalStream::Err,
                              name + ": stopped by an error: " + e.what() + "\n");
    } catch (...) {
        engine::writeTerminal(engine::TerminalStream::Err,
                              name + ": stopped by an unknown error\n");
    }
    return 1;
}

}  // namespace hosts
