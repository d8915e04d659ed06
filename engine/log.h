// The engine's log: printf-style, bounded, and sent to every registered sink (stderr by default,
// through the terminal sink).
#pragma once

#include <functional>
#include <string>

namespace engine {

// Longer texts are truncated, never overflowed.
constexpr std::size_t kMaxLogLine = 16 * 1024;

void log(const char* format, ...) __attribute__((format(printf, 1, 2)));
void logText(const std::string& text);

using LogSink = std::function<void(const std::string&)>;
// Returns an id for removeLogSink. With no sink registered, lines go to stderr.
int addLogSink(LogSink sink);
void removeLogSink(int id);
// While true (the default), lines also go to stderr even when sinks are registered.
void setLogToStderr(bool enabled);

}  // namespace engine
