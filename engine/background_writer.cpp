#include "engine/background_writer.h"

#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <utility>

#include "engine/file_utils.h"

namespace engine {

namespace {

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

}  // namespace

struct BackgroundWriter::State {
    WriteFunction write;
    std::chrono::milliseconds pause;
    std::mutex mutex;
    std::condition_variable wake, done;
    std::deque<Job> queue;
    bool busy = false, stopping = false;
    int waiting = 0;  // callers in waitIdle: no pause while someone waits
    unsigned long nextTicket = 1;
    std::map<std::string, std::string> written;
    std::vector<Result> results;
    std::thread thread;

    bool holds(const std::string& path, const std::string& text) const {
        auto it = written.find(path);
        return it != written.end() && it->second == text;
    }
    void run();
};

namespace {

// The writers alive, so that the process's end can wait for them all.
struct Registry {
    std::mutex mutex;
    std::set<BackgroundWriter*> writers;

    // Held across fork, so that the child never starts with it locked by a thread it lacks.
    Registry() { ::pthread_atfork(&Registry::lock, &Registry::unlock, &Registry::unlock); }
    static void lock();
    static void unlock();
};

Registry& registry() {
    static Registry r;
    return r;
}

// The states of writers destroyed in a process other than their own, under the registry's lock:
// never freed (nor this list, so they stay reachable to the end), since the thread that was using
// them is not there to say it is done.
std::vector<void*>& abandoned() {
    static auto* states = new std::vector<void*>;
    return *states;
}

void Registry::lock() {
    registry().mutex.lock();
}

void Registry::unlock() {
    registry().mutex.unlock();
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
    : state_(new State), owner_(::getpid()) {
    state_->write = write
                        ? std::move(write)
                        : [](const std::string& text, const std::string& path, std::string* error) {
                              return writeFileAtomically(text, path, error);
                          };
    state_->pause = pause;
    {
        std::lock_guard<std::mutex> lock(registry().mutex);
        registry().writers.insert(this);
    }
    State* state = state_;
    state_->thread = std::thread([state] { state->run(); });
}

BackgroundWriter::~BackgroundWriter() {
    {
        std::lock_guard<std::mutex> lock(registry().mutex);
        registry().writers.erase(this);
        if (owner_ != ::getpid()) {
            abandoned().push_back(state_);
            return;
        }
    }
    {
        std::lock_guard<std::mutex> stateLock(state_->mutex);
        state_->stopping = true;
    }
    state_->wake.notify_all();
    // The thread writes what is queued before it stops.
    state_->thread.join();
    delete state_;
}

void BackgroundWriter::waitAll() {
    std::lock_guard<std::mutex> lock(registry().mutex);
    const pid_t self = ::getpid();
    for (BackgroundWriter* w : registry().writers)
        if (w->owner_ == self) w->waitIdle();
}

unsigned long BackgroundWriter::submit(const std::string& path, std::string text) {
    State& s = *state_;
    unsigned long ticket;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        ticket = s.nextTicket++;
        auto waiting = std::find_if(s.queue.begin(), s.queue.end(),
                                    [&](const Job& j) { return j.path == path; });
        if (waiting != s.queue.end()) {
            // Not started yet: only the newest text of a path is worth writing. Whether the one
            // replaced was on disk already is judged now, against what the file held before.
            waiting->replaced.push_back({waiting->ticket, s.holds(path, waiting->text)});
            waiting->ticket = ticket;
            waiting->text = std::move(text);
        } else {
            Job job;
            job.path = path;
            job.text = std::move(text);
            job.ticket = ticket;
            s.queue.push_back(std::move(job));
        }
    }
    s.wake.notify_one();
    return ticket;
}

void BackgroundWriter::assumeWritten(const std::string& path, std::string text) {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->written[path] = std::move(text);
}

std::vector<BackgroundWriter::Result> BackgroundWriter::takeResults() {
    std::lock_guard<std::mutex> lock(state_->mutex);
    std::vector<Result> out;
    out.swap(state_->results);
    return out;
}

void BackgroundWriter::waitIdle() {
    State& s = *state_;
    std::unique_lock<std::mutex> lock(s.mutex);
    ++s.waiting;
    s.wake.notify_all();
    s.done.wait(lock, [&s] { return s.queue.empty() && !s.busy; });
    --s.waiting;
}

bool BackgroundWriter::idle() {
    std::lock_guard<std::mutex> lock(state_->mutex);
    return state_->queue.empty() && !state_->busy;
}

void BackgroundWriter::State::run() {
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
        wake.wait(lock, [this] { return stopping || !queue.empty(); });
        if (queue.empty()) return;  // stopping, and nothing left to write
        // The flushes of one frame come within microseconds of each other: let them gather.
        wake.wait_for(lock, pause, [this] { return stopping || waiting > 0; });
        Job job = std::move(queue.front());
        queue.pop_front();
        busy = true;
        const bool same = holds(job.path, job.text);
        // When a replaced text differed from the file, a failure to write it would have shown;
        // writing the newest text (even if unchanged) tells whether the disk takes writes now.
        bool mustWrite = !same;
        for (const Replaced& r : job.replaced) mustWrite = mustWrite || !r.alreadyWritten;

        bool ok = true;
        std::string error;
        if (mustWrite) {
            lock.unlock();
            ok = write(job.text, job.path, &error);
            lock.lock();
            if (ok) written[job.path] = job.text;
        }
        for (const Replaced& r : job.replaced)
            results.push_back(
                {r.ticket, r.alreadyWritten || ok, r.alreadyWritten || ok ? "" : error});
        results.push_back({job.ticket, same || ok, same || ok ? "" : error});
        busy = false;
        done.notify_all();
    }
}

}  // namespace engine
