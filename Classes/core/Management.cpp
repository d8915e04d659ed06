#include "core/Management.h"

#include <json/json.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <optional>

#include "core/popup_loading.h"
#include "engine/director.h"
#include "engine/file_utils.h"
#include "engine/host_bridge.h"
#include "engine/log.h"
#include "engine/platform.h"
#include "engine/scheduler.h"
#include "engine/settings_store.h"

Management* Management::instance_ = nullptr;

namespace {

constexpr int kSheepCount = 4;
constexpr int kNeedCap = 50;

// Fresh lookup and call every time; a host without the method simply ignores the request.
void callHost(const char* method, const char* signature, std::optional<int> arg = std::nullopt) {
    engine::HostBridge::getInstance()->callStaticVoidMethod(method, signature, arg);
}

// "Chance 1/3": one rand() call, made only by callers whose bound test has already passed.
bool oneInThree() {
    return engine::platform::crand() % 3 == 0;
}

// Raises each sheep's value of one need by one step, by chance, up to the cap.
void raiseNeed(const char* const (&keys)[kSheepCount]) {
    auto* store = engine::SettingsStore::getInstance();
    for (const char* key : keys) {
        int v = store->getIntegerForKey(key);
        if (v <= kNeedCap - 1 && oneInThree()) store->setIntegerForKey(key, v + 1);
    }
    store->flush();
}

// ---- Reading the ornament file. jsoncpp throws on a type mismatch, so every access below checks
// the type first: a file of the wrong shape must never stop the game from launching.

const Json::Value& arrayMember(const Json::Value& root, const char* name) {
    static const Json::Value none;
    const Json::Value* member = root.find(name, name + std::char_traits<char>::length(name));
    return member && member->isArray() ? *member : none;
}

const Json::Value& entryAt(const Json::Value& array, Json::ArrayIndex i) {
    static const Json::Value none;
    return array.isArray() && i < array.size() ? array[i] : none;
}

// Parses without keeping comments. jsoncpp throws, instead of reporting, on a document nested
// deeper than its stack limit; such a file counts as unparsable like any other.
template <class Source>
bool parseDocument(Source& source, Json::Value& document) {
    try {
        Json::Reader reader;
        return reader.parse(source, document, false);
    } catch (const Json::Exception&) {
        document = Json::Value();
        return false;
    }
}

// An entry that reads 0 although it held something else: the file was not all ours.
bool lostInReading(const Json::Value& v) {
    if (v.isNull()) return false;
    if (v.isInt()) return false;
    if (!v.isDouble()) return true;
    double d = v.asDouble();
    return !std::isfinite(d) || d <= static_cast<double>(INT_MIN) - 1 ||
           d >= static_cast<double>(INT_MAX) + 1;
}

// A member that is there but holds no array, or an array with an entry that is no number.
bool wrongShape(const Json::Value& root, const char* name) {
    const Json::Value* member = root.find(name, name + std::char_traits<char>::length(name));
    if (!member || member->isNull()) return false;
    if (!member->isArray()) return true;
    for (const Json::Value& entry : *member)
        if (lostInReading(entry)) return true;
    return false;
}

// Ornaments are a few dozen bytes each; a file this large was never written by the game.
constexpr std::size_t kMaxObjFileBytes = 32u << 20;

// A number an int cannot hold reads 0 like any other wrong entry (asInt would throw on it).
int entryAsInt(const Json::Value& v) {
    if (v.isInt()) return v.asInt();
    if (v.isDouble()) {
        double d = v.asDouble();
        if (std::isfinite(d) && d > static_cast<double>(INT_MIN) - 1 &&
            d < static_cast<double>(INT_MAX) + 1)
            return static_cast<int>(d);
    }
    return 0;
}

// Narrowing a double beyond the float range is undefined, so such a scale reads 0 too.
float entryAsFloat(const Json::Value& v) {
    if (v.isDouble()) {
        double d = v.asDouble();
        if (std::isfinite(d) && std::fabs(d) <= FLT_MAX) return static_cast<float>(d);
    }
    return 0.0f;
}

}  // namespace

Management::Management() = default;

Management::~Management() = default;

Management* Management::sharedManagement() {
    if (!instance_) instance_ = new Management();
    return instance_;
}

void Management::releaseManagement() {
    if (!instance_) return;
    Management* old = instance_;
    instance_ = nullptr;
    // The node's destructor also drops its timers from the scheduler.
    delete old;
}

void Management::onEnter() {
    engine::Node::onEnter();
}

void Management::onExit() {
    engine::Node::onExit();
}

