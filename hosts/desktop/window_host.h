// WindowHost: the game in a real window. It opens the window, hands the engine its view, renderer,
// sound and host, launches the game, and then runs the main loop: input to touches and the Back
// key, minimising and focus to background and foreground, measured frame times to the director.
// The game keeps the size it was laid out for at launch; whatever size the window takes, it shows
// that picture whole, scaled to fit and centred between black bars.
#pragma once

#include <SDL.h>

#include <map>
#include <memory>
#include <string>

#include "engine/event.h"
#include "engine/geometry.h"
#include "hosts/common/script.h"
#include "letterbox.h"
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
    // With a script, the game runs frames of exactly 1/60 s and the script's events reach it
    // through the same calls as the window's mouse and fingers.
    explicit WindowHost(Options options, std::vector<hosts::HostEvent> script = {});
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
    // Places the launch picture in the window as it is now: where the next frames draw.
    void placePicture();
    void toggleFullScreen();
    // Gives the window a new size, as dragging its edge would, and takes the window system's
    // answer before the next frame; false when the window took another size.
    bool resizeWindow(int width, int height);
    // Window coordinates (points from the top-left) to output pixels.
    engine::Vec2 windowPixels(float windowX, float windowY) const;
    // Where touch `id`, already down, is now at these output pixels (design points).
    engine::Vec2 goingOn(int id, engine::Vec2 pixels) const;
    int freeTouchId() const;
    void touch(engine::TouchPhase phase, int id, engine::Vec2 at);
    // One touch event of the game, carrying one or several touches.
    void touches(engine::TouchPhase phase, std::vector<engine::TouchPoint> points);
    // Carries out one script event; false when the run is over.
    bool perform(const hosts::HostEvent& e);
    void printScenes();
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
    // The picture the game draws, in output pixels: the window's size at launch.
    int pictureWidth_ = 0, pictureHeight_ = 0;
    // Where it stands in the window now.
    Letterbox picture_;
    // The window's place and size before it went full screen, to come back to.
    SDL_Rect windowed_{0, 0, 0, 0};
    // The window manager's frame around it then: its left (x) and top (y) borders.
    SDL_Point windowedBorders_{0, 0};

    bool quit_ = false;
    bool background_ = false;
    bool minimized_ = false;
    bool redraw_ = false;
    bool mouseDown_ = false;
    std::map<SDL_FingerID, int> fingers_;
    // Every touch now down, by id, at its last place (design points).
    std::map<int, engine::Vec2> active_;
    double hostTime_ = 0;

    bool scripted_ = false;
    std::vector<hosts::HostEvent> script_;
    std::size_t nextEvent_ = 0;
    long frame_ = 0;  // host frames run in script mode
    int exitCode_ = 0;
    int sceneObserver_ = 0;
};

}  // namespace desktop
