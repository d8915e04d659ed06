#include "session.h"

#include <cmath>
#include <csignal>
#include <ctime>
#include <optional>

#include "app/GameApp.h"
#include "core/Management.h"
#include "engine/assets.h"
#include "engine/audio.h"
#include "engine/director.h"
#include "engine/event_dispatcher.h"
#include "engine/file_utils.h"
#include "engine/host_bridge.h"
#include "engine/log.h"
#include "engine/platform.h"
#include "engine/scene.h"
#include "engine/settings_store.h"
#include "engine/view.h"
#include "tree_dump.h"

namespace headless {

namespace {

volatile std::sig_atomic_t gStopRequested = 0;

// The name a scene goes by in the trace: its layer's class, or the scene's own without one.
std::string sceneName(const engine::Scene* scene) {
    const auto& children = scene->getChildren();
    return children.empty() ? scene->getClassName() : children.front()->getClassName();
}

Json::Value record(const char* type) {
    Json::Value r(Json::objectValue);
    r["type"] = type;
    return r;
}

Json::Value volume(float v) {
    return std::isfinite(v) ? Json::Value(v) : Json::Value();
}

void traceAudio(TraceWriter& trace, const engine::AudioCall& call) {
    static const std::pair<const char*, const char*> kMusic[] = {{"playMusic", "play"},
                                                                 {"stopMusic", "stop"},
                                                                 {"pauseMusic", "pause"},
                                                                 {"resumeMusic", "resume"},
                                                                 {"musicVolume", "volume"}};
    static const std::pair<const char*, const char*> kEffect[] = {
        {"playEffect", "play"},
        {"stopEffect", "stop"},
        {"stopAllEffects", "stopAll"},
        {"pauseAllEffects", "pauseAll"},
        {"resumeAllEffects", "resumeAll"}};
    for (const auto& [op, name] : kMusic) {
        if (call.op != op) continue;
        Json::Value r = record("music");
        r["op"] = name;
        r["path"] = call.path;
        r["loop"] = call.loop;
        r["volume"] = volume(call.volume);
        trace.write(r);
        return;
    }
    for (const auto& [op, name] : kEffect) {
        if (call.op != op) continue;
        Json::Value r = record("effect");
        r["op"] = name;
        r["path"] = call.path;
        r["id"] = call.id;
        trace.write(r);
        return;
    }
}

class Session {
public:
    Session(const Options& options, TraceWriter& trace) : options_(options), trace_(trace) {}

    int run(const std::string& dataDir, const std::vector<HostEvent>& events);

private:
    void pinSeams();
    void observe();
    void unobserve();
    void seedStore();
    void launch();
    // Carries out one event; false when the run is over.
    bool perform(const HostEvent& e);
    // The director's end is the one way the game stops itself; the trace says so with an "end"
    // record. A quit or the time limit only stops the host, and the trace just stops there.
    void traceEnd();
    void tearDown();

