// The engine services the game leans on: the settings store and its file, the atomic file
// write, the audio state, the host bridge, the language mapping and the clock and random seams.
#include <gtest/gtest.h>
#if defined(__SANITIZE_ADDRESS__)
#include <cstddef>
// The address sanitizer's allocator keeps its own count of the bytes it holds (its runtime
// defines this).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#endif
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "engine/application.h"
#include "engine/audio.h"
#include "engine/director.h"
#include "engine/file_utils.h"
#include "engine/host_bridge.h"
#include "engine/log.h"
#include "engine/platform.h"
#include "engine/settings_store.h"

namespace {

namespace fs = std::filesystem;
using engine::FileUtils;
using engine::SettingsStore;

// A fresh writable folder, a captured log and fresh singletons for each test.
class ServicesFixture : public ::testing::Test {
protected:
    // Gives the test a folder, then drops the store, in that order: a store reads its file when
    // getInstance() builds it, so the next one starts over the empty folder and not over values
    // left by an earlier test.
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "tuppel-services-XXXXXX").string();
        // mkdtemp() writes the unique name over the six X's in place, so it needs a writable
        // buffer ending in a null, which is added by hand because the copied range leaves the
        // string's own one out.
        std::vector<char> buf(tmpl.begin(), tmpl.end());
        buf.push_back('\0');
        ASSERT_NE(mkdtemp(buf.data()), nullptr);
        dir_ = buf.data();
        FileUtils::getInstance()->setWritablePath(dir_);
        SettingsStore::destroyInstance();
        // The sink holds a pointer to this fixture, so TearDown() has to remove it before the
        // object goes.
        sink_ = engine::addLogSink([this](const std::string& line) { log_.push_back(line); });
    }
    // Unhooks the log first, then drops the singletons a test may have filled, so that the next
    // test builds its own. The folder goes last, when no store is left that could still be writing
    // into it.
    void TearDown() override {
        engine::removeLogSink(sink_);
        SettingsStore::destroyInstance();
        engine::AudioEngine::destroyInstance();
        engine::HostBridge::destroyInstance();
        engine::platform::reset();
        FileUtils::getInstance()->setWritablePath("");
        std::error_code ec;
        // ReadOnlyFolderKeepsTheOldFile takes the write bit away, and without it the entries
        // inside could not be deleted. The error code form keeps a failure here from throwing out
        // of the teardown.
        fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(dir_, ec);
    }

    std::string path(const std::string& name) const { return dir_ + "/" + name; }
    // The temporary stream is closed at the end of the statement, so the text is in the file when
    // this returns. An existing file is cut to nothing first; a missing folder is not created, and
    // a failed write gives no sign.
    void write(const std::string& name, const std::string& text) const {
        std::ofstream(path(name), std::ios::binary) << text;
    }
    // A missing file reads as an empty string, just as an empty one does. Where the difference
    // matters the tests also ask fs::exists(), files() or the log.
    std::string read(const std::string& name) const {
        std::ifstream in(path(name), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Sorted because a directory iterator promises no order. Names that begin with a dot are
    // listed too, which is how a temporary left by a save would show up. Folders count as one
    // entry and are not entered.
    std::vector<std::string> files() const {
        std::vector<std::string> names;
        for (auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    // Matches a part of one line, never across two. The lines gather from SetUp() on, so a test
    // that repeats a case clears log_ first, or an earlier round's line would satisfy it.
    bool logContains(const std::string& part) const {
        for (auto& l : log_)
            if (l.find(part) != std::string::npos) return true;
        return false;
    }

    // Held without a trailing slash; path() puts one in.
    std::string dir_;
    std::vector<std::string> log_;
    // TearDown() removes only sink_. A test that registers sink2_ takes it off itself, since that
    // sink refers to the test's locals.
    int sink_ = 0, sink2_ = 0;
};

// ---------------------------------------------------------------- settings store

using SettingsStoreTest = ServicesFixture;

// Follows one set of values through memory, the flushed copy and a relaunch. The key set after the
// flush is the control: it reads 1 before the store goes and 0 in the next one, so the later reads
// do come from the file.
TEST_F(SettingsStoreTest, ValueIsSeenAtOnceButReachesDiskOnlyOnFlush) {
    auto* store = SettingsStore::getInstance();
    store->setBoolForKey("firstSetting", true);
    store->setIntegerForKey("language", 2);
    store->setFloatForKey("volume", 0.6f);
    store->setStringForKey("name", "Tuppel");

    EXPECT_TRUE(store->getBoolForKey("firstSetting"));
    EXPECT_EQ(store->getIntegerForKey("language"), 2);
    EXPECT_FALSE(fs::exists(path("settings.json")));
    EXPECT_TRUE(store->flushedValues().empty());

    store->flush();
    Json::Value onDisk = store->flushedValues();
    // The type has to survive as well as the value, because the getters decide by the stored JSON
    // type: a number kept as a string would read back as the default.
    EXPECT_TRUE(onDisk["firstSetting"].isBool());
    EXPECT_TRUE(onDisk["language"].isInt());
    EXPECT_TRUE(onDisk["volume"].isDouble());
    EXPECT_TRUE(onDisk["name"].isString());
    EXPECT_EQ(onDisk["language"].asInt(), 2);

    // Written after the flush: in memory only, and lost by a relaunch.
    store->setIntegerForKey("badge_new", 1);
    EXPECT_FALSE(store->flushedValues().isMember("badge_new"));
    EXPECT_EQ(files(), std::vector<std::string>{"settings.json"});  // no temporary left over

    // Destroying the instance and asking for it again stands in for a relaunch: the new store
    // knows only what the file says.
    SettingsStore::destroyInstance();
    store = SettingsStore::getInstance();
    EXPECT_TRUE(store->getBoolForKey("firstSetting"));
    EXPECT_EQ(store->getIntegerForKey("language"), 2);
    // Compared exactly, not nearly: a float widens to a double without loss, so the file must
    // carry enough digits for the very same float to come back.
    EXPECT_EQ(store->getFloatForKey("volume"), 0.6f);
    EXPECT_EQ(store->getStringForKey("name"), "Tuppel");
    EXPECT_EQ(store->getIntegerForKey("badge_new"), 0);
}

// The file is written before the store is first asked for, as that is when it is read. Fractions
// are cut toward zero (2.9 gives 2, -2.9 gives -2), numbers past an int stop at its limit
// (4000000000 gives 2147483647), and strings are not parsed, so "12" counts as no number.
TEST_F(SettingsStoreTest, GettersConvertOtherTypesWithoutThrowing) {
    write("settings.json",
          R"({"b": true, "i": 7, "r": 2.9, "neg": -2.9, "big": 1e12, "u": 4000000000,
              "s": "12", "arr": [1], "obj": {"x": 1}, "nil": null})");
    auto* store = SettingsStore::getInstance();
    // What the three number getters answer for one key when the caller gives no default of its
    // own.
    struct Case {
        const char* key;
        int asInt;
        bool asBool;
        double asDouble;
    };
    const Case cases[] = {
        {"missing", 0, false, 0.0}, {"b", 1, true, 1.0},     {"i", 7, true, 7.0},
        {"r", 2, true, 2.9},        {"neg", -2, true, -2.9}, {"big", INT_MAX, true, 1e12},
        {"u", INT_MAX, true, 4e9},  {"s", 0, false, 0.0},    {"arr", 0, false, 0.0},
        {"obj", 0, false, 0.0},     {"nil", 0, false, 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(store->getIntegerForKey(c.key), c.asInt);
        EXPECT_EQ(store->getBoolForKey(c.key), c.asBool);
        EXPECT_DOUBLE_EQ(store->getDoubleForKey(c.key), c.asDouble);
    }
    // A value of the wrong type brings back the caller's default just as a missing key does. It
    // works the other way too: the stored 7 is not turned into text for the string getter.
    EXPECT_EQ(store->getIntegerForKey("s", 5), 5);
    EXPECT_EQ(store->getIntegerForKey("missing", 5), 5);
    EXPECT_EQ(store->getStringForKey("s"), "12");
    EXPECT_EQ(store->getStringForKey("i", "none"), "none");
    // A null key is answered with the default and must not reach a std::string, which cannot be
    // built from null.
    EXPECT_EQ(store->getIntegerForKey(nullptr), 0);
}

// The texts cover an object cut short, valid JSON that is no object (a list, a number), an empty
// file, text after the object and deep nesting. All must end the same way: an empty store, and the
// bytes kept under another name.
TEST_F(SettingsStoreTest, UnreadableFileIsSetAsideAndStoreStartsEmpty) {
    // The last one is nested deeper than the JSON reader's stack limit.
    const std::string bad[] = {R"({"language": 1)",
                               "[1, 2]",
                               "",
                               "42",
                               R"({"a": 1} trailing)",
                               R"({"a": )" + std::string(5000, '[') + std::string(5000, ']') + "}"};
    // The folder is not emptied between rounds, so the set-aside files pile up and the expected
    // number rises with n, from 1 for the first text to 6 for the last.
    int n = 0;
    for (const auto& text : bad) {
        SCOPED_TRACE(text);
        ++n;
        write("settings.json", text);
        log_.clear();
        // The old store goes only after the damaged file is in place, so that the next
        // getInstance() has to load it.
        SettingsStore::destroyInstance();
        auto* store = SettingsStore::getInstance();
        EXPECT_TRUE(store->values().empty());
        EXPECT_EQ(store->getIntegerForKey("language"), 0);
        EXPECT_FALSE(fs::exists(path("settings.json")));
        // Each damaged file is kept under its own name: none overwrites an earlier one.
        std::string aside = "settings.json.corrupt-" + std::to_string(n);
        EXPECT_EQ(read(aside), text);
        EXPECT_TRUE(logContains(aside)) << (log_.empty() ? "" : log_.back());
    }

    // The store works on afterwards.
    auto* store = SettingsStore::getInstance();
    store->setIntegerForKey("language", 1);
    store->flush();
    SettingsStore::destroyInstance();
    EXPECT_EQ(SettingsStore::getInstance()->getIntegerForKey("language"), 1);
}

// A set passes the new value, a delete passes the key with a null pointer, and a flush passes an
// empty key with a null pointer. The set made after removeObserver() must leave no fourth entry.
TEST_F(SettingsStoreTest, ObserversSeeSetsDeletesAndFlushes) {
    auto* store = SettingsStore::getInstance();
    std::vector<std::string> seen;
    int id = store->addObserver([&](const std::string& key, const Json::Value* value) {
        // toStyledString() ends its text with a line break, so the word used for a null pointer
        // carries one too.
        seen.push_back(key + "=" + (value ? value->toStyledString() : "null\n"));
    });
    store->setIntegerForKey("badge_5", 1);
    store->deleteValueForKey("badge_5");
    store->flush();
    store->removeObserver(id);
    store->setBoolForKey("xmas", true);
    EXPECT_EQ(seen, (std::vector<std::string>{"badge_5=1\n", "badge_5=null\n", "=null\n"}));
}

// The value in memory and the file may part ways here: the failed flush leaves 2 in the store,
// while the first folder's file still holds the bytes read before.
TEST_F(SettingsStoreTest, FailedFlushKeepsThePreviousFile) {
    auto* store = SettingsStore::getInstance();
    store->setIntegerForKey("language", 1);
    store->flush();
    // The write is done behind the caller and read() goes straight to the disk, so without this
    // wait the copy taken next could be of a file not yet there.
    store->waitForPendingWrites();
    const std::string before = read("settings.json");

    // Swap the folder for one where the file cannot be written: the path names a directory.
    std::string other = path("other");
    fs::create_directories(other + "/settings.json");
    // The living store follows the new path at its next flush; it is not rebuilt, so it still
    // holds its values.
    FileUtils::getInstance()->setWritablePath(other);
    store->setIntegerForKey("language", 2);
    log_.clear();
    store->flush();
    store->waitForPendingWrites();
    EXPECT_TRUE(logContains("flush"));
    EXPECT_EQ(store->getIntegerForKey("language"), 2);
    EXPECT_TRUE(fs::is_directory(other + "/settings.json"));
    EXPECT_EQ(read("settings.json"), before);
}

// Tells a replaced file from an untouched one. A save puts a new file in place of the old, and as
// both exist for a moment they cannot share an inode number, so an equal number means no rewrite.
// Answers 0 when there is no file to ask about.
ino_t inodeOf(const std::string& file) {
    struct stat st;
    return ::stat(file.c_str(), &st) == 0 ? st.st_ino : 0;
}

TEST_F(SettingsStoreTest, FlushesAreWrittenBehindTheGameAndEachIsReported) {
    auto* store = SettingsStore::getInstance();
    std::vector<std::string> results;
    // Notes the flush's number with + for written and - for failed, so one comparison checks the
    // order, the numbering and the outcome.
    store->addWriteObserver([&](unsigned long flush, bool written) {
        results.push_back(std::to_string(flush) + (written ? "+" : "-"));
    });
    store->setIntegerForKey("sheep_1_hungry", 1);
    store->flush();
    // The number is given out by flush() itself, so it can be read before the write has been
    // waited for.
    EXPECT_EQ(store->flushCount(), 1u);
    store->waitForPendingWrites();
    const ino_t first = inodeOf(path("settings.json"));
    ASSERT_NE(first, 0u);

    // Unchanged: reported as written, and the file is left alone.
    store->flush();
    store->waitForPendingWrites();
    EXPECT_EQ(inodeOf(path("settings.json")), first);

    // Two flushes without a wait between them. Even if the first is overtaken by the second, each
    // must get its own report, and the file must end with the later value, 3.
    store->setIntegerForKey("sheep_1_hungry", 2);
    store->flush();
    store->setIntegerForKey("sheep_1_hungry", 3);
    store->flush();
    store->waitForPendingWrites();
    // Flush 1 wrote the first value, 2 had nothing new, 3 and 4 carried the values 2 and 3. An
    // unchanged flush counts as written because the disk already holds what was asked for.
    EXPECT_EQ(results, (std::vector<std::string>{"1+", "2+", "3+", "4+"}));
    EXPECT_EQ(store->flushedValues()["sheep_1_hungry"].asInt(), 3);
    EXPECT_EQ(files(), std::vector<std::string>{"settings.json"});

    // The file as a new process finds it is not rewritten by an unchanged first flush either.
    SettingsStore::destroyInstance();
    // Taken once the store is gone, when nothing can still replace the file.
    const ino_t last = inodeOf(path("settings.json"));
    SettingsStore::getInstance()->flush();
    SettingsStore::getInstance()->waitForPendingWrites();
    EXPECT_EQ(inodeOf(path("settings.json")), last);
}

// Two ways to end with a write perhaps still under way: the store is destroyed, or the process
// leaves through std::exit(). Neither calls waitForPendingWrites(), so the ending itself has to
// see the write through.
TEST_F(SettingsStoreTest, NothingFlushedIsLostWhenTheStoreGoesOrTheProcessExits) {
    SettingsStore::getInstance()->setIntegerForKey("badge_1", 1);
    SettingsStore::getInstance()->flush();
    SettingsStore::destroyInstance();
    EXPECT_EQ(SettingsStore::getInstance()->getIntegerForKey("badge_1"), 1);

    // A process that exits right after its flush, never destroying the store.
    SettingsStore::destroyInstance();
    // The store was dropped just before, so the child builds one of its own from the file instead
    // of using a copy of the parent's.
    pid_t pid = ::fork();
    if (pid == 0) {
        auto* store = SettingsStore::getInstance();
        store->setIntegerForKey("badge_2", 1);
        store->flush();
        // std::exit() runs the exit handlers and static destructors, which _exit() would skip, and
        // they are the last chance for the write to finish. It also keeps the child from running
        // on into the rest of the tests.
        std::exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    // Both keys have to be there: badge_1 came into the child from the file and badge_2 from its
    // own flush. The whole text is compared, so a change in how the store lays out its JSON shows
    // up here as well.
    EXPECT_EQ(read("settings.json"), "{\n  \"badge_1\" : 1,\n  \"badge_2\" : 1\n}\n");
}

// reportingFlush() names the flush whose outcome is being told, so that a log line can be matched
// with it. For each flush the log lines come first and the write observer after them, under the
// same number; outside a report it answers 0.
TEST_F(SettingsStoreTest, FailedFlushIsReportedWithItsLogLinesUnderItsNumber) {
    // Nothing can be created in a process's own /proc folder, not even by root.
    FileUtils::getInstance()->setWritablePath("/proc/self");
    auto* store = SettingsStore::getInstance();
    std::vector<std::string> seen;
    // Refers to the local store pointer and list, so it is removed below before the list is
    // compared and before both go out of scope.
    sink2_ = engine::addLogSink([&](const std::string& line) {
        seen.push_back(std::to_string(store->reportingFlush()) + " " + line);
    });
    store->addWriteObserver([&](unsigned long flush, bool written) {
        seen.push_back(std::to_string(flush) + (written ? " written" : " not written"));
    });
    store->setBoolForKey("xmas", true);
    store->flush();
    // Nothing has changed since the first flush, yet this one must be tried again: the unchanged
    // shortcut holds only for values that did reach the disk.
    store->flush();
    store->waitForPendingWrites();
    engine::removeLogSink(sink2_);
    const std::string cannot =
        "cannot write file /proc/self/settings.json: No such file or directory";
    const std::string failed =
        "settings store: flush to /proc/self/settings.json failed; the previous file is kept";
    EXPECT_EQ(seen, (std::vector<std::string>{"1 " + cannot, "1 " + failed, "1 not written",
                                              "2 " + cannot, "2 " + failed, "2 not written"}));
    EXPECT_EQ(store->reportingFlush(), 0u);
}

// Puts something at the settings path that exists as a directory entry but cannot be read as a
// file.
struct UnreadableCase {
    const char* name;
    std::function<void(const std::string& file)> make;
};

// What is there must never be written over, even when it cannot be read.
TEST_F(SettingsStoreTest, FileThatIsThereButCannotBeReadIsMovedAsideWhole) {
    const UnreadableCase cases[] = {
        {"LinkToNothing", [](const std::string& f) { fs::create_symlink(f + ".gone", f); }},
        {"Folder",
         [](const std::string& f) {
             // The file inside shows that the folder is moved with its contents and not emptied or
             // made anew.
             fs::create_directory(f);
             std::ofstream(f + "/inside") << "kept";
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = path("settings.json");
        c.make(file);
        // The second round looks for the very same words as the first, so the first round's lines
        // must go.
        log_.clear();
        SettingsStore::destroyInstance();
        auto* store = SettingsStore::getInstance();
        EXPECT_TRUE(store->values().empty());
        EXPECT_TRUE(logContains("cannot be read")) << (log_.empty() ? "" : log_.back());
        EXPECT_TRUE(logContains("moved to " + file + ".unreadable-1"));
        store->setIntegerForKey("language", 1);
        store->flush();
        EXPECT_EQ(store->flushedValues()["language"].asInt(), 1);
        const std::string aside = file + ".unreadable-1";
        // Asks about the link itself. Its target does not exist, so a check that follows links
        // would say nothing is there.
        if (fs::is_symlink(aside)) {
            EXPECT_EQ(fs::read_symlink(aside).string(), file + ".gone");
        } else {
            EXPECT_EQ(read("settings.json.unreadable-1/inside"), "kept");
        }
        // Clears both names, so that the next case again finds number 1 free. For a link only the
        // link is removed.
        fs::remove_all(aside);
        fs::remove(file);
    }
}

// Set aside past the highest number of its kind in use, whatever the numbers: a damaged file is
// always kept, and the store saves on.
TEST_F(SettingsStoreTest, SetAsideFileTakesTheNumberPastTheHighestInUse) {
    // One state of the folder before the store is built, and the number the set-aside file must
    // then take.
    struct Case {
        const char* name;
        std::vector<std::string> suffixes;  // of the names "settings.json.<tag>-" present
        std::string expected;
    };
    std::vector<std::string> thousand;
    for (int n = 1; n <= 1000; ++n) thousand.push_back(std::to_string(n));
    const std::string file = path("settings.json");
    for (const char* tag : {"corrupt", "unreadable"}) {
        const bool corrupt = std::string(tag) == "corrupt";
        // All nines, as many as make "settings.json.<tag>-<n>" as long as a name can be.
        const std::string longest(NAME_MAX - std::strlen("settings.json.-") - std::strlen(tag),
                                  '9');
        // With names of at most 255 characters and the tag "corrupt", the fixed part takes 15 and
        // the tag 7, leaving 233 nines. The next number would have 234 digits and not fit, so the
        // search falls back to the lowest free one: 1 and 2 are taken, so 3.
        const Case cases[] = {
            {"NoneYet", {}, "1"},
            {"OneToAThousand", thousand, "1001"},
            {"AfterAGap", {"7"}, "8"},
            {"NotNumbersTheGameWrites",
             {"", "x", "007", "0", "+4", "-3", " 5", "12abc", "1e3", "3.bak", "099999999999"},
             "1"},
            // However many digits: past an int, past 64 bits, never an overflow.
            {"LargeNumbers", {"3", "2147483648", "999999999"}, "2147483649"},
            {"PastSixtyFourBits",
             {"2", "184467440737095516161844674407370955161"},
             "184467440737095516161844674407370955162"},
            // One past it would make a name too long: the lowest free number.
            {"AtTheLongestName", {"1", "2", longest}, "3"},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(tag) + " " + c.name);
            for (auto& e : fs::directory_iterator(dir_)) fs::remove_all(e.path());
            std::vector<std::string> present;
            for (const std::string& suffix : c.suffixes)
                present.push_back(std::string("settings.json.") + tag + "-" + suffix);
            // Names of the other kind or of another file are not counted.
            const std::string otherTag = corrupt ? "unreadable" : "corrupt";
            // These three would push the number to 5001, 6001 or 7001 if the scan matched too
            // loosely: by the number alone, by the tag alone or by the beginning of the file's
            // name.
            present.push_back("settings.json." + otherTag + "-5000");
            present.push_back(std::string("obj_json.") + tag + "-6000");
            present.push_back(std::string("settings.jsonx.") + tag + "-7000");
            for (const std::string& name : present) write(name, "kept " + name);
            // The two kinds of trouble lead to the two tags: text that is there but is no JSON
            // gives "corrupt", a link to nothing gives "unreadable".
            if (corrupt) {
                write("settings.json", "{damaged");
            } else {
                fs::create_symlink(file + ".gone", file);
            }

            log_.clear();
            SettingsStore::destroyInstance();
            auto* store = SettingsStore::getInstance();
            const std::string aside = file + "." + tag + "-" + c.expected;
            EXPECT_TRUE(logContains("moved to " + aside + ", starting empty"))
                << (log_.empty() ? "" : log_.back());
            if (corrupt) {
                EXPECT_EQ(read(fs::path(aside).filename().string()), "{damaged");
            } else {
                EXPECT_EQ(fs::read_symlink(aside).string(), file + ".gone");
            }
            store->setIntegerForKey("language", 1);
            store->flush();
            EXPECT_EQ(store->flushedValues()["language"].asInt(), 1);
            // Each file holds its own name, so one overwritten by or swapped with another would be
            // noticed. ASSERT stops at the first loss instead of reporting up to a thousand.
            for (const std::string& name : present) ASSERT_EQ(read(name), "kept " + name);
            // The two extra entries are the set-aside file and the new settings.json; one more
            // would be a leftover temporary.
            EXPECT_EQ(files().size(), present.size() + 2);
        }
    }
}

// No name it could be moved to is taken, yet it cannot be moved: each is longer than the system
// takes.
TEST_F(SettingsStoreTest, FileThatCanBeNeitherReadNorMovedAsideIsNeverWrittenOver) {
    // A folder whose "settings.json" is a path the system takes and whose set-aside names are not.
    std::string deep = dir_;
    // With PATH_MAX at 4096 the folder gets 4096 - 6 - 14 = 4076 characters and the file's path
    // 4090. The six spare ones just hold ".gone" and the closing null of the link's target, while
    // ".unreadable-1" needs 13 and goes past the limit.
    const std::size_t length = PATH_MAX - 6 - std::string("/settings.json").size();
    // Adds pieces of at most 200 characters, as a single name has a much lower limit than a path.
    // The last piece is cut to what remains, so the loop ends exactly at the wanted length.
    while (deep.size() < length)
        deep += "/" + std::string(std::min<std::size_t>(200, length - deep.size() - 1), 'd');
    ASSERT_TRUE(fs::create_directories(deep));
    FileUtils::getInstance()->setWritablePath(deep);
    const std::string file = deep + "/settings.json";
    fs::create_symlink(file + ".gone", file);
    SettingsStore::destroyInstance();
    auto* store = SettingsStore::getInstance();
    EXPECT_TRUE(logContains("nor moved aside (File name too long)"))
        << (log_.empty() ? "" : log_.back());
    // The flags start at the opposite of what is expected, so neither check can pass unless the
    // observer was really called with a failure.
    bool reported = false, written = true;
    store->addWriteObserver([&](unsigned long, bool w) { reported = true, written = w; });
    store->setIntegerForKey("language", 2);
    store->flush();
    store->waitForPendingWrites();
    EXPECT_TRUE(reported);
    EXPECT_FALSE(written);
    EXPECT_TRUE(fs::is_symlink(file));
    EXPECT_EQ(fs::read_symlink(file).string(), file + ".gone");
    EXPECT_EQ(store->getIntegerForKey("language"), 2);
}

// The text is well-formed JSON of a little over 9 MiB, so it is the size alone that has it
// refused. Comparing the sizes afterwards shows it was kept whole.
TEST_F(SettingsStoreTest, FileFarLargerThanTheStoreWritesIsSetAside) {
    const std::string huge = R"({"a": ")" + std::string(9u << 20, 'x') + "\"}";
    write("settings.json", huge);
    auto* store = SettingsStore::getInstance();
    EXPECT_TRUE(store->values().empty());
    EXPECT_TRUE(logContains("far larger")) << (log_.empty() ? "" : log_.back());
    EXPECT_EQ(fs::file_size(path("settings.json.corrupt-1")), huge.size());
    EXPECT_FALSE(fs::exists(path("settings.json")));
}

// Only a dot, the name of a file the game saves, ".tmp-" and exactly six characters mark a
// leftover. Each name in the second list breaks one of these: eight characters, no dot and a
// strange name, a strange name, no dot. Building the store is enough to clean up; no flush is
// made.
TEST_F(SettingsStoreTest, LeftoversOfInterruptedSavesGoBeforeTheFirstWrite) {
    const std::vector<std::string> ours = {".settings.json.tmp-AbC123", ".obj_json.tmp-XYZ789",
                                           ".devicesetting.json.tmp-000000"};
    const std::vector<std::string> others = {".settings.json.tmp-toolong1", "notes.tmp-ABCDEF",
                                             ".other.tmp-ABCDEF", "settings.json.tmp-ABCDEF"};
    for (const auto& name : ours) write(name, "half");
    for (const auto& name : others) write(name, "someone's");
    SettingsStore::getInstance();
    std::vector<std::string> expected = others;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(files(), expected);
    EXPECT_TRUE(logContains("removed " + path(".obj_json.tmp-XYZ789")));
}

// A new file asks for 0666 and the umask takes bits away: 022 gives 0644, 077 gives 0600, 027
// gives 0640. A temporary made by mkstemp() starts at 0600 whatever the umask, so a save that left
// it so would fail here.
TEST_F(SettingsStoreTest, StoredFilesGetTheModeTheUmaskGivesANewFile) {
    auto* store = SettingsStore::getInstance();
    for (mode_t mask : {022, 077, 027, 0}) {
        SCOPED_TRACE(mask);
        const mode_t old = ::umask(mask);
        // The value differs in each round because an unchanged flush leaves the file alone, and
        // the mode from the round before would be measured again.
        store->setIntegerForKey("mask", static_cast<int>(mask));
        store->flush();
        // The umask belongs to the whole process and the write happens behind the caller, so the
        // mask must stay in force until the write is done. It is put back before the checks, so a
        // failed one cannot leave it changed.
        store->waitForPendingWrites();
        ::umask(old);
        struct stat st;
        ASSERT_EQ(::stat(path("settings.json").c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);
    }
}

// Never one other users can write in, though: the data folder's check would refuse it.
TEST_F(SettingsStoreTest, NewDataFoldersGetTheModeTheUmaskGivesANewFolder) {
    // The mode asked for is 0775, so 022 gives 0755, 077 gives 0700 and both 002 and 0 give 0775.
    // The outer folder is checked as well as the inner, since one call makes them both.
    for (mode_t mask : {022, 077, 002, 0}) {
        SCOPED_TRACE(mask);
        const std::string outer = path("made-" + std::to_string(mask));
        const mode_t old = ::umask(mask);
        const std::string problem = engine::checkDataFolder(outer + "/inner/");
        ::umask(old);
        EXPECT_EQ(problem, "");
        for (const std::string& dir : {outer, outer + "/inner"}) {
            struct stat st;
            ASSERT_EQ(::stat(dir.c_str(), &st), 0) << dir;
            EXPECT_EQ(st.st_mode & 0777, 0775 & ~mask) << dir;
        }
    }
}

// ---------------------------------------------------------------- files

using FileUtilsTest = ServicesFixture;

// The first text is the longer one on purpose: writing over it in place without cutting the file
// would leave its tail behind "new".
TEST_F(FileUtilsTest, AtomicWriteReplacesTheWholeFile) {
    auto* fu = FileUtils::getInstance();
    const std::string p = path("obj_json");
    ASSERT_TRUE(fu->writeStringToFileAtomically("old contents that are longer", p));
    ASSERT_TRUE(fu->writeStringToFileAtomically("new", p));
    bool ok = false;
    EXPECT_EQ(fu->getStringFromFile(p, &ok), "new");
    EXPECT_TRUE(ok);
    EXPECT_TRUE(fu->isFileExist(p));
    EXPECT_EQ(files(), std::vector<std::string>{"obj_json"});

    fu->getStringFromFile(path("absent"), &ok);
    EXPECT_FALSE(ok);
    EXPECT_FALSE(fu->isFileExist(path("absent")));
    EXPECT_FALSE(fu->isFileExist(dir_));  // a folder is not a file
}

// One write fails because the folder for it is missing, the other because a file cannot take the
// place of a directory. The closing list also proves that neither left a temporary behind.
TEST_F(FileUtilsTest, FailedWriteReturnsFalseAndLeavesTheOldFile) {
    auto* fu = FileUtils::getInstance();
    write("devicesetting.json", "old");
    fs::create_directory(path("adir"));
    write("adir/inside", "kept");

    // A missing folder, and a path that is a directory.
    EXPECT_FALSE(fu->writeStringToFileAtomically("new", path("missing/devicesetting.json")));
    EXPECT_FALSE(fu->writeStringToFileAtomically("new", path("adir")));
    EXPECT_EQ(read("adir/inside"), "kept");
    EXPECT_EQ(read("devicesetting.json"), "old");
    EXPECT_EQ(files(), (std::vector<std::string>{"adir", "devicesetting.json"}));
    EXPECT_TRUE(logContains("cannot write file"));
}

TEST_F(FileUtilsTest, ReadOnlyFolderKeepsTheOldFile) {
    write("devicesetting.json", "old");
    fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec);
    // Permission bits do not hold root back, so for such a user the write would succeed and the
    // test would prove nothing.
    if (access(dir_.c_str(), W_OK) == 0) GTEST_SKIP() << "this user can write a read-only folder";
    EXPECT_FALSE(
        FileUtils::getInstance()->writeStringToFileAtomically("new", path("devicesetting.json")));
    EXPECT_EQ(read("devicesetting.json"), "old");
}

TEST_F(FileUtilsTest, WritablePathEndsWithSeparatorAndIsCreated) {
    auto* fu = FileUtils::getInstance();
    fu->setWritablePath(path("a/b"));
    EXPECT_EQ(fu->getWritablePath(), path("a/b/"));
    EXPECT_TRUE(fs::is_directory(path("a/b")));

    // Copied into a string at once, as the pointer from getenv() may no longer be good after
    // setenv(). The pointer itself is used later only to tell whether the variable was set at all.
    const char* oldXdg = std::getenv("XDG_DATA_HOME");
    std::string saved = oldXdg ? oldXdg : "";
    setenv("XDG_DATA_HOME", path("xdg").c_str(), 1);
    fu->setWritablePath("");
    EXPECT_EQ(fu->getWritablePath(), path("xdg/tuppels-barn/"));
    EXPECT_TRUE(fs::is_directory(path("xdg/tuppels-barn")));
    if (oldXdg) {
        setenv("XDG_DATA_HOME", saved.c_str(), 1);
    } else {
        unsetenv("XDG_DATA_HOME");
    }
}

TEST_F(FileUtilsTest, WithoutHomeTheDataFolderComesFromTheUserDatabase) {
    const char* oldHome = std::getenv("HOME");
    const char* oldXdg = std::getenv("XDG_DATA_HOME");
    std::string savedHome = oldHome ? oldHome : "", savedXdg = oldXdg ? oldXdg : "";
    unsetenv("HOME");
    unsetenv("XDG_DATA_HOME");
    const std::string folder = engine::defaultDataFolder();
    // Restored before anything is checked, so that a failing check cannot leave the later tests
    // without a home folder.
    if (oldHome) setenv("HOME", savedHome.c_str(), 1);
    if (oldXdg) setenv("XDG_DATA_HOME", savedXdg.c_str(), 1);

    const passwd* me = ::getpwuid(::geteuid());
    ASSERT_NE(me, nullptr);
    EXPECT_EQ(folder, std::string(me->pw_dir) + "/.local/share/tuppels-barn/");
}

// Another process takes the chosen set-aside name between the scan and the rename (or the link,
// or the copy's rename): what it put there is never written over, and the file takes the next.
TEST_F(FileUtilsTest, SetAsideNeverReplacesANameTakenAfterTheScan) {
    // The three ways to put a file aside, run through the same race. keepAside() links first and
    // copies when the link is refused, so the third case makes the hook refuse it.
    const struct {
        const char* name;
        std::string (*setAside)(const std::string&, const std::string&, std::string*);
        int linkError;  // keepAside then copies
    } kCases[] = {
        {"Move", engine::moveAside, 0},
        {"KeepByLink", engine::keepAside, 0},
        {"KeepByCopy", engine::keepAside, EPERM},
    };
    const std::string file = path("obj_json");
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        for (auto& e : fs::directory_iterator(dir_)) fs::remove_all(e.path());
        write("obj_json", "the child's");
        std::vector<std::string> chosen;
        // The hook is called before a step is taken; 0 lets the step go on and another value makes
        // it fail with that error. At the first "aside" it plays the rival and creates the chosen
        // name, so number 1 is lost between choice and use and number 2 must be tried.
        engine::setFileStepHook([&](const std::string& step, const std::string& name) {
            if (step == "link") return c.linkError;
            if (step == "aside" && chosen.empty()) write(fs::path(name).filename(), "theirs");
            if (step == "aside") chosen.push_back(name);
            return 0;
        });
        std::string error;
        const std::string aside = c.setAside(file, "corrupt", &error);
        // The hook refers to this round's locals, so it must not stay set after them.
        engine::setFileStepHook(nullptr);
        EXPECT_EQ(chosen, (std::vector<std::string>{file + ".corrupt-1", file + ".corrupt-2"}));
        EXPECT_EQ(aside, file + ".corrupt-2") << error;
        EXPECT_EQ(read("obj_json.corrupt-1"), "theirs");
        EXPECT_EQ(read("obj_json.corrupt-2"), "the child's");
        // moveAside() takes the original away and leaves two files, the rival's and ours.
        // keepAside() leaves the original in place too, which makes three.
        EXPECT_EQ(fs::exists(file), c.setAside == engine::keepAside);
        EXPECT_EQ(files().size(), c.setAside == engine::keepAside ? 3u : 2u);
    }
}

// A folder of another user's: root may hand one out; anyone else finds one at the root.
std::string foreignFolder(const std::string& inside) {
    // A user other than root cannot give a folder away, but the root folder is normally not
    // theirs, so it serves as is. Root makes one and hands it over; an empty answer means that
    // failed, and the caller then skips.
    if (::geteuid() != 0) return "/";
    fs::create_directory(inside);
    return ::chown(inside.c_str(), 65534, 65534) == 0 ? inside : "";
}

TEST_F(FileUtilsTest, DataFolderMustBeAFolderOfTheUserRunningTheGame) {
    EXPECT_EQ(engine::checkDataFolder(path("new/data")), "");
    EXPECT_TRUE(fs::is_directory(path("new/data")));

    write("file", "x");
    EXPECT_EQ(engine::checkDataFolder(path("file")),
              "the data folder " + path("file") + " is not usable: not a folder");
    EXPECT_NE(engine::checkDataFolder(path("file/below")), "");
    // Nor one any other user can write in; a group may.
    fs::create_directory(path("open"));
    // The sticky bit, as on a shared temporary folder, only keeps users from removing each other's
    // files. It does not stop them adding some, so the folder must still be refused.
    fs::permissions(path("open"), fs::perms::all | fs::perms::sticky_bit);
    EXPECT_EQ(engine::checkDataFolder(path("open")),
              "the data folder " + path("open") +
                  " is not usable: other users can write to it (mend it with chmod o-w " +
                  path("open") + ")");
    // Takes away just the one bit for others. The group's write bit stays set, which shows that it
    // is no reason to refuse.
    fs::permissions(path("open"), fs::perms::others_write, fs::perm_options::remove);
    EXPECT_EQ(engine::checkDataFolder(path("open")), "");

    const std::string foreign = foreignFolder(path("theirs"));
    if (foreign.empty()) GTEST_SKIP() << "cannot make a folder of another user";
    const std::string refused = engine::checkDataFolder(foreign);
    EXPECT_NE(refused.find("is not usable: it belongs to another user"), std::string::npos)
        << refused;
    // Nor through a link of one's own.
    fs::create_directory_symlink(foreign, path("mine"));
    // The link is the user's own and the folder behind it is not, so the check has to look at what
    // the link leads to.
    EXPECT_NE(engine::checkDataFolder(path("mine")).find("another user"), std::string::npos);
}

// ---------------------------------------------------------------- audio

// Counts what reaches the sound device.
class CountingBackend : public engine::AudioBackend {
public:
    void playMusic(const std::string& path, bool, float volume) override {
        // Keeps the first three characters of the printed volume: 1 prints as "1.000000" and is
        // noted as "1.0", 0.6 as "0.6", which hides the float's small rounding error.
        ops.push_back("playMusic " + path + " " + std::to_string(volume).substr(0, 3));
    }
    void stopMusic() override { ops.push_back("stopMusic"); }
    void pauseMusic() override { ops.push_back("pauseMusic"); }
    void resumeMusic() override { ops.push_back("resumeMusic"); }
    void setMusicVolume(float) override { ops.push_back("volume"); }
    void playEffect(unsigned id, const std::string&, bool, float, float, float) override {
        ops.push_back("playEffect " + std::to_string(id));
    }
    void stopEffect(unsigned id) override { ops.push_back("stopEffect " + std::to_string(id)); }
    void stopAllEffects() override { ops.push_back("stopAllEffects"); }
    void pauseAllEffects() override { ops.push_back("pauseAllEffects"); }
    void resumeAllEffects() override { ops.push_back("resumeAllEffects"); }
    std::vector<std::string> ops;
};

using AudioEngineTest = ServicesFixture;

// What an observer of the audio engine saw, in order.
std::vector<engine::AudioCall>& observeAudio(std::vector<engine::AudioCall>& calls) {
    // The observer keeps a reference to the caller's vector, which must therefore stay alive for
    // as long as the engine is still called.
    engine::AudioEngine::getInstance()->addObserver(
        [&calls](const engine::AudioCall& call) { calls.push_back(call); });
    return calls;
}

// Runs the steps on one engine, so each row starts from the state the row before it left. The
// device must be told only of real changes, while observers hear of the calls that change nothing
// as well.
TEST_F(AudioEngineTest, MusicStateTable) {
    auto* audio = engine::AudioEngine::getInstance();
    CountingBackend backend;
    audio->setBackend(&backend);
    std::vector<engine::AudioCall> calls;
    observeAudio(calls);
    enum Op { Play, Pause, Resume, Stop };
    struct Step {
        Op op;
        bool playing;
        bool paused;
        const char* device;  // what reaches the backend, or "" for nothing
    };
    const Step steps[] = {
        {Resume, false, false, ""},  // nothing to resume yet
        {Play, true, false, "playMusic snd/bgm/a.mp3 1.0"},
        {Resume, true, false, ""},  // playing on: resume does nothing
        {Pause, false, true, "pauseMusic"},
        {Pause, false, true, ""},
        {Resume, true, false, "resumeMusic"},
        {Play, true, false, "playMusic snd/bgm/a.mp3 1.0"},  // same track starts over
        {Stop, false, false, "stopMusic"},
        {Resume, false, false, ""},  // a stopped track stays stopped
        {Pause, false, false, ""},
    };
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE(i);
        // Emptied before each step, so that the first entry, if there is one, was caused by this
        // step.
        backend.ops.clear();
        switch (steps[i].op) {
            case Play:
                audio->playBackgroundMusic("snd/bgm/a.mp3", true);
                break;
            case Pause:
                audio->pauseBackgroundMusic();
                break;
            case Resume:
                audio->resumeBackgroundMusic();
                break;
            case Stop:
                audio->stopBackgroundMusic();
                break;
        }
        EXPECT_EQ(audio->isBackgroundMusicPlaying(), steps[i].playing);
        EXPECT_EQ(audio->isMusicPaused(), steps[i].paused);
        std::string device = backend.ops.empty() ? "" : backend.ops[0];
        EXPECT_EQ(device, steps[i].device);
    }
    ASSERT_EQ(calls.size(), std::size(steps));  // no-ops are reported too
    // One report per step makes the positions in calls match the rows of the table: row 1 is the
    // first play, row 3 the first pause, row 7 the stop.
    EXPECT_EQ(calls[1].op, "playMusic");
    EXPECT_EQ(calls[3].op, "pauseMusic");
    EXPECT_EQ(calls[7].op, "stopMusic");

    // The volume set before a play applies to that track.
    audio->setBackgroundMusicVolume(0.6f);
    audio->playBackgroundMusic("snd/bgm/bgm_barn.mp3", true);
    EXPECT_EQ(backend.ops.back(), "playMusic snd/bgm/bgm_barn.mp3 0.6");
    EXPECT_EQ(calls.back().volume, 0.6f);
    EXPECT_EQ(audio->getMusicPath(), "snd/bgm/bgm_barn.mp3");
}

// An id of 0 stands for no sound, which is why the ids begin at 1. Stopping 0 or the unknown 99 is
// reported to observers but never reaches the device, so the observers see nine calls and the
// backend six.
TEST_F(AudioEngineTest, EffectIdsStartAtOneAndStoppingZeroDoesNothing) {
    auto* audio = engine::AudioEngine::getInstance();
    CountingBackend backend;
    audio->setBackend(&backend);
    std::vector<engine::AudioCall> calls;
    observeAudio(calls);
    audio->stopEffect(0);  // a sound id that was never set
    EXPECT_TRUE(backend.ops.empty());
    EXPECT_EQ(audio->playEffect("snd/sfx/pop_small.wav"), 1u);
    EXPECT_EQ(audio->playEffect("snd/sfx/moo.wav", true), 2u);
    audio->stopEffect(0);
    audio->stopEffect(99);
    EXPECT_EQ(audio->loopingEffects(), std::vector<unsigned>{2});
    audio->stopEffect(2);
    EXPECT_TRUE(audio->loopingEffects().empty());
    audio->playEffect("snd/sfx/pop_small.wav", true);
    audio->stopAllEffects();
    EXPECT_TRUE(audio->loopingEffects().empty());
    // The number goes on from 3 to 4: stopping everything does not hand out old ids again, so an
    // id kept from before cannot stop a newer sound.
    EXPECT_EQ(audio->playEffect("snd/sfx/pop_small.wav"), 4u);  // the pop after stop-all plays
    EXPECT_EQ(backend.ops,
              (std::vector<std::string>{"playEffect 1", "playEffect 2", "stopEffect 2",
                                        "playEffect 3", "stopAllEffects", "playEffect 4"}));
    std::vector<std::string> ops;
    for (auto& c : calls) ops.push_back(c.op);
    EXPECT_EQ(ops, (std::vector<std::string>{"stopEffect", "playEffect", "playEffect", "stopEffect",
                                             "stopEffect", "stopEffect", "playEffect",
                                             "stopAllEffects", "playEffect"}));

    // A new engine starts its ids afresh, and the old one's observers went with it.
    engine::AudioEngine::destroyInstance();
    EXPECT_EQ(engine::AudioEngine::getInstance()->playEffect("x.wav"), 1u);
    // The new engine's first sound must not reach the old observer, so the list has not grown.
    EXPECT_EQ(calls.size(), ops.size());
}

// Bytes the process holds on its heap now.
std::size_t heapInUse() {
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizer puts its own allocator in place of malloc(), so the C library's figures would
    // not see these blocks.
    return __sanitizer_get_current_allocated_bytes();
#else
    // Bytes in blocks handed out and not yet freed. The fields of mallinfo2() are size_t, so
    // unlike the int ones of mallinfo() they do not wrap on a large heap.
    return mallinfo2().uordblks;
#endif
}

// A game left running for hours makes millions of sound and host calls: they reach the
// observers, and the engine's memory stays where it was.
TEST_F(AudioEngineTest, ALongRunOfCallsKeepsTheEnginesMemoryFlat) {
    constexpr int kCalls = 200000;
    auto* audio = engine::AudioEngine::getInstance();
    auto* bridge = engine::HostBridge::getInstance();
    engine::RecordingHost host;
    // Without this the fixture's own sink would store a line for each host call, and log_ would
    // grow in place of the engine. The observers only count, for the same reason.
    host.setLogCalls(false);
    bridge->setHost(&host);
    int sounds = 0;
    int hostCalls = 0;
    audio->addObserver([&](const engine::AudioCall&) { ++sounds; });
    bridge->addObserver([&](const engine::HostCall&) { ++hostCalls; });
    // Warm up, so that whatever the first calls allocate for good is not counted.
    audio->playEffect("snd/sfx/pop_small_and_a_long_name.wav");
    bridge->callStaticVoidMethod("trackEvent", "(I)V", 3);

    const std::size_t before = heapInUse();
    for (int i = 0; i < kCalls / 2; ++i) {
        // The name is too long for the space a std::string has inside itself, so a kept copy would
        // take heap memory and be seen. Half of kCalls rounds with a play and a stop each make
        // 200000 sound calls, and the warm-up adds one.
        const unsigned id = audio->playEffect("snd/sfx/pop_small_and_a_long_name.wav");
        audio->stopEffect(id);
        bridge->callStaticVoidMethod("trackEvent", "(I)V", i);
    }
    const std::size_t after = heapInUse();
    EXPECT_EQ(sounds, kCalls + 1);
    EXPECT_EQ(hostCalls, kCalls / 2 + 1);
    // The bound is 65536 bytes for 300000 calls, so keeping even one byte per call would break it.
    // It is added to the starting figure instead of subtracting, because the heap may also have
    // shrunk and the unsigned difference would wrap.
    EXPECT_LT(after, before + 64 * 1024)
        << "grew by " << static_cast<long long>(after - before) << " bytes";
}

// ---------------------------------------------------------------- host bridge

using HostBridgeTest = ServicesFixture;

// A call that finds no method returns false and is still shown to observers with found unset,
// whether the host lacks the method or there is no host at all. The second observer joins after
// the first call and so sees only two of the three.
TEST_F(HostBridgeTest, MissingMethodIsSkippedAndRecorded) {
    auto* bridge = engine::HostBridge::getInstance();
    std::vector<engine::HostCall> calls;
    bridge->addObserver([&](const engine::HostCall& c) { calls.push_back(c); });
    EXPECT_FALSE(bridge->callStaticVoidMethod("trackView", "()V"));  // no host at all

    engine::RecordingHost host;
    host.removeMethod("openhome");
    bridge->setHost(&host);
    std::vector<std::string> observed;
    bridge->addObserver([&](const engine::HostCall& c) { observed.push_back(c.method); });

    EXPECT_TRUE(bridge->callStaticVoidMethod("trackEvent", "(I)V", 200));
    EXPECT_FALSE(bridge->callStaticVoidMethod("openhome", "()V"));
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_FALSE(calls[0].found);
    EXPECT_TRUE(calls[1].found);
    EXPECT_EQ(calls[1].arg, 200);
    EXPECT_EQ(calls[2].method, "openhome");
    EXPECT_FALSE(calls[2].found);
    EXPECT_EQ(observed, (std::vector<std::string>{"trackEvent", "openhome"}));
    // Only the call that was really made is logged; the two that found no method leave no line.
    EXPECT_EQ(log_, std::vector<std::string>{"host call: trackEvent (I)V 200"});
}

// In JNI's notation "(I)V" takes one int and returns nothing, and "()V" takes no argument. The
// pairs with a known name and the wrong signature must fail just as the strange class does,
// because a real JNI lookup matches all three.
TEST_F(HostBridgeTest, RecordingHostFindsAMethodOnlyByItsNameAndSignature) {
    struct Lookup {
        const char* className;
        const char* method;
        const char* signature;
        bool found;
    };
    const Lookup lookups[] = {
        {engine::HostBridge::kHostClass, "trackEvent", "(I)V", true},
        {engine::HostBridge::kHostClass, "trackEvent", "()V", false},
        {engine::HostBridge::kHostClass, "trackView", "()V", true},
        {engine::HostBridge::kHostClass, "trackView", "(I)V", false},
        {engine::HostBridge::kHostClass, "crosspromotion", "(II)V", false},
        {engine::HostBridge::kHostClass, "openURL", "()V", false},
        {"org/other/Activity", "trackView", "()V", false},
    };
    engine::RecordingHost host;
    for (const Lookup& l : lookups) {
        SCOPED_TRACE(std::string(l.method) + " " + l.signature);
        EXPECT_EQ(host.hasStaticMethod(l.className, l.method, l.signature), l.found);
    }
    // Through the bridge: a call with the wrong signature is not made.
    auto* bridge = engine::HostBridge::getInstance();
    bridge->setHost(&host);
    EXPECT_FALSE(bridge->callStaticVoidMethod("trackEvent", "()V"));
    EXPECT_TRUE(bridge->callStaticVoidMethod("trackEvent", "(I)V", 7));
    EXPECT_EQ(log_, std::vector<std::string>{"host call: trackEvent (I)V 7"});
}

TEST_F(HostBridgeTest, MethodIsLookedUpOnEveryCall) {
    auto* bridge = engine::HostBridge::getInstance();
    engine::RecordingHost host;
    bridge->setHost(&host);
    // Leaves the host with no methods at all, so the first lookup has to fail. Had that failure
    // been remembered, the method added next would never be found.
    host.setOnly({});
    EXPECT_FALSE(bridge->callStaticVoidMethod("addPanelToView", "()V"));
    // The host gains the method: the next call finds it, since nothing was cached.
    host.setOnly({"addPanelToView"});
    EXPECT_TRUE(bridge->callStaticVoidMethod("addPanelToView", "()V"));
    EXPECT_TRUE(bridge->callStaticVoidMethod("addPanelToView", "()V"));
    host.removeMethod("addPanelToView");
    EXPECT_FALSE(bridge->callStaticVoidMethod("addPanelToView", "()V"));
    // Four calls, two of them found and two not, and a lookup for each: neither answer is kept for
    // the next call.
    EXPECT_EQ(host.lookups(), 4);
    EXPECT_EQ(log_, (std::vector<std::string>{"host call: addPanelToView ()V",
                                              "host call: addPanelToView ()V"}));
}

// ---------------------------------------------------------------- language, clock, rand

TEST(LanguageMapping, LocaleTable) {
    using namespace engine::platform;
    // The language part must match as a whole, and the encoding after the dot plays no part.
    // Chinese is traditional only with TW in the name here; HK or no region gives simplified. An
    // empty name, C and POSIX name no language and fall back to English, while a real language the
    // game lacks is kOther.
    const std::pair<const char*, int> table[] = {
        {"ko_KR.UTF-8", kKorean},
        {"ko", kKorean},
        {"kok_IN", kOther},  // Konkani, not Korean
        {"zh_TW.UTF-8", kChineseTraditional},
        {"zh-TW", kChineseTraditional},
        {"zh-Hant-TW", kChineseTraditional},
        {"zh_CN.UTF-8", kChineseSimplified},
        {"zh_HK", kChineseSimplified},
        {"zh", kChineseSimplified},
        {"en_US.UTF-8", kEnglish},
        {"en", kEnglish},
        {"", kEnglish},
        {"C", kEnglish},
        {"C.UTF-8", kEnglish},
        {"POSIX", kEnglish},
        {"fr_FR.UTF-8", kOther},
        {"de_DE@euro", kOther},
    };
    for (const auto& [locale, code] : table) {
        EXPECT_EQ(languageFromLocale(locale), code) << locale;
    }
}

TEST(LanguageMapping, EnvironmentOrderAndOverride) {
    using namespace engine::platform;
    // Remembers whether the variable was set apart from its text, because putting back an empty
    // value is not the same as unsetting it.
    struct Saved {
        const char* name;
        std::string value;
        bool set;
    };
    std::vector<Saved> saved;
    for (const char* v : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* s = std::getenv(v);
        saved.push_back({v, s ? s : "", s != nullptr});
    }
    // Set but empty, this counts as not set, so the search goes on to LC_MESSAGES. That one beats
    // LANG, or the answer would be traditional Chinese.
    setenv("LC_ALL", "", 1);
    setenv("LC_MESSAGES", "ko_KR.UTF-8", 1);
    setenv("LANG", "zh_TW.UTF-8", 1);
    EXPECT_EQ(languageFromEnvironment(), kKorean);  // the first one set wins
    EXPECT_EQ(currentLanguage(), kKorean);
    setCurrentLanguage(kChineseSimplified);
    EXPECT_EQ(currentLanguage(), kChineseSimplified);
    // Drops the language set by hand, and the next question is answered from the environment
    // again.
    reset();
    EXPECT_EQ(currentLanguage(), kKorean);
    for (auto& s : saved) {
        if (s.set) {
            setenv(s.name, s.value.c_str(), 1);
        } else {
            unsetenv(s.name);
        }
    }
}

TEST(ServicesPlatform, ClockRandAndDeviceSeams) {
    using namespace engine::platform;
    std::tm date{};
    // tm counts years from 1900 and months from 0, so this is the last second of 31 October 2016.
    // The -1 lets mktime() work out itself whether summer time applies.
    date.tm_year = 2016 - 1900;
    date.tm_mon = 9;
    date.tm_mday = 31;
    date.tm_hour = 23;
    date.tm_min = 59;
    date.tm_sec = 59;
    date.tm_isdst = -1;
    setNow(std::mktime(&date));
    EXPECT_EQ(localNow().tm_mon, 9);
    // 59 steps of a sixtieth add up to less than a second. The clock has to keep the fractions
    // between calls: dropping them would leave it standing still for ever.
    for (int i = 0; i < 59; ++i) advanceClock(1.0 / 60);
    EXPECT_EQ(localNow().tm_mday, 31);  // 59 frames: still before midnight
    advanceClock(1.0 / 60);
    EXPECT_EQ(localNow().tm_mon, 10);  // the 60th frame crosses into November
    EXPECT_EQ(localNow().tm_mday, 1);

    seedCRand(5);
    int first = std::rand();
    seedCRand(5);
    // The scripted numbers are handed out first and take nothing from the library's sequence, so
    // the third call gives what the first std::rand() after the same seed gave.
    scriptCRand({3, 1});
    EXPECT_EQ(crand(), 3);
    EXPECT_EQ(crand(), 1);
    EXPECT_EQ(crand(), first);  // then the C library's own sequence

    setDeviceSeed(42);
    unsigned a = deviceSeed(), b = deviceSeed();
    EXPECT_NE(a, b);  // successive seeds of one sequence
    // Seeding again with the same number restarts the sequence, so both values must return in the
    // same order.
    setDeviceSeed(42);
    EXPECT_EQ(deviceSeed(), a);
    EXPECT_EQ(deviceSeed(), b);
    EXPECT_EQ(platformName(), "linux");
    // The clock, seeds and script are shared by the whole process, so they are put back for the
    // tests that follow.
    reset();
}

class TestApp : public engine::Application {
public:
    bool applicationDidFinishLaunching() override { return true; }
    void applicationDidEnterBackground() override {
        if (!flushInBackground) return;
        auto* store = SettingsStore::getInstance();
        store->setIntegerForKey("sheep_1_stress", 7);
        store->flush();
    }
    void applicationWillEnterForeground() override {}
    // Off by default, so only the test that asks for it has the background hook write to the
    // store.
    bool flushInBackground = false;
};

// The system may end an app in the background at any moment: by the time the host's background
// call returns, what the game saved, even in its own background hook, is on disk.
TEST_F(ServicesFixture, GoingToTheBackgroundWaitsForEverySave) {
    auto* store = SettingsStore::getInstance();
    store->setIntegerForKey("badge_3", 1);
    store->flush();
    TestApp app;
    // Makes the hook flush a second time, after the flush above. Waiting only before the hook runs
    // would miss that save and leave its key out of the file.
    app.flushInBackground = true;
    app.enterBackground();
    // Read with no wait here: the promise is that enterBackground() has already waited.
    EXPECT_EQ(read("settings.json"), "{\n  \"badge_3\" : 1,\n  \"sheep_1_stress\" : 7\n}\n");
}

// The inner block ends the app's life before the last check: the constructor makes it the current
// application and the destructor must clear that again, or getInstance() would point at a dead
// object.
TEST_F(ServicesFixture, ApplicationBaseForwardsToTheEngine) {
    {
        TestApp app;
        EXPECT_EQ(engine::Application::getInstance(), &app);
        engine::platform::setCurrentLanguage(engine::platform::kKorean);
        EXPECT_EQ(app.getCurrentLanguage(), 8);
        EXPECT_EQ(app.getPlatform(), "linux");
        app.setAnimationInterval(1.0 / 30);
        EXPECT_DOUBLE_EQ(engine::Director::getInstance()->getAnimationInterval(), 1.0 / 30);
        EXPECT_TRUE(app.openURL("https://example.org/"));
        EXPECT_TRUE(logContains("https://example.org/"));
    }
    EXPECT_EQ(engine::Application::getInstance(), nullptr);
    // TearDown() does not drop the director, so the changed frame interval would otherwise carry
    // over into later tests.
    engine::Director::destroyInstance();
}

}  // namespace