// ---- Sheep care timers

void Management::startTimer() {
    // Free timers: they tick in every scene, although this object never enters one, and stop only
    // while the main loop is stopped.
    auto* scheduler = engine::Director::getInstance()->getScheduler();
    scheduler->schedule([this](float dt) { setTimer(dt); }, this, 3.0f, "setTimer");
    scheduler->schedule([this](float dt) { setTimerStress(dt); }, this, 3.0f, "setTimerStress");
    scheduler->schedule([this](float dt) { setTimerHungry(dt); }, this, 3.0f, "setTimerHungry");
}

void Management::setTimer(float /*dt*/) {
    static const char* const statusKeys[kSheepCount] = {"sheep_1_status", "sheep_2_status",
                                                        "sheep_3_status", "sheep_4_status"};
    static const char* const clockKeys[kSheepCount] = {
        "sheep_1_status_time", "sheep_2_status_time", "sheep_3_status_time", "sheep_4_status_time"};
    auto* store = engine::SettingsStore::getInstance();
    for (int n = 0; n < kSheepCount; ++n) {
        const char* statusKey = statusKeys[n];
        const char* clockKey = clockKeys[n];
        // Each step reads the store afresh, so a stage can grow and change within one tick.
        if (store->getIntegerForKey(statusKey) <= 3 && oneInThree()) {
            // A clock stored off the cycle can sit at the int limit; it stays there.
            const int clock = store->getIntegerForKey(clockKey);
            if (clock < INT_MAX) store->setIntegerForKey(clockKey, clock + 1);
        }

        if (store->getIntegerForKey(clockKey) == 10 && store->getIntegerForKey(statusKey) <= 2) {
            store->setIntegerForKey(clockKey, 0);
            store->setIntegerForKey(statusKey, store->getIntegerForKey(statusKey) + 1);
        }

        if (store->getIntegerForKey(statusKey) == 3 && store->getIntegerForKey(clockKey) == 30) {
            engine::log("sheep_%d_status_time [%d] ", n + 1, store->getIntegerForKey(clockKey));
            store->setIntegerForKey(clockKey, 0);
            store->setIntegerForKey(statusKey, 4);
        }
    }
    store->flush();
}

void Management::setTimerStress(float /*dt*/) {
    static const char* const keys[kSheepCount] = {"sheep_1_stress", "sheep_2_stress",
                                                  "sheep_3_stress", "sheep_4_stress"};
    raiseNeed(keys);
}

void Management::setTimerHungry(float /*dt*/) {
    static const char* const keys[kSheepCount] = {"sheep_1_hungry", "sheep_2_hungry",
                                                  "sheep_3_hungry", "sheep_4_hungry"};
    raiseNeed(keys);
}

// ---- Ornament file

std::string Management::getFilePathObj() {
    return engine::FileUtils::getInstance()->getWritablePath() + "obj_json";
}

void Management::initObjFileData() {
    // Whatever stands in the file's place (a link to nothing, a pipe, a folder) is read, and so
    // set aside before the next ornament, never written over as though there were no file.
    if (engine::readStoredFile(getFilePathObj(), 0).state != engine::StoredFile::State::Missing) {
        engine::log("Management::inituserData getFilePathChar Exist");
        readObjData();
    } else {
        engine::log("Management::inituserData getFilePathChar Not Exist");
        saveObjData();
    }
}

