// What the benchmarks share: the game launched as a host launches it (data folder on disk,
// fixed date, language and seeds), frames of 1/60 s, and the rows of the one table they print.
#pragma once

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <functional>
#include <string>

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

namespace bench {

using Clock = std::chrono::steady_clock;
constexpr double kFrame = 1.0 / 60;

inline double since(Clock::time_point t0) {
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

// The scaling cases and the launch count the CPU time of this thread (what the work costs, page
// faults included), not the wall time another process on the machine may take a share of.
inline double threadSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// ---- The table

inline void row(const std::string& what, const std::string& figure, const std::string& note = "") {
    std::printf("  %-90s %-42s %s\n", what.c_str(), figure.c_str(), note.c_str());
    std::fflush(stdout);
}

inline void header() {
    row("case", "figure", "note");
}

// Formats up to three numbers; every format given is a literal of the benchmarks.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
inline std::string fmt(const char* format, double a, double b = 0, double c = 0) {
    char text[160];
    std::snprintf(text, sizeof text, format, a, b, c);
    return text;
}
#pragma GCC diagnostic pop

// ---- The game, as a host runs it

class Game {
public:
    // `stored` fills the fresh data folder before the launch, as an earlier session would have.
    Game(const std::string& dataDir, std::time_t now,
         const std::function<void(const std::string& dir)>& stored = nullptr) {
        std::filesystem::remove_all(dataDir);
        std::filesystem::create_directories(dataDir);
        if (stored) stored(dataDir);
        engine::setLogToStderr(false);
        engine::FileUtils::getInstance()->setWritablePath(dataDir + "/");
        namespace platform = engine::platform;
        platform::reset();
        platform::setNow(now);
        platform::setCurrentLanguage(platform::kEnglish);
        platform::seedCRand(1);
        platform::setDeviceSeed(1);
        engine::HostBridge::getInstance()->setHost(&host_);
        auto* director = engine::Director::getInstance();
        director->setOpenGLView(
            engine::View::createWithRect("bench", engine::Rect(0, 0, 1024, 768)));
        app_ = new GameApp();
        app_->initGLContextAttrs();
        const double cpu0 = threadSeconds();
        const auto wall0 = Clock::now();
        app_->applicationDidFinishLaunching();
        launchWall_ = since(wall0);
        launchCpu_ = threadSeconds() - cpu0;
    }
    ~Game() {
        delete app_;
        Management::releaseManagement();
        engine::Director::destroyInstance();
        engine::SettingsStore::destroyInstance();
        engine::AudioEngine::destroyInstance();
        engine::HostBridge::destroyInstance();
        engine::Assets::instance().reset();
        engine::platform::reset();
    }
    // What the launch itself took (applicationDidFinishLaunching), in seconds.
    double launchWall() const { return launchWall_; }
    double launchCpu() const { return launchCpu_; }
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    // One frame with its input; answers the seconds it took.
    double frame(const std::function<void()>& input = nullptr) {
        auto t0 = Clock::now();
        if (input) input();
        engine::Director::getInstance()->mainLoop(static_cast<float>(kFrame));
        double s = since(t0);
        engine::platform::advanceClock(kFrame);
        return s;
    }
    static std::string sceneName() {
        auto* scene = engine::Director::getInstance()->getRunningScene();
        if (!scene) return "";
        const auto& children = scene->getChildren();
        return children.empty() ? scene->getClassName() : children.front()->getClassName();
    }
    static bool settled(const std::string& name) {
        auto* d = engine::Director::getInstance();
        return sceneName() == name && !d->isInTransition() && !d->hasPendingScene();
    }
    // Frames until the scene runs with its fade over (at most `seconds`).
    bool reach(const std::string& name, double seconds = 10) {
        for (int i = 0; i < seconds * 60; ++i) {
            if (settled(name)) return true;
            frame();
        }
        return settled(name);
    }
    static void touch(engine::TouchPhase phase, float x, float y) {
        engine::Director::getInstance()->getEventDispatcher()->dispatchTouches(
            phase, {engine::TouchPoint{0, {x, y}}});
    }

private:
    engine::RecordingHost host_;
    GameApp* app_ = nullptr;
    double launchWall_ = 0, launchCpu_ = 0;
};

inline std::time_t date(int month, int day) {
    return engine::platform::makeLocalTime(2026, month, day, 10, 0, 0);
}

}  // namespace bench
