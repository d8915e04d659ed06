// The writer thread behind the settings store: the newest text of a path wins, unchanged texts are
// not written again, each ticket gets the answer it would have had if every text were written in
// turn, and nothing queued is lost when the writer goes, nor waited for in a forked child.
#include "engine/background_writer.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using engine::BackgroundWriter;

// A disk for the writer: records every write, fails while told to, and can hold the next write
// until the test lets it go, so the test knows what is queued behind it.
class FakeDisk {
public:
    BackgroundWriter::WriteFunction function() {
        return [this](const std::string& text, const std::string& path, std::string* error) {
            std::unique_lock<std::mutex> lock(mutex_);
            writes_.push_back(path + "=" + text);
            started_.notify_all();
            cv_.wait(lock, [this] { return !holding_; });
            if (failing_) {
                *error = "cannot write file " + path + ": disk says no";
                return false;
            }
            return true;
        };
    }
    void hold() {
        std::lock_guard<std::mutex> lock(mutex_);
        holding_ = true;
    }
    // Blocks until `n` writes have begun.
    void waitForWrites(std::size_t n) {
        std::unique_lock<std::mutex> lock(mutex_);
        started_.wait(lock, [&] { return writes_.size() >= n; });
    }
    void letGo() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            holding_ = false;
        }
        cv_.notify_all();
    }
    void fail(bool on) {
        std::lock_guard<std::mutex> lock(mutex_);
        failing_ = on;
    }
    std::vector<std::string> writes() {
        std::lock_guard<std::mutex> lock(mutex_);
        return writes_;
    }

private:
    std::mutex mutex_;
    std::condition_variable cv_, started_;
    bool holding_ = false, failing_ = false;
    std::vector<std::string> writes_;
};

std::string answers(const std::vector<BackgroundWriter::Result>& results) {
    std::string out;
    for (const auto& r : results) out += std::to_string(r.ticket) + (r.written ? "+ " : "- ");
    return out;
}

TEST(BackgroundWriter, TextsQueuedBehindAWriteAreWrittenOnceNewestLast) {
    FakeDisk disk;
    BackgroundWriter writer(disk.function());
    disk.hold();
    EXPECT_EQ(writer.submit("s", "a"), 1u);
    disk.waitForWrites(1);
    // Three flushes while "a" is on its way: only the newest is worth writing.
    writer.submit("s", "b");
    writer.submit("s", "c");
    writer.submit("s", "d");
    EXPECT_FALSE(writer.idle());
    disk.letGo();
    writer.waitIdle();
    EXPECT_EQ(disk.writes(), (std::vector<std::string>{"s=a", "s=d"}));
    EXPECT_EQ(answers(writer.takeResults()), "1+ 2+ 3+ 4+ ");
    EXPECT_TRUE(writer.takeResults().empty());

    // Writing "d" again would change nothing on disk.
    writer.submit("s", "d");
    writer.waitIdle();
    EXPECT_EQ(disk.writes().size(), 2u);
    EXPECT_EQ(answers(writer.takeResults()), "5+ ");
}

TEST(BackgroundWriter, TextsOfOneFrameGatherBeforeTheWrite) {
    FakeDisk disk;
    // A pause far longer than the test: only waitIdle ends it.
    BackgroundWriter writer(disk.function(), std::chrono::hours(1));
    writer.submit("s", "a");
    writer.submit("s", "b");
    writer.submit("s", "c");
    writer.waitIdle();
    EXPECT_EQ(disk.writes(), std::vector<std::string>{"s=c"});
    EXPECT_EQ(answers(writer.takeResults()), "1+ 2+ 3+ ");
}

TEST(BackgroundWriter, TheFileAsLoadedIsNotWrittenAgain) {
    FakeDisk disk;
    BackgroundWriter writer(disk.function());
    writer.assumeWritten("s", "loaded");
    writer.submit("s", "loaded");
    writer.submit("other", "loaded");
    writer.waitIdle();
    EXPECT_EQ(disk.writes(), std::vector<std::string>{"other=loaded"});
    EXPECT_EQ(answers(writer.takeResults()), "1+ 2+ ");
}

TEST(BackgroundWriter, FailedWritesAreReportedWithTheirReasonAndTriedAgain) {
    FakeDisk disk;
    BackgroundWriter writer(disk.function());
    disk.fail(true);
    writer.submit("s", "a");
    writer.waitIdle();
    auto results = writer.takeResults();
    ASSERT_EQ(results.size(), 1u);
    EXPECT_FALSE(results[0].written);
    EXPECT_EQ(results[0].error, "cannot write file s: disk says no");

    // The same text again: the file does not hold it, so it is tried again.
    disk.fail(false);
    writer.submit("s", "a");
    writer.waitIdle();
    EXPECT_EQ(disk.writes(), (std::vector<std::string>{"s=a", "s=a"}));
    results = writer.takeResults();
    ASSERT_EQ(results.size(), 1u);
    EXPECT_TRUE(results[0].written);
    EXPECT_EQ(results[0].error, "");
}

