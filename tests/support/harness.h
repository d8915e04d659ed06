// GameHarness: boots the real game headless for a test. Each harness gets a fresh writable
// folder, a fixed local date, device language and seeds, frames of exactly 1/60 s, injected
// touches and keys, and recorders for sound, host calls, the log, the store and scene changes.
#pragma once

#include <json/json.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/audio.h"
#include "engine/director.h"
#include "engine/host_bridge.h"
#include "engine/node.h"
#include "engine/scene.h"

namespace tuppel_test {

constexpr double kFrame = 1.0 / 60.0;

class GameHarness {
public:
    GameHarness();
    // Tears the whole process state down (director, store, audio, host, game singletons) and
    // removes the folder.
    ~GameHarness();
    GameHarness(const GameHarness&) = delete;
    GameHarness& operator=(const GameHarness&) = delete;

    // ---- Before launch
    void setFrameSize(float width, float height);  // default 1024 x 768
    // Device language code (engine::platform::LanguageCode); default English.
    void setLanguage(int code);
    // Local date and time at launch; default 2026-06-15 10:00:00.
    void setNow(int year, int month, int day, int hour = 10, int minute = 0, int second = 0);
    // srand for the game's rand(); default 1, the C library's own start.
    void setRandSeed(unsigned seed);
    // Values the game's rand() returns first, in order.
    void scriptRand(const std::vector<int>& values);
    // Seed of the sequence the random device answers with; default 1.
    void setDeviceSeed(unsigned seed);
    // Host methods: all exist by default.
    void removeHostMethod(const std::string& method);
    void setHostMethodsOnly(const std::vector<std::string>& methods);
    // Keys written and flushed before launch.
    void storeInt(const std::string& key, int value);
    void storeBool(const std::string& key, bool value);
    void storeFloat(const std::string& key, float value);
    void storeString(const std::string& key, const std::string& value);
    const std::string& dataDir() const { return dataDir_; }

    // ---- Lifecycle
    // Creates the game's application object and runs its launch, then one frame.
    void launch();
    // A new process in the same folder: everything torn down, then launch() again. The records
    // (log, sounds, host calls, scene events) start empty and the frame count from 0; date,
    // language, seeds and host methods stay as the test set them, and the clock goes on from
    // where it stood (or from a date set since). Clips and picture sizes registered by the test
    // are dropped with the rest: register them again before the relaunch.
    void relaunch();
    // Starts the engine with a scene of the test's own instead of the game.
    void runScene(engine::Scene* scene);
    void frames(int n);
    // Whole frames of 1/60 s (rounded to the nearest frame).
    void advance(double seconds);
    // Steps frames until pred() is true; false when timeout seconds passed first.
    bool runUntil(const std::function<bool()>& pred, double timeoutSeconds);
    void toBackground();
    void toForeground();
    // Frames stepped since launch (counted also while the main loop is stopped).
    long frame() const { return frame_; }
    double seconds() const { return frame_ * kFrame; }

    // ---- Input, in design points with the origin at the bottom-left
    // Down now, up after one frame.
    void tap(float x, float y, int id = 0);
    void touchDown(int id, float x, float y);
    void touchMove(int id, float x, float y);
    void touchUp(int id, float x, float y);
    void touchCancel(int id);
    // One began, moved or ended event carrying several touches, in the order given.
    void multiDown(const std::vector<std::pair<int, engine::Vec2>>& touches);
    void multiMove(const std::vector<std::pair<int, engine::Vec2>>& touches);
    void multiUp(const std::vector<std::pair<int, engine::Vec2>>& touches);
    // Down, `moves` moves one per frame along the line, up.
    void drag(float x1, float y1, float x2, float y2, int moves, int id = 0);
    void releaseKey(int code);
    void pressBack() { releaseKey(6); }
    // Taps the centre of a node's box in world coordinates.
    void tapNode(const engine::Node* node);
    // Where a node is seen, in world coordinates (a clip's stage hangs down from its position).
    static engine::Rect boxOf(const engine::Node* node);

    // ---- What a player and the host see
    engine::Scene* scene() const;
    // The class of the running scene's layer (its first child), e.g. "logo", "LoadingScene".
    std::string sceneClass() const;
    // Every scene enter and exit so far, as "enter:logo", "exit:logo", ...
    const std::vector<std::string>& sceneEvents() const { return sceneEvents_; }
    template <class T>
    T* find() const {
        T* found = nullptr;
        walk([&](engine::Node* n) {
            if (!found) found = dynamic_cast<T*>(n);
        });
        return found;
    }
    template <class T>
    std::vector<T*> findAll() const {
        std::vector<T*> all;
        walk([&](engine::Node* n) {
            if (auto* t = dynamic_cast<T*>(n)) all.push_back(t);
        });
        return all;
    }
    // Nodes whose class name (engine::Node::getClassName) is `name`.
    std::vector<engine::Node*> findByClass(const std::string& name) const;
    // Sprites and menu items showing this picture.
    std::vector<engine::Node*> findByPicture(const std::string& path) const;
    // Visits every node of the running scene (and of the outgoing one during a fade).
    void walk(const std::function<void(engine::Node*)>& visit) const;

    const std::vector<engine::AudioCall>& audio() const;
    // Paths of effects played, in order (optionally only since index `from` of audio()).
    std::vector<std::string> effectsPlayed(std::size_t from = 0) const;
    std::string musicPath() const;
    bool musicPlaying() const;
    float musicVolume() const;

    const std::vector<engine::HostCall>& hostCalls() const;
    // "trackEvent(100)", "trackView()", ... in order; only found calls unless all is set.
    std::vector<std::string> hostCallTexts(bool all = false) const;
    // How often the game asked the host whether a method exists (it asks on every call).
    int hostLookups() const;

    const std::vector<std::string>& logLines() const { return log_; }
    bool logged(const std::string& line) const;
    // Index of the first line equal to `line` at or after `from`, or -1.
    int logIndex(const std::string& line, int from = 0) const;
    void clearRecords();

    int storedInt(const std::string& key) const;
    bool storedBool(const std::string& key) const;
    // The store as flushed to disk.
    Json::Value flushed() const;
    bool isFlushed(const std::string& key) const;

    bool fileExists(const std::string& name) const;
    std::string readFile(const std::string& name) const;
    void writeFile(const std::string& name, const std::string& content) const;

    std::vector<std::string> textures() const;
    bool hasTexture(const std::string& path) const;
    bool loopRunning() const;
    bool ended() const;

private:
    void setUp();
    void startProcess();
    void tearDown();
    void ensureView();
    void step();

    std::string dataDir_;
    bool ownsDir_ = true;
    long frame_ = 0;
    std::vector<std::string> log_;
    std::vector<std::string> sceneEvents_;
    struct Impl;
    Impl* impl_ = nullptr;
};

}  // namespace tuppel_test
