// WindowHost: the game in a real window. It opens the window, hands the engine its view, renderer,
// sound and host, launches the game, and then runs the main loop: input to touches and the Back
// key, minimising and focus to background and foreground, measured frame times to the director.
#pragma once

#include <SDL.h>

#include <map>
#include <memory>
#include <string>

#include "engine/event.h"
#include "engine/geometry.h"
#include "options.h"

namespace engine {
class Application;
class RecordingHost;
}  // namespace engine

namespace desktop {

class MixerAudio;
class SceneRenderer;
class TextPainter;

// Exit code when no display can be opened.
constexpr int kExitNoDisplay = 3;
// As for a bad option: the data folder cannot be used.
constexpr int kExitUsage = 2;

class WindowHost {
public:
    explicit WindowHost(Options options);
    ~WindowHost();
    WindowHost(const WindowHost&) = delete;
    WindowHost& operator=(const WindowHost&) = delete;

    // Runs the game until the window closes or the game ends; returns the process exit code.
    int run();

private:
    bool openWindow();
    void prepareEngine();
    void handle(const SDL_Event& e);
    void toBackground();
    void toForeground();
    void cancelTouches();
    void syncFrameSize();
    // Window coordinates (pixels from the top-left) to design points (origin bottom-left).
    float designX(float windowX) const;
    float designY(float windowY) const;
    int freeTouchId() const;
    void touch(engine::TouchPhase phase, int id, engine::Vec2 at);
    bool saveScreenshot(const std::string& file);
    void runBenchmark();

    Options options_;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* sdlRenderer_ = nullptr;
    std::unique_ptr<TextPainter> text_;
    std::unique_ptr<SceneRenderer> renderer_;
    std::unique_ptr<MixerAudio> audio_;
    engine::Application* app_ = nullptr;
    std::unique_ptr<engine::RecordingHost> host_;

    bool quit_ = false;
    bool background_ = false;
    bool minimized_ = false;
    bool redraw_ = false;
    bool mouseDown_ = false;
    std::map<SDL_FingerID, int> fingers_;
    // Every touch now down, by id, at its last place (design points).
    std::map<int, engine::Vec2> active_;
    double hostTime_ = 0;
};

}  // namespace desktop
