// BackgroundWriter: writes whole files on a thread of its own, so that no frame waits for the
// disk. A text waits a moment (a fraction of a frame) before it is written, so that the texts
// queued for a path meanwhile replace each other (only the newest is written); a text equal to
// what the path last received is not written again, and
// every text is written or has failed before waitIdle() returns, before the writer is destroyed
// and before the process exits. The thread never logs: results come back to the caller's thread.
// A writer belongs to the process that made it: a process forked from that one has no writer
// thread, so there the writer is not waited for at exit nor stopped when destroyed (what it had
// queued is left to the parent) and must not otherwise be used.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace engine {

class BackgroundWriter {
public:
    // Writes `text` to `path` whole; on failure false with the line that says why in *error.
    using WriteFunction =
        std::function<bool(const std::string& text, const std::string& path, std::string* error)>;

    // By default the engine's atomic file write, after a pause of 2 ms.
    explicit BackgroundWriter(WriteFunction write = WriteFunction(),
                              std::chrono::milliseconds pause = std::chrono::milliseconds(2));
    ~BackgroundWriter();
    BackgroundWriter(const BackgroundWriter&) = delete;
    BackgroundWriter& operator=(const BackgroundWriter&) = delete;

    // Queues `text` for `path` and returns its ticket (1, 2, 3, ... in the order of the calls).
    unsigned long submit(const std::string& path, std::string text);
    // What `path` holds now (as read at load), so that writing the same text again is skipped.
    void assumeWritten(const std::string& path, std::string text);

    struct Result {
        unsigned long ticket = 0;
        // The file holds this text, or a newer one that replaced it in the queue; a text equal to
        // what the file already held counts as written.
        bool written = false;
        std::string error;  // why, when not written
    };
    // The results of finished tickets since the last call, those of one path in the order of
    // their tickets; never blocks.
    std::vector<Result> takeResults();
    // Blocks until every queued text is written or has failed (without the pause).
    void waitIdle();
    bool idle();

    // Every writer alive, waited for at process exit (a static's destructor); in another process
    // than their own, they are passed over.
    static void waitAll();

private:
    // What the writer thread shares with the callers. A forked child's copy may have been caught
    // mid-change by the thread, which the child does not have: there it is kept as it is.
    struct State;

    State* state_;
    const pid_t owner_;
};

}  // namespace engine