void Management::readObjData() {
    engine::log("Management::readCharData ------- S T A R T  ----------");

    const std::string path = getFilePathObj();
    engine::StoredFile file = engine::readStoredFile(path, kMaxObjFileBytes);
    using State = engine::StoredFile::State;
    if (file.state == State::Missing || file.state == State::Unreadable)
        engine::log("json file open failed");
    if (file.state == State::TooLarge)
        engine::log("Management::readObjData %s is far larger than ornaments make (%s)",
                    path.c_str(), file.why.c_str());
    // Editors that save UTF-8 may put a byte-order mark first; it is no part of the JSON.
    std::string& text = file.text;
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);

    Json::Value document;
    // Only an object can hold the five arrays; any other document is as good as unreadable.
    if (file.state != State::Read || !parseDocument(text, document) || !document.isObject()) {
        engine::log("json parse open failed");
        document = Json::Value();
        objFileDamaged_ = file.state != State::Missing;
    }

    const Json::Value& root = document;
    for (const char* name : {"_idx", "_rotate", "_scale", "_ptx", "_pty"})
        objFileDamaged_ = objFileDamaged_ || wrongShape(root, name);
    const Json::Value& idx = arrayMember(root, "_idx");
    const Json::Value& rotate = arrayMember(root, "_rotate");
    const Json::Value& scale = arrayMember(root, "_scale");
    const Json::Value& ptx = arrayMember(root, "_ptx");
    const Json::Value& pty = arrayMember(root, "_pty");
    // What the next save would drop is as good as lost too: entries past the last ornament, and
    // members the game never writes.
    for (const Json::Value* other : {&rotate, &scale, &ptx, &pty})
        objFileDamaged_ = objFileDamaged_ || other->size() > idx.size();
    if (root.isObject())
        for (const std::string& name : root.getMemberNames())
            objFileDamaged_ =
                objFileDamaged_ || (name != "_idx" && name != "_rotate" && name != "_scale" &&
                                    name != "_ptx" && name != "_pty");

    for (Json::ArrayIndex i = 0; i < idx.size(); ++i) {
        _getObjData record;
        record.idx = entryAsInt(entryAt(idx, i));
        record.rotate = entryAsInt(entryAt(rotate, i));
        record.scale = entryAsFloat(entryAt(scale, i));
        record.ptx = entryAsInt(entryAt(ptx, i));
        record.pty = entryAsInt(entryAt(pty, i));
        objDataList.push_back(record);
    }

    engine::log("Management::readObjData ------- E N D  ----------");
}

void Management::saveObjData() {
    engine::log("Management::saveObjData ------- S T A R T  ----------");

    // A member stays null while the list is empty, so an empty file is an object of five nulls.
    Json::Value idx, rotate, scale, ptx, pty;
    for (std::size_t i = 0; i < objDataList.size(); ++i) {
        const _getObjData& record = objDataList[i];
        auto at = static_cast<Json::ArrayIndex>(i);
        idx[at] = record.idx;
        rotate[at] = record.rotate;
        scale[at] = static_cast<double>(record.scale);
        ptx[at] = record.ptx;
        pty[at] = record.pty;
    }
    Json::Value root(Json::objectValue);
    root["_idx"] = idx;
    root["_rotate"] = rotate;
    root["_scale"] = scale;
    root["_ptx"] = ptx;
    root["_pty"] = pty;

    Json::StyledWriter writer;
    std::string text = writer.write(root);
    engine::log("write clean data : \n %s", text.c_str());

    std::string path = getFilePathObj();
    // What could not be read may still be mended by hand: it is kept under a name of its own,
    // never written over, and stays in place too until the new file replaces it whole, so that a
    // failed write or a crash in between leaves the ornaments read from it where they were.
    if (objFileDamaged_) {
        std::string error;
        std::string aside = engine::keepAside(path, "corrupt", &error);
        if (aside.empty() &&
            engine::readStoredFile(path, 0).state != engine::StoredFile::State::Missing) {
            engine::log("Management::saveObjData cannot move %s aside (%s)", path.c_str(),
                        error.c_str());
            engine::log("can not create file %s", path.c_str());
            return;
        }
        if (!aside.empty())
            engine::log("Management::saveObjData moved %s to %s", path.c_str(), aside.c_str());
        objFileDamaged_ = false;
    }

    // Written beside the file and renamed over it, so a crash or a full disk mid-write leaves the
    // previous ornaments in place instead of a truncated file.
    if (engine::FileUtils::getInstance()->writeStringToFileAtomically(text, path)) {
        engine::log("write file success: %s", path.c_str());
        engine::log("Management::saveObjData ------- E N D  ----------");
    } else {
        engine::log("can not create file %s", path.c_str());
    }
}

void Management::addObjData(_getObjData record) {
    engine::log("Management::addObjData");
    objDataList.push_back(record);
    saveObjData();
}

// ---- Host activity: the analytics event first, then the log line, then the call itself.

void Management::sendAnalysisEvent(int code) {
    callHost("trackEvent", "(I)V", code);
}

void Management::sendAnalysisEventAndroidStart() {
    callHost("trackView", "()V");
}

void Management::openCompanyFace() {
    sendAnalysisEvent(203);
    callHost("openfacebook", "()V");
}

void Management::openCompanyApp() {
    sendAnalysisEvent(202);
    engine::log("Management::openCompanyApp() android");
    callHost("openrecompanyapp", "()V");
}

void Management::openCompanyHome() {
    sendAnalysisEvent(200);
    engine::log("Management::openCompanyHome() android");
    callHost("openhome", "()V");
}

void Management::openmoreAppsAndroid() {
    callHost("openmoreApps", "()V");
}

