#include "engine/settings_store.h"

#include <climits>
#include <cmath>
#include <cstring>
#include <memory>

#include "engine/file_utils.h"
#include "engine/log.h"

namespace engine {

namespace {

SettingsStore* gInstance = nullptr;

const char* kFileName = "settings.json";
// The files the game stores in its folder, whose interrupted saves are cleaned up at launch.
const std::vector<std::string> kStoredFiles = {"settings.json", "obj_json", "devicesetting.json"};
// The store writes a few kilobytes; a file of this size was never one of its own.
constexpr std::size_t kMaxFileBytes = 8u << 20;

// The parser's message spans lines; the log takes one.
std::string oneLine(const std::string& error) {
    std::string message;
    for (char c : error) {
        bool space = c == '\n' || c == ' ' || c == '*';
        if (space && (message.empty() || message.back() == ' ')) continue;
        message += space ? ' ' : c;
    }
    if (!message.empty() && message.back() == ' ') message.pop_back();
    return message;
}

// Parses `text` as a JSON object; false for anything else (syntax errors, trailing garbage, a
// root that is an array or a scalar).
bool parseObject(const std::string& text, Json::Value* out, std::string* error) {
    Json::CharReaderBuilder builder;
    builder["collectComments"] = false;
    builder["failIfExtra"] = true;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value root;
    // jsoncpp throws, instead of reporting, on a document nested deeper than its stack limit.
    try {
        if (!reader->parse(text.data(), text.data() + text.size(), &root, error)) return false;
    } catch (const Json::Exception& e) {
        *error = e.what();
        return false;
    }
    if (!root.isObject()) {
        *error = "the root is not an object";
        return false;
    }
    *out = std::move(root);
    return true;
}

const Json::Value* lookup(const Json::Value& values, const char* key) {
    if (!key) return nullptr;
    return values.find(key, key + std::strlen(key));
}

int toInt(double d, int fallback) {
    if (std::isnan(d)) return fallback;
    if (d >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (d <= static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<int>(d);
}

}  // namespace

SettingsStore* SettingsStore::getInstance() {
    if (!gInstance) gInstance = new SettingsStore();
    return gInstance;
}

SettingsStore* SettingsStore::peekInstance() {
    return gInstance;
}

void SettingsStore::destroyInstance() {
    if (!gInstance) return;
    gInstance->waitForPendingWrites();
    delete gInstance;
    gInstance = nullptr;
}

SettingsStore::SettingsStore() : writer_(std::make_unique<BackgroundWriter>()) {
    load();
}

// The writer's own destructor still writes whatever is queued.
SettingsStore::~SettingsStore() = default;

std::string SettingsStore::filePath() const {
    return FileUtils::getInstance()->getWritablePath() + kFileName;
}

void SettingsStore::load() {
    values_ = Json::Value(Json::objectValue);
    const std::string dir = FileUtils::getInstance()->getWritablePath();
    const std::string path = dir + kFileName;

    // The store is the first of the game's files read at launch: whatever an interrupted save
    // left behind goes before anything is written.
    for (const std::string& name : removeStaleTemporaries(dir, kStoredFiles))
        log("removed %s%s, left by an interrupted save", dir.c_str(), name.c_str());

    StoredFile file = readStoredFile(path, kMaxFileBytes);
    if (file.state == StoredFile::State::Missing) return;

    std::string problem;
    const char* tag = "corrupt";
    if (file.state == StoredFile::State::Read) {
        std::string error;
        Json::Value root;
        if (parseObject(file.text, &root, &error)) {
            values_ = std::move(root);
            writer_->assumeWritten(path, file.text);
            return;
        }
        problem = "cannot be parsed (" + oneLine(error) + ")";
    } else if (file.state == StoredFile::State::TooLarge) {
        problem = "is far larger than the store writes (" + file.why + ")";
    } else {
        problem = "cannot be read (" + file.why + ")";
        tag = "unreadable";
    }

    // Keep the file for inspection under a new name beside it, and start afresh.
    std::string error;
    std::string aside = moveAside(path, tag, &error);
    if (!aside.empty()) {
        log("settings store: %s %s; moved to %s, starting empty", path.c_str(), problem.c_str(),
            aside.c_str());
    } else {
        // Whatever it holds may still be the child's: never write over it.
        keepOff_ = true;
        log("settings store: %s %s nor moved aside (%s); starting empty and saving nothing",
            path.c_str(), problem.c_str(), error.c_str());
    }
}

bool SettingsStore::getBoolForKey(const char* key) const {
    return getBoolForKey(key, false);
}

bool SettingsStore::getBoolForKey(const char* key, bool defaultValue) const {
    const Json::Value* v = lookup(values_, key);
    if (!v) return defaultValue;
    if (v->isBool()) return v->asBool();
    if (v->isNumeric()) return v->asDouble() != 0.0;
    return defaultValue;
}

int SettingsStore::getIntegerForKey(const char* key) const {
    return getIntegerForKey(key, 0);
}

int SettingsStore::getIntegerForKey(const char* key, int defaultValue) const {
    const Json::Value* v = lookup(values_, key);
    if (!v) return defaultValue;
    if (v->isBool()) return v->asBool() ? 1 : 0;
    if (v->isInt()) return v->asInt();
    // Integers beyond the int range and fractional reals.
    if (v->isNumeric()) return toInt(v->asDouble(), defaultValue);
    return defaultValue;
}

float SettingsStore::getFloatForKey(const char* key) const {
    return getFloatForKey(key, 0.0f);
}

float SettingsStore::getFloatForKey(const char* key, float defaultValue) const {
    return static_cast<float>(getDoubleForKey(key, defaultValue));
}

double SettingsStore::getDoubleForKey(const char* key) const {
    return getDoubleForKey(key, 0.0);
}

double SettingsStore::getDoubleForKey(const char* key, double defaultValue) const {
    const Json::Value* v = lookup(values_, key);
    if (!v) return defaultValue;
    if (v->isBool()) return v->asBool() ? 1.0 : 0.0;
    if (v->isNumeric()) return v->asDouble();
    return defaultValue;
}

std::string SettingsStore::getStringForKey(const char* key) const {
    return getStringForKey(key, std::string());
}

std::string SettingsStore::getStringForKey(const char* key, const std::string& defaultValue) const {
    const Json::Value* v = lookup(values_, key);
    if (!v || !v->isString()) return defaultValue;
    return v->asString();
}

void SettingsStore::setBoolForKey(const char* key, bool value) {
    set(key, Json::Value(value));
}

void SettingsStore::setIntegerForKey(const char* key, int value) {
    set(key, Json::Value(value));
}

void SettingsStore::setFloatForKey(const char* key, float value) {
    set(key, Json::Value(static_cast<double>(value)));
}

void SettingsStore::setDoubleForKey(const char* key, double value) {
    set(key, Json::Value(value));
}

void SettingsStore::setStringForKey(const char* key, const std::string& value) {
    set(key, Json::Value(value));
}

void SettingsStore::set(const char* key, const Json::Value& value) {
    if (!key) {
        log("settings store: set with a null key ignored");
        return;
    }
    Json::Value& slot = values_[key];
    slot = value;
    // Observers get a copy so that one changing the store cannot leave them a dangling pointer.
    Json::Value copy = slot;
    notify(key, &copy);
}

void SettingsStore::deleteValueForKey(const char* key) {
    if (!key) return;
    values_.removeMember(key);
    notify(key, nullptr);
}

void SettingsStore::flush() {
    const unsigned long flush = ++flushes_;
    const std::string path = filePath();
    if (!keepOff_) {
        Json::StreamWriterBuilder builder;
        builder["indentation"] = "  ";
        std::string text = Json::writeString(builder, values_) + "\n";
        pending_.push_back({writer_->submit(path, std::move(text)), flush, path});
    }
    notify("", nullptr);
    if (keepOff_) report(flush, false, path, "");
}

void SettingsStore::reportWrites() {
    for (BackgroundWriter::Result& r : writer_->takeResults()) finished_[r.ticket] = std::move(r);
    // In the order of the flushes, whatever order their writes finished in.
    while (!pending_.empty()) {
        auto it = finished_.find(pending_.front().ticket);
        if (it == finished_.end()) break;
        const Pending p = pending_.front();
        const BackgroundWriter::Result r = std::move(it->second);
        finished_.erase(it);
        pending_.pop_front();
        report(p.flush, r.written, p.path, r.error);
    }
}

void SettingsStore::waitForPendingWrites() {
    writer_->waitIdle();
    reportWrites();
}

void SettingsStore::report(unsigned long flush, bool written, const std::string& path,
                           const std::string& error) {
    reporting_ = flush;
    if (!written && !keepOff_) {
        if (!error.empty()) logText(error);
        log("settings store: flush to %s failed; the previous file is kept", path.c_str());
    }
    auto snapshot = observers_;
    for (auto& o : snapshot)
        if (o.written) o.written(flush, written);
    reporting_ = 0;
}

Json::Value SettingsStore::flushedValues() {
    waitForPendingWrites();
    Json::Value root(Json::objectValue);
    bool ok = false;
    std::string text = FileUtils::getInstance()->getStringFromFile(filePath(), &ok);
    std::string error;
    if (ok && parseObject(text, &root, &error)) return root;
    return Json::Value(Json::objectValue);
}

int SettingsStore::addObserver(
    std::function<void(const std::string& key, const Json::Value* value)> observer) {
    observers_.push_back({nextObserver_, std::move(observer), nullptr});
    return nextObserver_++;
}

int SettingsStore::addWriteObserver(
    std::function<void(unsigned long flush, bool written)> observer) {
    observers_.push_back({nextObserver_, nullptr, std::move(observer)});
    return nextObserver_++;
}

void SettingsStore::removeObserver(int id) {
    for (auto it = observers_.begin(); it != observers_.end(); ++it) {
        if (it->id == id) {
            observers_.erase(it);
            return;
        }
    }
}

void SettingsStore::notify(const std::string& key, const Json::Value* value) {
    // A snapshot, so an observer may add or remove observers while being called.
    auto snapshot = observers_;
    for (auto& o : snapshot)
        if (o.fn) o.fn(key, value);
}

}  // namespace engine
