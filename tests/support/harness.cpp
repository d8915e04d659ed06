/*
 * Runs the game inside a test process and lets the test play the device: it steps the frames, sets
 * clock and seeds, sends touches and reads back what happened. The settings of that device live in
 * Impl, because the platform's own state is wiped with every simulated process and has to be
 * filled in again by startProcess. A test stores its values first, then starts either the game or
 * a bare scene, once per process. From then on frames run only through step, on which all the
 * waiting calls are built. Input is dispatched at once, between frames, and most queries read the
 * engine's singletons directly.
 */
#include "support/harness.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "core/GameApp.h"
#include "core/Management.h"
#include "engine/assets.h"
#include "engine/clip_node.h"
#include "engine/event_dispatcher.h"
#include "engine/file_utils.h"
#include "engine/log.h"
#include "engine/menu.h"
#include "engine/platform.h"
#include "engine/settings_store.h"
#include "engine/sprite.h"
#include "engine/texture_cache.h"
#include "engine/view.h"

namespace tuppel_test {

namespace {

// Serves both the C generator and the device seed, so a test that sets neither still draws the
// same numbers on every run.
constexpr unsigned kDefaultSeed = 1;

// The store saves on a thread of its own; what a test reads from disk is what every flush so far
// made of it, and a failed save's log lines come with the frame that flushed.
void settleWrites() {
    // Peeks instead of asking for the instance, so that waiting does not bring a settings store
    // into being.
    if (auto* store = engine::SettingsStore::peekInstance()) store->waitForPendingWrites();
}

// The name a scene goes by in scene events: its layer's class, or the scene's own without one.
std::string sceneName(const engine::Scene* scene) {
    // No scene gives an empty name, so callers can compare names before the launch without a check
    // of their own.
    if (!scene) return "";
    const auto& children = scene->getChildren();
    return children.empty() ? scene->getClassName() : children.front()->getClassName();
}

// Visits a node before its children and accepts null, which lets callers pass a scene that may not
// be there.
void visitTree(engine::Node* node, const std::function<void(engine::Node*)>& visit) {
    if (!node) return;
    visit(node);
    // A copy: a visitor may not change the tree, but a copy keeps a mistake from crashing here.
    std::vector<engine::Node*> children = node->getChildren();
    for (engine::Node* child : children) visitTree(child, visit);
}

// Where a node is seen on screen, in world coordinates. A clip's stage hangs down from its
// position, every other node covers its content rectangle.
engine::Rect worldBox(const engine::Node* node) {
    const engine::Size& size = node->getContentSize();
    engine::Rect local(0, 0, size.width, size.height);
    // With a size of 100 by 50, a clip covers (0, -50) to (100, 0) in its own space, where another
    // node covers (0, 0) to (100, 50).
    if (dynamic_cast<const engine::ClipNode*>(node))
        local = engine::Rect(0, -size.height, size.width, size.height);
    // The transform takes in every ancestor, so scaled or moved parents are allowed for.
    return engine::applyToRect(local, node->getNodeToWorldTransform());
}

}  // namespace

// Holds what must outlive a simulated process. A teardown clears only the app and the scene
// observer; the rest stays and is applied to the next process.
struct GameHarness::Impl {
    engine::RecordingHost host;
    GameApp* app = nullptr;
    float frameWidth = 1024, frameHeight = 768;
    int language = engine::platform::kEnglish;
    // A fixed date keeps runs alike, and being local time it is ten in the morning whatever the
    // machine's time zone.
    std::time_t now = engine::platform::makeLocalTime(2026, 6, 15, 10, 0, 0);
    unsigned randSeed = kDefaultSeed;
    unsigned deviceSeed = kDefaultSeed;
    int logSink = 0;
    // 0 means that none is registered.
    int sceneObserver = 0;
    // Set by whichever of launch and runScene comes first, and cleared for each new process.
    bool started = false;
};

GameHarness::GameHarness() : impl_(new Impl) {
    setUp();
}

GameHarness::~GameHarness() {
    // The game is torn down while the log sink is still attached, because the sink writes into
    // this object. It has to be removed before the object goes.
    tearDown();
    engine::removeLogSink(impl_->logSink);
    engine::setLogToStderr(true);
    // Without a folder of its own the harness works in /tmp itself, which must not be deleted.
    if (ownsDir_ && !dataDir_.empty()) {
        // With an error code a failed removal is not thrown out of the destructor.
        std::error_code ec;
        std::filesystem::remove_all(dataDir_, ec);
    }
    delete impl_;
}

void GameHarness::setUp() {
    engine::setLogToStderr(false);
    // The sink captures this object, so it goes in once here and stays through relaunches.
    impl_->logSink = engine::addLogSink([this](const std::string& line) { log_.push_back(line); });
    // Whatever an earlier test left behind belongs to another process as far as this one knows.
    tearDown();

    // A writable array, because mkdtemp replaces the X's in place and returns a pointer to this
    // same buffer.
    char pattern[] = "/tmp/tuppel-test-XXXXXX";
    const char* dir = ::mkdtemp(pattern);
    if (!dir) {
        // Marks the test as failed but lets it carry on in /tmp, since a constructor's caller
        // could not be stopped from here.
        ADD_FAILURE() << "cannot make a temporary folder: " << std::strerror(errno);
        dir = "/tmp";
        ownsDir_ = false;
    }
    // The closing slash matters: file names are simply appended to this.
    dataDir_ = std::string(dir) + "/";
    startProcess();
}

// A new process: the seams as the test set them, the host, and the director's observers.
void GameHarness::startProcess() {
    engine::FileUtils::getInstance()->setWritablePath(dataDir_);
    namespace platform = engine::platform;
    // The reset comes first, or it would wipe the values put back by the lines after it.
    platform::reset();
    platform::setNow(impl_->now);
    platform::setCurrentLanguage(impl_->language);
    platform::seedCRand(impl_->randSeed);
    platform::setDeviceSeed(impl_->deviceSeed);
    engine::HostBridge::getInstance()->setHost(&impl_->host);
    // Registered before anything runs, so even the first scene's entry is recorded, as for example
    // "enter:map_page".
    impl_->sceneObserver = engine::Director::getInstance()->addSceneObserver(
        [this](engine::SceneEvent e, engine::Scene* s) {
            sceneEvents_.push_back((e == engine::SceneEvent::Enter ? "enter:" : "exit:") +
                                   sceneName(s));
        });
    frame_ = 0;
    impl_->started = false;
}

// Runs from setup, from a relaunch and from the destructor, so it must work with nothing started
// as well. The director goes before the store, the audio and the host bridge, so code that runs
// while scenes are destroyed still finds those.
void GameHarness::tearDown() {
    if (auto* director = engine::Director::peekInstance()) {
        // The scenes torn down with the director are no scene change the game made.
        if (impl_->sceneObserver) director->removeObserver(impl_->sceneObserver);
    }
    impl_->sceneObserver = 0;
    delete impl_->app;
    impl_->app = nullptr;
    Management::releaseManagement();
    engine::Director::destroyInstance();
    engine::SettingsStore::destroyInstance();
    engine::AudioEngine::destroyInstance();
    engine::HostBridge::destroyInstance();
    engine::ClipNode::clearRegisteredClips();
    // A root folder set by a test lasts for one process only; unlike the clock and the seeds it is
    // not put back by a relaunch.
    engine::Assets::instance().reset();
    engine::platform::reset();
}

// ---- Before launch

void GameHarness::setFrameSize(float width, float height) {
    // Remembered for the view that is still to be made, and passed on at once if there already is
    // one.
    impl_->frameWidth = width;
    impl_->frameHeight = height;
    if (auto* director = engine::Director::peekInstance())
        if (engine::View* view = director->getOpenGLView()) view->setFrameSize(width, height);
}

void GameHarness::setLanguage(int code) {
    // Kept as well as applied, so a relaunch comes up in the same language.
    impl_->language = code;
    engine::platform::setCurrentLanguage(code);
}

void GameHarness::setNow(int year, int month, int day, int hour, int minute, int second) {
    impl_->now = engine::platform::makeLocalTime(year, month, day, hour, minute, second);
    engine::platform::setNow(impl_->now);
}

void GameHarness::setRandSeed(unsigned seed) {
    impl_->randSeed = seed;
    engine::platform::seedCRand(seed);
}

void GameHarness::scriptRand(const std::vector<int>& values) {
    // Scripted values are not kept in Impl, so a test that relaunches has to script them again.
    engine::platform::scriptCRand(values);
}

void GameHarness::setDeviceSeed(unsigned seed) {
    impl_->deviceSeed = seed;
    engine::platform::setDeviceSeed(seed);
}

void GameHarness::removeHostMethod(const std::string& method) {
    // The host lives in Impl, so the method stays missing after a relaunch too.
    impl_->host.removeMethod(method);
}

void GameHarness::setHostMethodsOnly(const std::vector<std::string>& methods) {
    impl_->host.setOnly(methods);
}

void GameHarness::storeInt(const std::string& key, int value) {
    auto* store = engine::SettingsStore::getInstance();
    store->setIntegerForKey(key.c_str(), value);
    // Flushed and waited for, so the value is on disk when this returns and a game launched next,
    // or a relaunch, finds it. The other store calls do the same.
    store->flush();
    settleWrites();
}

void GameHarness::storeBool(const std::string& key, bool value) {
    auto* store = engine::SettingsStore::getInstance();
    store->setBoolForKey(key.c_str(), value);
    store->flush();
    settleWrites();
}

void GameHarness::storeFloat(const std::string& key, float value) {
    auto* store = engine::SettingsStore::getInstance();
    store->setFloatForKey(key.c_str(), value);
    store->flush();
    settleWrites();
}

void GameHarness::storeString(const std::string& key, const std::string& value) {
    auto* store = engine::SettingsStore::getInstance();
    store->setStringForKey(key.c_str(), value);
    store->flush();
    settleWrites();
}

// ---- Lifecycle

void GameHarness::ensureView() {
    auto* director = engine::Director::getInstance();
    // Keeps an existing view, so a second call changes nothing.
    if (director->getOpenGLView()) return;
    director->setOpenGLView(engine::View::createWithRect(
        "Tuppel's Barn", engine::Rect(0, 0, impl_->frameWidth, impl_->frameHeight)));
}

void GameHarness::launch() {
    // A second start is reported as a failure and skipped, leaving the running game as it is.
    if (impl_->started) {
        ADD_FAILURE() << "launch() after the game or a scene already started; use relaunch()";
        return;
    }
    impl_->started = true;
    // The host's view comes first, so the game only sets its design resolution on it.
    ensureView();
    impl_->app = new GameApp();
    impl_->app->initGLContextAttrs();
    impl_->app->applicationDidFinishLaunching();
    // One frame, so that the scene chosen at launch is running when the test goes on.
    frames(1);
}

void GameHarness::relaunch() {
    // The clock of the new process goes on from where this one stands (or from a date the test
    // set since), as it would on a device.
    impl_->now = engine::platform::now();
    // The clock is read before this because the teardown resets it. Clearing the records
    // afterwards also drops the lines logged by the teardown. The data folder is left alone, so
    // saved settings carry over.
    tearDown();
    clearRecords();
    startProcess();
    launch();
}

void GameHarness::runScene(engine::Scene* scene) {
    if (impl_->started) {
        ADD_FAILURE() << "runScene() after the game or a scene already started";
        return;
    }
    impl_->started = true;
    ensureView();
    engine::View* view = engine::Director::getInstance()->getOpenGLView();
    // No GameApp runs here, so the design resolution the game would set is set by hand. The app
    // pointer stays null, which the background calls rely on.
    view->setDesignResolutionSize(1024, 768, engine::ResolutionPolicy::FIXED_HEIGHT);
    engine::Director::getInstance()->runWithScene(scene);
    frames(1);
}

void GameHarness::step() {
    // The frame runs before the clock moves, so the game sees the time at the frame's start.
    engine::Director::getInstance()->mainLoop(static_cast<float>(kFrame));
    // Time passes on the device whether or not the game's loop runs.
    engine::platform::advanceClock(kFrame);
    // Waiting here makes a save flushed in this frame, and any line about its failure, visible
    // before the next one.
    settleWrites();
    ++frame_;
}

void GameHarness::frames(int n) {
    for (int i = 0; i < n; ++i) step();
}

void GameHarness::advance(double seconds) {
    // Written as a negated comparison so that NaN is turned away along with zero and negative
    // times.
    if (!(seconds > 0)) return;
    // Rounds to the nearest frame; truncating could lose one when the quotient lands just below a
    // whole number. Less than half a frame steps nothing.
    frames(static_cast<int>(std::lround(seconds / kFrame)));
}

bool GameHarness::runUntil(const std::function<bool()>& pred, double timeoutSeconds) {
    long limit = timeoutSeconds > 0 ? std::lround(timeoutSeconds / kFrame) : 0;
    for (long i = 0; i < limit; ++i) {
        if (pred()) return true;
        step();
    }
    // The condition is tested before each step and once more after the last, so one that comes
    // true on the final frame still counts. With a timeout of zero it is tested once and nothing
    // is stepped.
    return pred();
}

void GameHarness::toBackground() {
    // There is an app only after launch; a bare scene has its animation stopped directly.
    if (impl_->app) {
        impl_->app->enterBackground();
    } else {
        engine::Director::getInstance()->stopAnimation();
        settleWrites();
    }
}

void GameHarness::toForeground() {
    if (impl_->app) {
        impl_->app->applicationWillEnterForeground();
    } else {
        engine::Director::getInstance()->startAnimation();
    }
}

// ---- Input

namespace {

void dispatch(engine::TouchPhase phase, const std::vector<engine::TouchPoint>& points) {
    // Handlers run within this call, so their effects can be checked without stepping a frame.
    engine::Director::getInstance()->getEventDispatcher()->dispatchTouches(phase, points);
}

}  // namespace

void GameHarness::tap(float x, float y, int id) {
    touchDown(id, x, y);
    // The frame between press and release lets the game draw and update with the finger down. None
    // follows the release, so anything that takes time has to be waited for by the test.
    frames(1);
    touchUp(id, x, y);
}

void GameHarness::touchDown(int id, float x, float y) {
    dispatch(engine::TouchPhase::Began, {{id, {x, y}}});
}

void GameHarness::touchMove(int id, float x, float y) {
    dispatch(engine::TouchPhase::Moved, {{id, {x, y}}});
}

void GameHarness::touchUp(int id, float x, float y) {
    dispatch(engine::TouchPhase::Ended, {{id, {x, y}}});
}

void GameHarness::touchCancel(int id) {
    // A cancelled touch ends where it stood; the dispatcher keeps that location.
    dispatch(engine::TouchPhase::Cancelled, {{id, {}}});
}

void GameHarness::multiDown(const std::vector<std::pair<int, engine::Vec2>>& touches) {
    std::vector<engine::TouchPoint> points;
    // All fingers go out as one event in the caller's order, which matters to code that looks at
    // the first touch only.
    for (const auto& t : touches) points.push_back({t.first, t.second});
    dispatch(engine::TouchPhase::Began, points);
}

void GameHarness::drag(float x1, float y1, float x2, float y2, int moves, int id) {
    touchDown(id, x1, y1);
    for (int i = 1; i <= moves; ++i) {
        frames(1);
        // From x 0 to 100 in four moves this gives 25, 50, 75 and 100, so the last move lands on
        // the end point. With no moves the loop and its division are skipped, and the finger is
        // lifted at the end point after one frame.
        float f = static_cast<float>(i) / static_cast<float>(moves);
        touchMove(id, x1 + (x2 - x1) * f, y1 + (y2 - y1) * f);
    }
    frames(1);
    touchUp(id, x2, y2);
}

void GameHarness::releaseKey(int code) {
    engine::Director::getInstance()->getEventDispatcher()->dispatchKey(code, true);
}

void GameHarness::tapNode(const engine::Node* node) {
    if (!node) {
        ADD_FAILURE() << "tapNode(nullptr)";
        return;
    }
    // The centre is taken in world coordinates with the clip's hanging stage allowed for, so the
    // tap lands on what is seen.
    engine::Rect box = worldBox(node);
    tap(box.getMidX(), box.getMidY());
}

engine::Rect GameHarness::boxOf(const engine::Node* node) {
    return worldBox(node);
}

// ---- Queries

engine::Scene* GameHarness::scene() const {
    // Peeking keeps a mere question from creating a director.
    auto* director = engine::Director::peekInstance();
    return director ? director->getRunningScene() : nullptr;
}

std::string GameHarness::sceneClass() const {
    return sceneName(scene());
}

std::vector<engine::Node*> GameHarness::findByClass(const std::string& name) const {
    std::vector<engine::Node*> found;
    walk([&](engine::Node* n) {
        if (n->getClassName() == name) found.push_back(n);
    });
    return found;
}

std::vector<engine::Node*> GameHarness::findByPicture(const std::string& path) const {
    std::vector<engine::Node*> found;
    walk([&](engine::Node* n) {
        if (auto* item = dynamic_cast<engine::MenuItemImage*>(n)) {
            if (item->getNormalPath() == path) found.push_back(n);
        } else if (auto* sprite = dynamic_cast<engine::Sprite*>(n)) {
            // A menu item's own pictures stand for the item, which is what a test taps.
            if (dynamic_cast<engine::MenuItemImage*>(sprite->getParent())) return;
            if (sprite->getPicturePath() == path) found.push_back(n);
        }
    });
    return found;
}

void GameHarness::walk(const std::function<void(engine::Node*)>& visit) const {
    auto* director = engine::Director::peekInstance();
    if (!director) return;
    // The running scene comes first, then the one going out, which is there only during a
    // transition. Searches can therefore return nodes from both, those of the running scene in
    // front.
    visitTree(director->getRunningScene(), visit);
    visitTree(director->getTransitionOutScene(), visit);
}

const std::vector<engine::AudioCall>& GameHarness::audio() const {
    // This is the live list and not a copy: it grows as the game plays, and clearing the records
    // or relaunching ends what a kept reference showed.
    return engine::AudioEngine::getInstance()->calls();
}

std::vector<std::string> GameHarness::effectsPlayed(std::size_t from) const {
    std::vector<std::string> paths;
    const auto& calls = audio();
    // The start counts calls of every kind, not effects: take audio().size() before an action and
    // pass it here to get only the effects that came after.
    for (std::size_t i = from; i < calls.size(); ++i)
        if (calls[i].op == "playEffect") paths.push_back(calls[i].path);
    return paths;
}

std::string GameHarness::musicPath() const {
    return engine::AudioEngine::getInstance()->getMusicPath();
}

bool GameHarness::musicPlaying() const {
    return engine::AudioEngine::getInstance()->isBackgroundMusicPlaying();
}

float GameHarness::musicVolume() const {
    return engine::AudioEngine::getInstance()->getBackgroundMusicVolume();
}

const std::vector<engine::HostCall>& GameHarness::hostCalls() const {
    return engine::HostBridge::getInstance()->calls();
}

std::vector<std::string> GameHarness::hostCallTexts(bool all) const {
    std::vector<std::string> texts;
    for (const engine::HostCall& call : hostCalls()) {
        // Calls for which the host had no method are left out unless all are asked for.
        if (!all && !call.found) continue;
        // A call without an argument reads "name()", one with 3 reads "name(3)".
        texts.push_back(call.method + "(" + (call.arg ? std::to_string(*call.arg) : "") + ")");
    }
    return texts;
}

int GameHarness::hostLookups() const {
    return impl_->host.lookups();
}

bool GameHarness::logged(const std::string& line) const {
    return logIndex(line) >= 0;
}

int GameHarness::logIndex(const std::string& line, int from) const {
    // Compares whole lines, and a negative start counts as 0. To find the next match, pass the
    // last index plus one.
    for (std::size_t i = from < 0 ? 0 : static_cast<std::size_t>(from); i < log_.size(); ++i)
        if (log_[i] == line) return static_cast<int>(i);
    return -1;
}

void GameHarness::clearRecords() {
    // Only the records go; the running scene, the stored settings and the frame count stay.
    log_.clear();
    sceneEvents_.clear();
    engine::AudioEngine::getInstance()->clearCalls();
    engine::HostBridge::getInstance()->clearCalls();
}

int GameHarness::storedInt(const std::string& key) const {
    // The live value, flushed or not; flushed() tells what has been saved.
    return engine::SettingsStore::getInstance()->getIntegerForKey(key.c_str());
}

bool GameHarness::storedBool(const std::string& key) const {
    return engine::SettingsStore::getInstance()->getBoolForKey(key.c_str());
}

Json::Value GameHarness::flushed() const {
    return engine::SettingsStore::getInstance()->flushedValues();
}

bool GameHarness::isFlushed(const std::string& key) const {
    // Tells a key that was never saved from one saved as 0.
    return flushed().isMember(key);
}

bool GameHarness::fileExists(const std::string& name) const {
    // Saves run on another thread, so without the wait a file just flushed might not be there yet.
    settleWrites();
    struct stat st;
    return ::stat((dataDir_ + name).c_str(), &st) == 0;
}

std::string GameHarness::readFile(const std::string& name) const {
    settleWrites();
    std::ifstream in(dataDir_ + name, std::ios::binary);
    std::ostringstream text;
    // A file that cannot be opened gives an empty text, the same as an empty file.
    text << in.rdbuf();
    return text.str();
}

void GameHarness::writeFile(const std::string& name, const std::string& content) const {
    std::ofstream out(dataDir_ + name, std::ios::binary | std::ios::trunc);
    out << content;
    // Output is buffered, so a failed write may show only at the flush; a file that could not be
    // opened is caught here as well.
    if (!out.flush()) ADD_FAILURE() << "cannot write " << dataDir_ + name;
}

std::vector<std::string> GameHarness::textures() const {
    return engine::Director::getInstance()->getTextureCache()->getCachedPaths();
}

bool GameHarness::hasTexture(const std::string& path) const {
    return engine::Director::getInstance()->getTextureCache()->hasTexture(path);
}

bool GameHarness::loopRunning() const {
    return engine::Director::getInstance()->isAnimating();
}

bool GameHarness::ended() const {
    return engine::Director::getInstance()->isEnded();
}

}  // namespace tuppel_test
