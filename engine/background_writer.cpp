#include "engine/background_writer.h"

#include <algorithm>
#include <set>
#include <utility>

#include "engine/file_utils.h"

namespace engine {

namespace {

// The writers alive, so that the process's end can wait for them all.
struct Registry {
    std::mutex mutex;
    std::set<BackgroundWriter*> writers;
};

Registry& registry() {
    static Registry r;
    return r;
}

// At exit (after main returns, or std::exit) nothing queued may be lost, even for a writer that
// was never destroyed.
// The registry is made first, so that it is destroyed after this.
struct WaitAtExit {
    WaitAtExit() { registry(); }
    ~WaitAtExit() { BackgroundWriter::waitAll(); }
} waitAtExit;

}  // namespace

BackgroundWriter::BackgroundWriter(WriteFunction write, std::chrono::milliseconds pause)
    : write_(std::move(write)), pause_(pause) {
    if (!write_)
        write_ = [](const std::string& text, const std::string& path, std::string* error) {
            return writeFileAtomically(text, path, error);
        };
    {
        std::lock_guard<std::mutex> lock(registry().mutex);
        registry().writers.insert(this);
    }
    thread_ = std::thread([this] { run(); });
}

BackgroundWriter::~BackgroundWriter() {
    {
        std::lock_guard<std::mutex> lock(registry().mutex);
        registry().writers.erase(this);
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    // The thread writes what is queued before it stops.
    thread_.join();
}

void BackgroundWriter::waitAll() {
    std::lock_guard<std::mutex> lock(registry().mutex);
    for (BackgroundWriter* w : registry().writers) w->waitIdle();
}

bool BackgroundWriter::holds(const std::string& path, const std::string& text) const {
    auto it = written_.find(path);
    return it != written_.end() && it->second == text;
}

unsigned long BackgroundWriter::submit(const std::string& path, std::string text) {
    unsigned long ticket;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        ticket = nextTicket_++;
        auto waiting = std::find_if(queue_.begin(), queue_.end(),
                                    [&](const Job& j) { return j.path == path; });
        if (waiting != queue_.end()) {
            // Not started yet: only the newest text of a path is worth writing. Whether the one
            // replaced was on disk already is judged now, against what the file held before.
            waiting->replaced.push_back({waiting->ticket, holds(path, waiting->text)});
            waiting->ticket = ticket;
            waiting->text = std::move(text);
        } else {
            Job job;
            job.path = path;
            job.text = std::move(text);
            job.ticket = ticket;
            queue_.push_back(std::move(job));
        }
    }
    wake_.notify_one();
    return ticket;
}

void BackgroundWriter::assumeWritten(const std::string& path, std::string text) {
    std::lock_guard<std::mutex> lock(mutex_);
    written_[path] = std::move(text);
}

std::vector<BackgroundWriter::Result> BackgroundWriter::takeResults() {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<Result> out;
    out.swap(results_);
    return out;
}

void BackgroundWriter::waitIdle() {
    std::unique_lock<std::mutex> lock(mutex_);
    ++waiting_;
    wake_.notify_all();
    done_.wait(lock, [this] { return queue_.empty() && !busy_; });
    --waiting_;
}

bool BackgroundWriter::idle() {
    std::lock_guard<std::mutex> lock(mutex_);
    return queue_.empty() && !busy_;
}

void BackgroundWriter::run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        if (queue_.empty()) return;  // stopping, and nothing left to write
        // The flushes of one frame come within microseconds of each other: let them gather.
        wake_.wait_for(lock, pause_, [this] { return stopping_ || waiting_ > 0; });
        Job job = std::move(queue_.front());
        queue_.pop_front();
        busy_ = true;
        const bool same = holds(job.path, job.text);
        // When a replaced text differed from the file, a failure to write it would have shown;
        // writing the newest text (even if unchanged) tells whether the disk takes writes now.
        bool mustWrite = !same;
        for (const Replaced& r : job.replaced) mustWrite = mustWrite || !r.alreadyWritten;

        bool ok = true;
        std::string error;
        if (mustWrite) {
            lock.unlock();
            ok = write_(job.text, job.path, &error);
            lock.lock();
            if (ok) written_[job.path] = job.text;
        }
        for (const Replaced& r : job.replaced)
            results_.push_back(
                {r.ticket, r.alreadyWritten || ok, r.alreadyWritten || ok ? "" : error});
        results_.push_back({job.ticket, same || ok, same || ok ? "" : error});
        busy_ = false;
        done_.notify_all();
    }
}

}  // namespace engine
