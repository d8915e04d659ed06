// What both hosts' command lines share: strict number parsing, the checks of the asset and data
// folders, and the way to quote text taken from the user.
#pragma once

#include <string>

#include "engine/printable.h"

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
// The folders are named in the message cut as shortened() cuts them.
std::string folderProblem(const std::string& assets, const std::string& data);

// User text a message quotes is cut short by one of these (the engine's own data-folder messages
// too); the message reaches the screen through the terminal sink (engine/terminal.h), which
// escapes every line, so an escape here is one more that changes nothing.
using engine::printable;
using engine::shortened;

// Runs a host's `run`: whatever it throws ends the process with one line on standard error, named
// for `host`, and exit code 1, not an abort. What `run` holds is cleaned up on the way out.
int runGuarded(const char* host, int (*run)(int, char**), int argc, char** argv);

}  // namespace hosts