// However the texts fall together in the queue, each ticket gets the answer it would have had if
// every text had been written in turn: the trace of a run must not depend on the disk's speed.
TEST(BackgroundWriter, AnswersOnAFailingDiskDoNotDependOnWhatWasMerged) {
    FakeDisk disk;
    BackgroundWriter writer(disk.function());
    writer.assumeWritten("s", "old");
    disk.fail(true);
    disk.hold();
    writer.submit("s", "x");  // 1: fails
    disk.waitForWrites(1);
    writer.submit("s", "y");    // 2: replaced; one by one it would have failed
    writer.submit("s", "old");  // 3: what the file still holds
    disk.letGo();
    writer.waitIdle();
    EXPECT_EQ(answers(writer.takeResults()), "1- 2- 3+ ");
    // "old" was written anyway, to learn whether "y" would have been.
    EXPECT_EQ(disk.writes(), (std::vector<std::string>{"s=x", "s=old"}));

    // Replaced by a text the file holds, on a disk that works: both written.
    disk.fail(false);
    disk.hold();
    writer.submit("s", "p");  // 4
    disk.waitForWrites(3);
    writer.submit("s", "old");  // 5: replaced (the file holds "old" until "p" lands)
    writer.submit("s", "q");    // 6
    disk.letGo();
    writer.waitIdle();
    EXPECT_EQ(answers(writer.takeResults()), "4+ 5+ 6+ ");
    EXPECT_EQ(disk.writes().back(), "s=q");
}

TEST(BackgroundWriter, EverythingQueuedIsWrittenBeforeTheWriterGoes) {
    FakeDisk disk;
    {
        BackgroundWriter writer(disk.function());
        disk.hold();
        writer.submit("a", "1");
        disk.waitForWrites(1);
        writer.submit("b", "2");
        writer.submit("c", "3");
        disk.letGo();
    }
    EXPECT_EQ(disk.writes(), (std::vector<std::string>{"a=1", "b=2", "c=3"}));
}

// Runs `body` in a forked child that then calls std::exit with what it returned. (The leak checker
// of a sanitized build says there that the parent's threads were not suspended: the child has
// none of them.) The child's
// exit status, or -1 when it had not ended within `limit` (it is killed then).
int exitStatusOfChild(const std::function<int()>& body, std::chrono::milliseconds limit) {
    const pid_t child = ::fork();
    if (child < 0) return -2;
    if (child == 0) std::exit(body());
    const auto deadline = std::chrono::steady_clock::now() + limit;
    int status = 0;
    while (::waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// The child has no writer thread: what the parent's writers hold is the parent's to write, and
// the child's exit, or its destroying one of them, must not wait for it.
TEST(BackgroundWriter, AForkedChildEndsWithoutWaitingForItsParentsWriters) {
    FakeDisk disk;
    BackgroundWriter writer(disk.function());
    auto owned = std::make_unique<BackgroundWriter>(disk.function());
    disk.hold();
    writer.submit("a", "1");
    disk.waitForWrites(1);
    owned->submit("c", "3");
    // Both threads now wait on the disk, holding nothing the child could need.
    disk.waitForWrites(2);
    writer.submit("b", "2");

    const std::chrono::seconds limit(10);
    EXPECT_EQ(exitStatusOfChild([] { return 7; }, limit), 7) << "the child hung at exit";
    EXPECT_EQ(exitStatusOfChild(
                  [&] {
                      owned.reset();
                      return 8;
                  },
                  limit),
              8)
        << "the child hung destroying a writer";

    // The parent's writers are untouched by it.
    disk.letGo();
    writer.waitIdle();
    owned->waitIdle();
    EXPECT_EQ(disk.writes(), (std::vector<std::string>{"a=1", "c=3", "b=2"}));
}

// A writer the child makes itself is its own, and waited for at its exit like any.
TEST(BackgroundWriter, AWriterMadeInAForkedChildIsWaitedForAtItsExit) {
    const std::string file =
        (std::filesystem::temp_directory_path() / ("tuppel-writer-" + std::to_string(::getpid())))
            .string();
    BackgroundWriter parents;
    parents.submit(file + ".parent", "parent");
    // Idle, so that its thread holds nothing the child's new thread could need.
    parents.waitIdle();
    const int status = exitStatusOfChild(
        [&] {
            // Left for the exit to finish: a long pause, and never destroyed.
            static BackgroundWriter* own = new BackgroundWriter(BackgroundWriter::WriteFunction(),
                                                                std::chrono::milliseconds(200));
            own->submit(file, "child");
            return 0;
        },
        std::chrono::seconds(10));
    EXPECT_EQ(status, 0);
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "child");
    parents.waitIdle();
    std::filesystem::remove(file);
    std::filesystem::remove(file + ".parent");
}

}  // namespace
