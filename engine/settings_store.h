// SettingsStore: the game's typed key-value store. A value set is seen at once by every reader;
// only flush() writes the store to its file (atomically), so what is on disk lags until then.
// A store file that cannot be read as a JSON object is moved aside ("settings.json.corrupt-<n>")
// and the store starts empty.
#pragma once

#include <json/json.h>

#include <functional>
#include <string>
#include <vector>

namespace engine {

class SettingsStore {
public:
    static SettingsStore* getInstance();
    // Forgets the in-memory store (tests, and a relaunch in the same process).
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

    // Writes the whole store to "<writable folder>/settings.json" by atomic replace. A failed
    // write is logged and leaves the previous file; the values stay in memory.
    void flush();

    // The values in memory, and the values as last flushed (read back from the file).
    const Json::Value& values() const { return values_; }
    Json::Value flushedValues() const;
    std::string filePath() const;

    // Observers for tools and traces: every set (key and new value), every delete (key and a null
    // value pointer) and every flush (key "" and a null value pointer). The pointer is valid only
    // during the call.
    int addObserver(std::function<void(const std::string& key, const Json::Value* value)> observer);
    void removeObserver(int id);

private:
    SettingsStore();
    void load();
    void set(const char* key, const Json::Value& value);
    void notify(const std::string& key, const Json::Value* value);

    Json::Value values_{Json::objectValue};
    struct Obs {
        int id;
        std::function<void(const std::string& key, const Json::Value* value)> fn;
    };
    std::vector<Obs> observers_;
    int nextObserver_ = 1;
};

}  // namespace engine
