/*
 * Cuts a message to a bounded line, writes it to the terminal's error stream while that is
 * switched on, then hands it to the registered sinks in the order they were added. The sink list,
 * the switch and the id counter are shared by the process without a lock, so calls must not
 * overlap between threads.
 */
#include "engine/log.h"

#include <cstdarg>
#include <cstdio>
#include <utility>
#include <vector>

#include "engine/terminal.h"

namespace engine {

namespace {
struct SinkEntry {
    int id;
    LogSink sink;
};
std::vector<SinkEntry>& sinks() {
    static std::vector<SinkEntry> s;
    return s;
}
bool& toStderr() {
    static bool enabled = true;
    return enabled;
}
int nextId = 1;
}  // namespace

void log(const char* format, ...) {
    std::vector<char> buffer(kMaxLogLine + 1);
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer.data(), buffer.size(), format, args);
    va_end(args);
    logText(buffer.data());
}

void logText(const std::string& text) {
    std::string line = text.size() > kMaxLogLine ? text.substr(0, kMaxLogLine) : text;
    if (toStderr()) writeTerminal(TerminalStream::Err, line + "\n");
    // A sink may add or remove sinks while it runs, so the loop walks a copy: one removed during
    // this line can still receive it, one added waits for the next.
    auto snapshot = sinks();
    for (auto& entry : snapshot) entry.sink(line);
}

int addLogSink(LogSink sink) {
    sinks().push_back({nextId, std::move(sink)});
    return nextId++;
}

void removeLogSink(int id) {
    auto& s = sinks();
    for (auto it = s.begin(); it != s.end(); ++it) {
        if (it->id == id) {
            s.erase(it);
            return;
        }
    }
}

void setLogToStderr(bool enabled) {
    toStderr() = enabled;
}

}  // namespace engine
