// SettingsStore: the game's typed key-value store. A value set is seen at once by every reader;
// only flush() saves the store to its file (atomically, on the engine's writer thread), so what
// is on disk lags until then. A store file that cannot be parsed as a JSON object, or is far
// larger than the store ever writes, is moved aside ("settings.json.corrupt-<n>"); one that is
// there but cannot be read is moved aside too ("settings.json.unreadable-<n>"), n one past the
// highest of its kind already there; either way the store starts empty. Where such a file cannot
// be moved, the store never writes over it.
#pragma once

#include <json/json.h>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/background_writer.h"

namespace engine {

class SettingsStore {
public:
    static SettingsStore* getInstance();
    // The instance if one exists, without creating (and loading) it.
    static SettingsStore* peekInstance();
    // Waits for every flush to reach the disk (or fail) and reports it, then forgets the
    // in-memory store (the end of the game, tests, and a relaunch in the same process).
    static void destroyInstance();

    // A missing key reads 0, 0.0, false or "" (or the default given). A value of another type
    // converts where that makes sense: a bool reads as 0 or 1, a number as a bool (non-zero is
    // true), a real as an int by truncation (clamped to the int range). A string reads only as a
    // string; as anything else it counts as missing, and so does a number read as a string.
    bool getBoolForKey(const char* key) const;
    bool getBoolForKey(const char* key, bool defaultValue) const;
    int getIntegerForKey(const char* key) const;
    int getIntegerForKey(const char* key, int defaultValue) const;
    float getFloatForKey(const char* key) const;
    float getFloatForKey(const char* key, float defaultValue) const;
    double getDoubleForKey(const char* key) const;
    double getDoubleForKey(const char* key, double defaultValue) const;
    std::string getStringForKey(const char* key) const;
    std::string getStringForKey(const char* key, const std::string& defaultValue) const;

    void setBoolForKey(const char* key, bool value);
    void setIntegerForKey(const char* key, int value);
    void setFloatForKey(const char* key, float value);
    void setDoubleForKey(const char* key, double value);
    void setStringForKey(const char* key, const std::string& value);
    void deleteValueForKey(const char* key);

    // Saves the whole store to "<writable folder>/settings.json" by atomic replace. The caller
    // pays only for the snapshot: the file is written on the writer thread, within moments,
    // several flushes close together are written once, and a snapshot equal to the file is not
    // written again. The result of each flush is reported later on this thread (reportWrites):
    // a failed write is logged and leaves the previous file; the values stay in memory.
    void flush();
    // Flushes so far; during a flush's observers, the number of that flush (from 1).
    unsigned long flushCount() const { return flushes_; }
    // Reports the results of the flushes whose writes have finished, in the order of the flushes,
    // without waiting: their log lines, then the write observers. Hosts call it once a frame.
    void reportWrites();
    // Waits until every flush so far has reached the disk or failed, and reports them. Hosts call
    // it when the game goes to the background or ends.
    void waitForPendingWrites();
    // While a flush's result is being reported (its log lines and write observers), its number;
    // 0 otherwise.
    unsigned long reportingFlush() const { return reporting_; }

    // The values in memory, and the values as last flushed (read back from the file, once every
    // flush so far has been written).
    const Json::Value& values() const { return values_; }
    Json::Value flushedValues();
    std::string filePath() const;

    // Observers for tools and traces: every set (key and new value), every delete (key and a null
    // value pointer) and every flush (key "" and a null value pointer). The pointer is valid only
    // during the call.
    int addObserver(std::function<void(const std::string& key, const Json::Value* value)> observer);
    // The result of every flush: whether its snapshot (or a newer one) reached the file. A
    // snapshot equal to what the file already held counts as written.
    int addWriteObserver(std::function<void(unsigned long flush, bool written)> observer);
    void removeObserver(int id);

private:
    SettingsStore();
    ~SettingsStore();
    void load();
    void set(const char* key, const Json::Value& value);
    void notify(const std::string& key, const Json::Value* value);
    void report(unsigned long flush, bool written, const std::string& path,
                const std::string& error);

    Json::Value values_{Json::objectValue};
    struct Obs {
        int id;
        std::function<void(const std::string& key, const Json::Value* value)> fn;
        std::function<void(unsigned long flush, bool written)> written;
    };
    std::vector<Obs> observers_;
    int nextObserver_ = 1;

    // Set when the file is there but could be neither read nor moved aside: it is never written
    // over, so every flush reports "not written".
    bool keepOff_ = false;
    unsigned long flushes_ = 0;
    unsigned long reporting_ = 0;
    std::unique_ptr<BackgroundWriter> writer_;
    struct Pending {
        unsigned long ticket, flush;
        std::string path;
    };
    std::deque<Pending> pending_;
    std::map<unsigned long, BackgroundWriter::Result> finished_;
};

}  // namespace engine
