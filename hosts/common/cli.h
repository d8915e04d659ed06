// What both hosts' command lines share: strict number parsing, the checks of the asset and data
// folders, and a safe way to echo text taken from the user.
#pragma once

#include <cstddef>
#include <string>

namespace hosts {

// [+-]digits
bool isInteger(const std::string& s);
// [+-]digits[.digits][(e|E)[+-]digits] with a digit before or after the point. Plain decimal
// notation only: strtod alone would also take "inf", "nan", hexadecimal and leading spaces.
bool isDecimal(const std::string& s);
// A finite decimal number from lo to hi.
bool parseDecimal(const std::string& s, double lo, double hi, double& out);
// Digits only, within the unsigned range.
bool parseUnsigned(const std::string& s, unsigned& out);
// Digits only, from lo to hi.
bool parseCount(const std::string& s, unsigned lo, unsigned hi, int& out);

// Why the asset or data folder named on the command line cannot be used, or "" when both can
// ("" means the option was not given). A data folder that does not exist yet is fine: it is made.
std::string folderProblem(const std::string& assets, const std::string& data);

// `text` fit for a terminal: control bytes and bytes of no well-formed UTF-8 character as \xNN,
// cut after `limit` bytes (at a character boundary) with "..." added.
std::string printable(const std::string& text, std::size_t limit = 200);

}  // namespace hosts