    const Options& options_;
    TraceWriter& trace_;
    engine::RecordingHost host_;
    GameApp* app_ = nullptr;
    bool ended_ = false;
    int logSink_ = 0, storeObserver_ = 0, writeObserver_ = 0, audioObserver_ = 0, hostObserver_ = 0;
    int sceneObserver_ = 0, loopObserver_ = 0, endObserver_ = 0;
};

void Session::pinSeams() {
    namespace platform = engine::platform;
    platform::setNow(options_.now ? *options_.now : std::time(nullptr));
    platform::setCurrentLanguage(options_.language);
    if (options_.randSeed) platform::seedCRand(*options_.randSeed);
    if (options_.deviceSeed) platform::setDeviceSeed(*options_.deviceSeed);
    if (!options_.assets.empty()) engine::Assets::instance().setRoot(options_.assets);
    // No renderer here, but the same pictures as the window's are refused, so both tell alike.
    engine::Assets::instance().setLargestPicture(engine::kLargestPictureSide,
                                                 engine::kLargestPictureSide);
}

void Session::observe() {
    // The trace is the log's only reader here.
    engine::setLogToStderr(false);
    logSink_ = engine::addLogSink([this](const std::string& line) {
        Json::Value r = record("log");
        r["text"] = line;
        // What the store logs about a flush's result goes with that flush, however late the
        // disk answered.
        auto* store = engine::SettingsStore::peekInstance();
        if (store && store->reportingFlush())
            trace_.writeAfter(store->reportingFlush(), r);
        else
            trace_.write(r);
    });
    auto* store = engine::SettingsStore::getInstance();
    storeObserver_ =
        store->addObserver([this, store](const std::string& key, const Json::Value* value) {
            Json::Value r = record("store");
            if (value) {
                r["op"] = "set";
                r["key"] = key;
                r["value"] = *value;
            } else if (key.empty()) {
                // Held until the writer thread says whether it reached the disk.
                r["op"] = "flush";
                trace_.hold(store->flushCount(), r);
                return;
            } else {
                r["op"] = "delete";
                r["key"] = key;
            }
            trace_.write(r);
        });
    writeObserver_ = store->addWriteObserver(
        [this](unsigned long flush, bool written) { trace_.release(flush, "written", written); });
    audioObserver_ = engine::AudioEngine::getInstance()->addObserver(
        [this](const engine::AudioCall& call) { traceAudio(trace_, call); });
    // Every method exists on this host unless the command line takes it away; the trace already
    // shows each call, found or not, so no log line too.
    host_.setLogCalls(false);
    if (options_.noHostMethodsAtAll) host_.setOnly({});
    for (const std::string& method : options_.noHostMethods) host_.removeMethod(method);
    engine::HostBridge::getInstance()->setHost(&host_);
    hostObserver_ =
        engine::HostBridge::getInstance()->addObserver([this](const engine::HostCall& c) {
            Json::Value r = record("host");
            r["method"] = c.method;
            r["signature"] = c.signature;
            r["arg"] = c.arg ? Json::Value(*c.arg) : Json::Value();
            r["found"] = c.found;
            trace_.write(r);
        });
    auto* director = engine::Director::getInstance();
    sceneObserver_ = director->addSceneObserver([this](engine::SceneEvent e, engine::Scene* s) {
        Json::Value r = record("scene");
        r["event"] = e == engine::SceneEvent::Enter ? "enter" : "exit";
        r["name"] = sceneName(s);
        trace_.write(r);
    });
    loopObserver_ = director->addLoopObserver([this](bool running) {
        Json::Value r = record("loop");
        r["op"] = running ? "start" : "stop";
        trace_.write(r);
    });
    endObserver_ = director->addEndObserver([this] { ended_ = true; });
}

void Session::unobserve() {
    engine::removeLogSink(logSink_);
    if (auto* director = engine::Director::peekInstance()) {
        for (int id : {sceneObserver_, loopObserver_, endObserver_}) director->removeObserver(id);
    }
    engine::SettingsStore::getInstance()->removeObserver(storeObserver_);
    engine::SettingsStore::getInstance()->removeObserver(writeObserver_);
    engine::AudioEngine::getInstance()->removeObserver(audioObserver_);
    engine::HostBridge::getInstance()->removeObserver(hostObserver_);
}

void Session::seedStore() {
    if (options_.store.empty()) return;
    auto* store = engine::SettingsStore::getInstance();
    // By the parsed type, not by value: isInt() is also true of a whole real such as 1.0, which
    // must stay a float.
    for (const auto& [key, value] : options_.store) {
        switch (value.type()) {
            case Json::booleanValue:
                store->setBoolForKey(key.c_str(), value.asBool());
                break;
            case Json::intValue:
                store->setIntegerForKey(key.c_str(), value.asInt());
                break;
            case Json::realValue:
                store->setFloatForKey(key.c_str(), static_cast<float>(value.asDouble()));
                break;
            default:
                store->setStringForKey(key.c_str(), value.asString());
                break;
        }
    }
    store->flush();
}

void Session::launch() {
    // The host's view first: the game then only sets its design resolution on it.
    auto* director = engine::Director::getInstance();
    director->setOpenGLView(engine::View::createWithRect(
        "Tuppel's Barn", engine::Rect(0, 0, static_cast<float>(options_.frameWidth),
                                      static_cast<float>(options_.frameHeight))));
    app_ = new GameApp();
    app_->initGLContextAttrs();
    app_->applicationDidFinishLaunching();
}

bool Session::perform(const HostEvent& e) {
    auto* director = engine::Director::getInstance();
    switch (e.kind) {
        case HostEvent::Kind::Touch:
            director->getEventDispatcher()->dispatchTouches(e.phase, e.points);
            break;
        case HostEvent::Kind::Key:
            director->getEventDispatcher()->dispatchKey(e.key, true);
            break;
        case HostEvent::Kind::Background:
            app_->enterBackground();
            break;
        case HostEvent::Kind::Foreground:
            app_->applicationWillEnterForeground();
            break;
        case HostEvent::Kind::Dump: {
            Json::Value r = record("dump");
            r["tree"] = dumpTree(director->getRunningScene());
            trace_.write(r);
            break;
        }
        case HostEvent::Kind::Screenshot:  // refused when the script is read: there is no window
        case HostEvent::Kind::Window:
        case HostEvent::Kind::Quit:
            return false;
    }
    if (ended_) {
        traceEnd();
        return false;
    }
    return true;
}

void Session::traceEnd() {
    trace_.write(record("end"));
}

void Session::tearDown() {
    // Every flush of the run reaches the disk, and the trace, before the run is over.
    engine::SettingsStore::getInstance()->waitForPendingWrites();
    // What the teardown logs is no part of the run.
    unobserve();
    delete app_;
    app_ = nullptr;
    Management::releaseManagement();
    engine::Director::destroyInstance();
    engine::SettingsStore::destroyInstance();
    engine::AudioEngine::destroyInstance();
    engine::HostBridge::destroyInstance();
}

int Session::run(const std::string& dataDir, const std::vector<HostEvent>& events) {
    engine::FileUtils::getInstance()->setWritablePath(dataDir);
    // Observed first, so what the asset folder's manifest logs reaches the trace.
    observe();
    pinSeams();
    seedStore();
    launch();

    const long last = std::lround(options_.seconds * 60.0);
    std::size_t next = 0;
    bool running = true;
    if (ended_) {
        traceEnd();
        running = false;
    }
    for (long f = 0; running; ++f) {
        trace_.setFrame(f);
        // Input queued for this frame reaches the game before the frame runs.
        while (running && next < events.size() && events[next].frame == f)
            running = perform(events[next++]);
        if (!running) break;
        if (f >= last) break;
        engine::Director::getInstance()->mainLoop(static_cast<float>(kFrameSeconds));
        engine::platform::advanceClock(kFrameSeconds);
        engine::SettingsStore::getInstance()->reportWrites();
        if (trace_.failed() || gStopRequested) break;  // nobody reads the rest, or asked to stop
        if (ended_) {
            traceEnd();
            break;
        }
    }
    tearDown();
    return 0;
}

}  // namespace

void requestStop() {
    gStopRequested = 1;
}

int runSession(const Options& options, const std::string& dataDir,
               const std::vector<HostEvent>& events, TraceWriter& trace) {
    Session session(options, trace);
    return session.run(dataDir, events);
}

}  // namespace headless
