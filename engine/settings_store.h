// SettingsStore: the game's typed key-value store. A value set is seen at once by every reader;
// only flush() writes the store to its file (atomically), so what is on disk lags until then.
#pragma once

#include <json/json.h>

#include <functional>
#include <string>

namespace engine {

class SettingsStore {
public:
    static SettingsStore* getInstance();
    // Forgets the in-memory store (tests, and a relaunch in the same process).
    static void destroyInstance();

    // A missing key reads 0, 0.0, false or "".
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

    // Writes the whole store to "<writable folder>/settings.json" by atomic replace.
    void flush();

    // The values in memory, and the values as last flushed (read back from the file).
    const Json::Value& values() const { return values_; }
    Json::Value flushedValues() const;
    std::string filePath() const;

    // Observers for tools and traces: every set (key and new value) and every flush.
    int addObserver(std::function<void(const std::string& key, const Json::Value* value)> observer);
    void removeObserver(int id);

private:
    SettingsStore();
    void load();
    void set(const char* key, const Json::Value& value);

    Json::Value values_{Json::objectValue};
};

}  // namespace engine
