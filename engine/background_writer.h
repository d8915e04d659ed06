// BackgroundWriter: writes whole files on a thread of its own, so that no frame waits for the
// disk. A text waits a moment (a fraction of a frame) before it is written, so that the texts
// queued for a path meanwhile replace each other (only the newest is written); a text equal to
// what the path last received is not written again, and
// every text is written or has failed before waitIdle() returns, before the writer is destroyed
// and before the process exits. The thread never logs: results come back to the caller's thread.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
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

    // Every writer alive, waited for at process exit (a static's destructor).
    static void waitAll();

private:
    struct Replaced {
        unsigned long ticket;
        // The replaced text was what the file held already when it was replaced.
        bool alreadyWritten;
    };
    struct Job {
        std::string path, text;
        unsigned long ticket = 0;
        std::vector<Replaced> replaced;
    };

    void run();
    bool holds(const std::string& path, const std::string& text) const;

    WriteFunction write_;
    const std::chrono::milliseconds pause_;
    std::mutex mutex_;
    std::condition_variable wake_, done_;
    std::deque<Job> queue_;
    bool busy_ = false, stopping_ = false;
    int waiting_ = 0;  // callers in waitIdle: no pause while someone waits
    unsigned long nextTicket_ = 1;
    std::map<std::string, std::string> written_;
    std::vector<Result> results_;
    std::thread thread_;
};

}  // namespace engine
