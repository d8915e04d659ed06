// Text taken from the user (a path, an option, a script line) made safe to show in a message on
// a terminal: nothing in it can act as a terminal escape, and a long one is cut short.
#pragma once

#include <cstddef>
#include <string>

namespace engine {

// `text` fit for a terminal: control bytes and bytes of no well-formed UTF-8 character as \xNN,
// cut after `limit` bytes (at a character boundary) with "..." added.
std::string printable(const std::string& text, std::size_t limit = 200);

// `text` cut as printable() cuts it, its bytes left as they are: for quoting user text in a
// message that reaches the screen only through the terminal sink (engine/terminal.h), which
// escapes it.
std::string shortened(const std::string& text, std::size_t limit = 200);

}  // namespace engine