void Management::crosspromotion(int n) {
    sendAnalysisEvent(20000 + n);
    callHost("crosspromotion", "(I)V", n);
}

void Management::openLexiboo() {
    sendAnalysisEvent(888);
    callHost("openlexiboo", "()V");
}

void Management::initKidoz() {
    callHost("addPanelToView", "()V");
}

void Management::showKidoz() {
    callHost("addPanelToView", "()V");
}

void Management::hideKidoz() {
    callHost("hidePanelToView", "()V");
}

void Management::showKidozBanner() {
    callHost("addFlexiPointToView", "()V");
}

void Management::openReview() {
    sendAnalysisEvent(201);
    engine::log("Management::openReview() android");
    callHost("openreview", "()V");
}

void Management::moreApps(int n) {
    sendAnalysisEvent(1000);
    callHost("moreapps", "(I)V", n);
}

void Management::openShop(int n) {
    callHost("openShop", "(I)V", n);
}

// ---- Loading popup

void Management::showLoadingPopup(const std::string& /*text*/) {
    engine::log("Management::showLoadingPopup()");
    if (loadingPopup) return;
    popup_loading* popup = popup_loading::create();
    if (!popup) return;
    popup->setIndex(1);
    popup->show();
    loadingPopup = popup;
}

void Management::deleteLoadingPopup() {
    engine::log("Management::deleteLoadingPopup()");
    if (!loadingPopup) return;
    popup_loading* popup = loadingPopup;
    loadingPopup = nullptr;
    popup->dismiss();
}

void Management::forgetLoadingPopup(popup_loading* popup) {
    if (instance_ && instance_->loadingPopup == popup) instance_->loadingPopup = nullptr;
}

// ---- Device settings file

namespace {

// A setting read as a bool: true, false, or a number (non-zero is true). Anything else, and a
// missing member, reads false; asBool would throw on a string, an array or an object.
bool settingAsBool(const Json::Value& root, const char* name) {
    if (!root.isObject()) return false;
    const Json::Value* member = root.find(name, name + std::char_traits<char>::length(name));
    if (!member) return false;
    if (member->isBool()) return member->asBool();
    if (member->isNumeric()) return member->asDouble() != 0.0;
    return false;
}

}  // namespace

std::string Management::getFilePathDevice() {
    return engine::FileUtils::getInstance()->getWritablePath() + "devicesetting.json";
}

void Management::initDeviceData() {
    isMute = false;
    isVibe = true;
    if (engine::FileUtils::getInstance()->isFileExist(getFilePathDevice())) {
        engine::log("Management::initDeviceData userData Exist");
        readDeviceData();
    } else {
        engine::log("Management::initDeviceData userData Not Exist");
        saveDeviceData();
    }
}

void Management::readDeviceData() {
    engine::log("Management::readDeviceData ------- S T A R T  ----------");

    // Read whole through the engine, which reports a failure instead of throwing (a stream
    // throws on some, such as a folder in the file's place).
    bool readable = false;
    const std::string text =
        engine::FileUtils::getInstance()->getStringFromFile(getFilePathDevice(), &readable);
    if (!readable) engine::log("getFilePathDevice json file open failed");

    Json::Value document;
    // Only an object can hold the two settings; any other document is as good as unreadable.
    if (!parseDocument(text, document) || !document.isObject()) {
        engine::log("getFilePathDevice json parse open failed");
        document = Json::Value();
    }

    isVibe = settingAsBool(document, "isVibe");
    isMute = settingAsBool(document, "isMute");
    engine::log("isMute [%d]", isMute ? 1 : 0);
    engine::log("isVibe [%d]", isVibe ? 1 : 0);

    engine::log("Management::readDeviceData ------- E N D  ----------");
}

void Management::saveDeviceData() {
    Json::Value root(Json::objectValue);
    root["isVibe"] = isVibe;
    root["isMute"] = isMute;

    Json::StyledWriter writer;
    std::string text = writer.write(root);
    engine::log("write clean data : \n %s", text.c_str());

    // Written beside the file and renamed over it: a failed write leaves the old settings whole.
    std::string path = getFilePathDevice();
    if (engine::FileUtils::getInstance()->writeStringToFileAtomically(text, path))
        engine::log("write file success: %s", path.c_str());
    else
        engine::log("can not create file %s", path.c_str());
}

void Management::setMute(bool mute) {
    isMute = mute;
}

bool Management::getMute() {
    return isMute;
}

void Management::setVibe(bool vibe) {
    isVibe = vibe;
}

bool Management::getVibe() {
    return isVibe;
}
