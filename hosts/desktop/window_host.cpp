#include "window_host.h"

#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <unordered_set>

#include "app/GameApp.h"
#include "engine/assets.h"
#include "engine/audio.h"
#include "engine/director.h"
#include "engine/event_dispatcher.h"
#include "engine/file_utils.h"
#include "engine/host_bridge.h"
#include "engine/log.h"
#include "engine/platform.h"
#include "engine/printable.h"
#include "engine/scene.h"
#include "engine/settings_store.h"
#include "engine/terminal.h"
#include "engine/view.h"
#include "mixer_audio.h"
#include "scene_renderer.h"
#include "text_painter.h"

namespace desktop {

namespace fs = std::filesystem;

namespace {

constexpr const char* kTitle = "Tuppel's Barn";
// Longest frame time handed to the game: a stall never turns into a jump.
constexpr double kMaxDelta = 0.1;
// When the benchmark runs with no screenshot time given: past the splashes' first fade.
constexpr double kDefaultBenchAfter = 5.0;
// With --fast, one script frame in this many is drawn.
constexpr long kFastDrawEvery = 10;

double cpuSeconds(clockid_t clock) {
    timespec ts{};
    clock_gettime(clock, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

bool isDirectory(const std::string& dir) {
    std::error_code ec;
    return !dir.empty() && fs::is_directory(dir, ec);
}

// The asset folder: the one asked for, else assets/ beside the binary, else the source tree's.
std::string chooseAssets(const std::string& asked) {
    if (!asked.empty()) return asked;
    if (char* base = SDL_GetBasePath()) {
        std::string beside = std::string(base) + "assets";
        SDL_free(base);
        if (isDirectory(beside)) return beside;
    }
    return isDirectory(TUPPEL_SOURCE_ASSETS) ? TUPPEL_SOURCE_ASSETS : "";
}

// The name a scene goes by: its layer's class, or the scene's own without one.
std::string sceneName(const engine::Scene* scene) {
    if (!scene) return "no scene";
    const auto& children = scene->getChildren();
    return children.empty() ? scene->getClassName() : children.front()->getClassName();
}

std::string runningSceneName() {
    return sceneName(engine::Director::getInstance()->getRunningScene());
}

}  // namespace

WindowHost::WindowHost(Options options, std::vector<hosts::HostEvent> script)
    : options_(std::move(options)),
      scripted_(options_.script.has_value()),
      script_(std::move(script)) {}

WindowHost::~WindowHost() {
    // Leaving the game: every flush reaches the disk (and a failure the log) first.
    if (auto* store = engine::SettingsStore::peekInstance()) store->waitForPendingWrites();
    if (auto* director = engine::Director::peekInstance()) {
        director->setRenderer(nullptr);
        if (sceneObserver_) director->removeObserver(sceneObserver_);
    }
    engine::AudioEngine::getInstance()->setBackend(nullptr);
    engine::HostBridge::getInstance()->setHost(nullptr);
    delete app_;
    renderer_.reset();
    text_.reset();
    audio_.reset();
    if (sdlRenderer_) SDL_DestroyRenderer(sdlRenderer_);
    if (window_) SDL_DestroyWindow(window_);
    TTF_Quit();
    IMG_Quit();
    SDL_Quit();
}

void WindowHost::prepareEngine() {
    // An asset folder named on the command line was checked before the window opened.
    engine::Assets::instance().setRoot(chooseAssets(options_.assets));
    if (!options_.data.empty()) engine::FileUtils::getInstance()->setWritablePath(options_.data);
    engine::platform::setCurrentLanguage(
        options_.language ? *options_.language : engine::platform::languageFromEnvironment());
    if (options_.now)
        engine::platform::setNow(*options_.now);
    else if (scripted_)
        // A script's clock advances with its frames, as in the headless host.
        engine::platform::setNow(std::time(nullptr));
    else
        engine::platform::useRealClock();

    host_ = std::make_unique<engine::RecordingHost>();
    engine::HostBridge::getInstance()->setHost(host_.get());
    audio_ = std::make_unique<MixerAudio>();
    audio_->open();
    engine::AudioEngine::getInstance()->setBackend(audio_.get());
}

bool WindowHost::openWindow() {
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    SDL_SetHint(SDL_HINT_APP_NAME, kTitle);
    window_ = SDL_CreateWindow(kTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               options_.frameWidth, options_.frameHeight,
                               SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window_) return false;
    SDL_SetWindowMinimumSize(window_, hosts::kWindowMinWidth, hosts::kWindowMinHeight);
    sdlRenderer_ =
        SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!sdlRenderer_) sdlRenderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (!sdlRenderer_) return false;
    SDL_SetRenderDrawBlendMode(sdlRenderer_, SDL_BLENDMODE_BLEND);
    // A picture larger than the renderer can hold is refused before it is decoded; so is one far
    // beyond any of the game's own, which the renderer might take (a software renderer names no
    // limit at all).
    SDL_RendererInfo info{};
    int largestWidth = engine::kLargestPictureSide, largestHeight = engine::kLargestPictureSide;
    if (SDL_GetRendererInfo(sdlRenderer_, &info) == 0) {
        if (info.max_texture_width > 0)
            largestWidth = std::min(largestWidth, info.max_texture_width);
        if (info.max_texture_height > 0)
            largestHeight = std::min(largestHeight, info.max_texture_height);
    }
    engine::Assets::instance().setLargestPicture(largestWidth, largestHeight);
    text_ = std::make_unique<TextPainter>(sdlRenderer_);
    renderer_ = std::make_unique<SceneRenderer>(sdlRenderer_, text_.get());
    return true;
}

int WindowHost::run() {
    if (!options_.data.empty()) engine::FileUtils::getInstance()->setWritablePath(options_.data);
    // Checked by name, before the engine makes the folder (and logs its own line on failure):
    // the one message is the headless host's.
    const std::string problem = engine::checkDataFolder(
        options_.data.empty() ? engine::defaultDataFolder() : options_.data);
    if (!problem.empty()) {
        engine::writeTerminal(engine::TerminalStream::Err, "tuppel-desktop: " + problem + "\n");
        return kExitUsage;
    }
    bool video = SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0;
    std::string why = video ? "" : SDL_GetError();
    // SDL falls back to drawing off screen when it finds no display; nobody would see that
    // window, so it counts as none unless asked for by name (SDL_VIDEODRIVER).
    if (video && !SDL_getenv("SDL_VIDEODRIVER")) {
        std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
        if (driver == "offscreen" || driver == "dummy")
            video = false, why = "only an off-screen video driver";
    }
    if (!video) {
        engine::writeTerminal(
            engine::TerminalStream::Err,
            "tuppel-desktop: no display to open a window on (" + why +
                ").\nThe headless host plays the game without one: tuppel-headless --help\n");
        return kExitNoDisplay;
    }
    if (!(IMG_Init(IMG_INIT_PNG) & IMG_INIT_PNG))
        engine::printToTerminal(
            engine::TerminalStream::Err,
            "tuppel-desktop: no PNG support (%s); pictures are drawn as placeholders\n",
            IMG_GetError());
    if (TTF_Init() != 0)
        engine::printToTerminal(engine::TerminalStream::Err,
                                "tuppel-desktop: no font engine (%s)\n", TTF_GetError());

    prepareEngine();
    app_ = new GameApp();
    app_->initGLContextAttrs();
    if (!openWindow()) {
        engine::printToTerminal(engine::TerminalStream::Err,
                                "tuppel-desktop: cannot open a window (%s)\n", SDL_GetError());
        return kExitNoDisplay;
    }

    auto* director = engine::Director::getInstance();
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(sdlRenderer_, &w, &h);
    director->setOpenGLView(engine::View::createWithRect(
        kTitle, engine::Rect(0, 0, static_cast<float>(w), static_cast<float>(h))));
    pictureWidth_ = w;
    pictureHeight_ = h;
    placePicture();
    director->setRenderer(renderer_.get());
    if (scripted_) {
        printScenes();
        if (options_.fast) SDL_RenderSetVSync(sdlRenderer_, 0);
    }
    app_->applicationDidFinishLaunching();
    placePicture();  // the game has set its design size

    const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
    Uint64 last = SDL_GetPerformanceCounter();
    double nextFrame = static_cast<double>(last) / freq;
    double benchAt = options_.screenshotAfter >= 0 ? options_.screenshotAfter : kDefaultBenchAfter;

    while (!quit_) {
        SDL_Event e;
        while (SDL_PollEvent(&e)) handle(e);
        if (quit_ || director->isEnded()) break;
        // SDL puts its viewport back to the whole window whenever the window changes size.
        placePicture();

        Uint64 now = SDL_GetPerformanceCounter();
        double dt = std::clamp(static_cast<double>(now - last) / freq, 0.0, kMaxDelta);
        last = now;
        bool unpaced = false;
        if (scripted_) {
            // Frame-exact, as in the headless host: the frame's events first, then a frame of
            // exactly 1/60 s, counted also while the game's loop is stopped.
            bool going = true;
            while (going && nextEvent_ < script_.size() && script_[nextEvent_].frame == frame_)
                going = perform(script_[nextEvent_++]);
            if (!going || quit_ || director->isEnded()) break;
            ++frame_;
            dt = hosts::kFrameSeconds;
            unpaced = options_.fast && nextEvent_ < script_.size();
            // Drawing is most of a fast frame's cost: only some of them are drawn, enough to
            // watch the script go by. A screenshot draws its own frame.
            bool draw = !unpaced || frame_ % kFastDrawEvery == 0;
            director->setRenderer(draw ? renderer_.get() : nullptr);
        } else {
            engine::platform::advanceClock(dt);
        }
        hostTime_ += dt;

        renderer_->clearDrewFrame();
        director->mainLoop(static_cast<float>(dt));
        if (scripted_) engine::platform::advanceClock(dt);
        if (auto* store = engine::SettingsStore::peekInstance()) store->reportWrites();
        if (director->isEnded()) break;

        if (options_.benchFrames > 0 && hostTime_ >= benchAt) {
            runBenchmark();
            if (options_.screenshotAfter < 0) return 0;
            renderer_->clearDrewFrame();
        }
        if (options_.screenshotAfter >= 0 && hostTime_ >= options_.screenshotAfter) {
            if (!renderer_->drewFrame()) renderer_->render();
            return saveScreenshot(options_.screenshotFile) ? 0 : 1;
        }
        if (!renderer_->drewFrame() && redraw_) renderer_->render();
        if (renderer_->drewFrame()) SDL_RenderPresent(sdlRenderer_);
        redraw_ = false;

        if (unpaced) continue;
        if (options_.fast && scripted_) {
            // The script is over: the rest is played at the normal pace.
            SDL_RenderSetVSync(sdlRenderer_, 1);
            options_.fast = false;
        }
        if (!director->isAnimating()) {
            // Nothing moves while the loop is stopped: wait for input instead of spinning.
            SDL_WaitEventTimeout(nullptr, minimized_ ? 100 : 16);
            nextFrame = static_cast<double>(SDL_GetPerformanceCounter()) / freq;
            continue;
        }
        // Vsync paces the loop; where the display has none, sleep to the next frame time.
        double interval =
            director->getAnimationInterval() > 0 ? director->getAnimationInterval() : 1.0 / 60;
        nextFrame += interval;
        double t = static_cast<double>(SDL_GetPerformanceCounter()) / freq;
        if (t < nextFrame)
            SDL_Delay(static_cast<Uint32>((nextFrame - t) * 1000));
        else if (t - nextFrame > interval)
            nextFrame = t;
    }
    return exitCode_;
}

void WindowHost::printScenes() {
    // What a test reads to know where the script has got to.
    sceneObserver_ = engine::Director::getInstance()->addSceneObserver(
        [](engine::SceneEvent e, engine::Scene* scene) {
            engine::printToTerminal(engine::TerminalStream::Out, "scene %s %s\n",
                                    e == engine::SceneEvent::Enter ? "enter" : "exit",
                                    sceneName(scene).c_str());
        });
}

bool WindowHost::perform(const hosts::HostEvent& e) {
    switch (e.kind) {
        case hosts::HostEvent::Kind::Touch:
            touches(e.phase, e.points);
            break;
        case hosts::HostEvent::Kind::Key:
            engine::Director::getInstance()->getEventDispatcher()->dispatchKey(e.key, true);
            break;
        case hosts::HostEvent::Kind::Background:
            toBackground();
            break;
        case hosts::HostEvent::Kind::Foreground:
            toForeground();
            break;
        case hosts::HostEvent::Kind::Screenshot:
            // The window as it stands now: everything up to the last frame and this frame's
            // events before it.
            renderer_->render();
            if (!saveScreenshot(e.file)) {
                exitCode_ = 1;
                return false;
            }
            break;
        case hosts::HostEvent::Kind::Window:
            resizeWindow(e.width, e.height);
            break;
        case hosts::HostEvent::Kind::Dump:  // refused when the script is read
        case hosts::HostEvent::Kind::Quit:
            return false;
    }
    return !engine::Director::getInstance()->isEnded();
}

void WindowHost::handle(const SDL_Event& e) {
    auto* dispatcher = engine::Director::getInstance()->getEventDispatcher();
    switch (e.type) {
        case SDL_QUIT:
            quit_ = true;
            break;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_CLOSE:
                    quit_ = true;
                    break;
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                    placePicture();
                    redraw_ = true;
                    break;
                case SDL_WINDOWEVENT_EXPOSED:
                    redraw_ = true;
                    break;
                // A script says itself when the game goes to the background, so its frames stay
                // the same whatever the window manager does.
                case SDL_WINDOWEVENT_MINIMIZED:
                    minimized_ = true;
                    if (!scripted_) toBackground();
                    break;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    if (!scripted_) toBackground();
                    break;
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_MAXIMIZED:
                    minimized_ = false;
                    if (!scripted_) toForeground();
                    break;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    if (!minimized_ && !scripted_) toForeground();
                    break;
                default:
                    break;
            }
            break;
        case SDL_KEYDOWN:
            if (e.key.keysym.sym == SDLK_F11 && !e.key.repeat) toggleFullScreen();
            break;
        case SDL_KEYUP:
            if (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_BACKSPACE ||
                e.key.keysym.sym == SDLK_AC_BACK)
                dispatcher->dispatchKey(engine::KEY_BACK, true);
            break;
        // A press on a bar touches nothing; a touch that began on the picture goes on over the
        // bars, at places beyond the picture's edge, as it would beyond the window's.
        case SDL_MOUSEBUTTONDOWN: {
            // Touch screens also send mouse events; their fingers are handled on their own.
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT ||
                mouseDown_ || active_.count(0))
                break;
            auto at = picture_.toDesign(windowPixels(e.button.x + 0.5f, e.button.y + 0.5f), true);
            if (!at) break;
            mouseDown_ = true;
            touch(engine::TouchPhase::Began, 0, *at);
            break;
        }
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID || !mouseDown_) break;
            touch(engine::TouchPhase::Moved, 0,
                  goingOn(0, windowPixels(e.motion.x + 0.5f, e.motion.y + 0.5f)));
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT ||
                !mouseDown_)
                break;
            mouseDown_ = false;
            touch(engine::TouchPhase::Ended, 0,
                  goingOn(0, windowPixels(e.button.x + 0.5f, e.button.y + 0.5f)));
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // A finger's place is a fraction of the window's width and height.
            int w = 0, h = 0;
            SDL_GetRendererOutputSize(sdlRenderer_, &w, &h);
            engine::Vec2 pixels{e.tfinger.x * static_cast<float>(w),
                                e.tfinger.y * static_cast<float>(h)};
            auto it = fingers_.find(e.tfinger.fingerId);
            if (e.type == SDL_FINGERDOWN) {
                auto at = picture_.toDesign(pixels, true);
                if (it != fingers_.end() || !at) break;
                int id = freeTouchId();
                fingers_[e.tfinger.fingerId] = id;
                touch(engine::TouchPhase::Began, id, *at);
            } else if (it != fingers_.end()) {
                int id = it->second;
                if (e.type == SDL_FINGERUP) fingers_.erase(it);
                touch(
                    e.type == SDL_FINGERUP ? engine::TouchPhase::Ended : engine::TouchPhase::Moved,
                    id, goingOn(id, pixels));
            }
            break;
        }
        default:
            break;
    }
}

int WindowHost::freeTouchId() const {
    int id = 0;
    while (active_.count(id)) ++id;
    return id;
}

void WindowHost::touch(engine::TouchPhase phase, int id, engine::Vec2 at) {
    touches(phase, {{id, at}});
}

void WindowHost::touches(engine::TouchPhase phase, std::vector<engine::TouchPoint> points) {
    for (engine::TouchPoint& pt : points) {
        auto held = active_.find(pt.id);
        if (phase == engine::TouchPhase::Cancelled) {
            // A cancel names no place: the touch ends where it was.
            if (held != active_.end()) pt.location = held->second;
            active_.erase(pt.id);
        } else if (phase == engine::TouchPhase::Ended) {
            active_.erase(pt.id);
        } else {
            active_[pt.id] = pt.location;
        }
    }
    engine::Director::getInstance()->getEventDispatcher()->dispatchTouches(phase, points);
}

void WindowHost::cancelTouches() {
    auto held = active_;
    active_.clear();
    fingers_.clear();
    mouseDown_ = false;
    for (const auto& [id, at] : held)
        engine::Director::getInstance()->getEventDispatcher()->dispatchTouches(
            engine::TouchPhase::Cancelled, {{id, at}});
}

void WindowHost::toBackground() {
    if (background_) return;
    background_ = true;
    // A finger that was down when the window went away never comes up here.
    cancelTouches();
    app_->enterBackground();
}

void WindowHost::toForeground() {
    if (!background_) return;
    background_ = false;
    app_->applicationWillEnterForeground();
    redraw_ = true;
}

void WindowHost::placePicture() {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(sdlRenderer_, &w, &h);
    if (w <= 0 || h <= 0) return;  // minimised: nothing is drawn
    picture_ = Letterbox::fit(engine::Director::getInstance()->getVisibleSize(), pictureWidth_,
                              pictureHeight_, w, h);
    // The scene renderer draws into the viewport, clipped to it; the bars stay the clear colour.
    SDL_Rect at{picture_.x, picture_.y, picture_.width, picture_.height};
    SDL_RenderSetViewport(sdlRenderer_, &at);
}

void WindowHost::toggleFullScreen() {
    if (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) {
        SDL_SetWindowFullscreen(window_, 0);
        // SDL would come back to the screen-sized window it was handed below.
        if (windowed_.w > 0 && windowed_.h > 0) {
            SDL_SetWindowSize(window_, windowed_.w, windowed_.h);
            // SDL places the window manager's frame so that the window itself lands at the place
            // asked for, by the frame's borders as SDL last heard of them. Just out of full
            // screen that is often none yet, while the manager puts its frame back: asked as it
            // is, the window would come back lower and to the right by the frame's borders.
            int top = 0, left = 0;
            SDL_GetWindowBordersSize(window_, &top, &left, nullptr, nullptr);
            SDL_SetWindowPosition(window_, windowed_.x - windowedBorders_.x + left,
                                  windowed_.y - windowedBorders_.y + top);
        }
    } else {
        SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
        SDL_GetWindowSize(window_, &windowed_.w, &windowed_.h);
        windowedBorders_ = SDL_Point{0, 0};
        SDL_GetWindowBordersSize(window_, &windowedBorders_.y, &windowedBorders_.x, nullptr,
                                 nullptr);
        // Without a window manager nobody acts on the request for full screen: the window keeps
        // its size while SDL takes it for the screen's, and draws for a window that is not there.
        // So it is given the screen's place first; a window manager then makes it full screen.
        SDL_Rect screen{};
        if (SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(window_), &screen) == 0) {
            SDL_SetWindowPosition(window_, screen.x, screen.y);
            SDL_SetWindowSize(window_, screen.w, screen.h);
        }
        SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
    }
    placePicture();
    redraw_ = true;
}

bool WindowHost::resizeWindow(int width, int height) {
    SDL_SetWindowSize(window_, width, height);
    // The window system answers in its own time, and a window manager may give another size: its
    // events are taken until the window has the size asked for, or for a second at most.
    const Uint64 until = SDL_GetTicks64() + 1000;
    int w = 0, h = 0;
    for (;;) {
        SDL_Event e;
        while (SDL_PollEvent(&e)) handle(e);
        SDL_GetWindowSize(window_, &w, &h);
        if ((w == width && h == height) || SDL_GetTicks64() >= until) break;
        SDL_Delay(5);
    }
    placePicture();
    redraw_ = true;
    if (w == width && h == height) return true;
    engine::printToTerminal(engine::TerminalStream::Err,
                            "tuppel-desktop: the window took %dx%d, not the %dx%d asked for\n", w,
                            h, width, height);
    return false;
}

engine::Vec2 WindowHost::goingOn(int id, engine::Vec2 pixels) const {
    if (auto at = picture_.toDesign(pixels, false)) return *at;
    auto held = active_.find(id);
    return held != active_.end() ? held->second : engine::Vec2{};
}

engine::Vec2 WindowHost::windowPixels(float windowX, float windowY) const {
    int w = 0, h = 0, pw = 0, ph = 0;
    SDL_GetWindowSize(window_, &w, &h);
    SDL_GetRendererOutputSize(sdlRenderer_, &pw, &ph);
    if (w <= 0 || h <= 0) return {windowX, windowY};
    return {windowX * static_cast<float>(pw) / static_cast<float>(w),
            windowY * static_cast<float>(ph) / static_cast<float>(h)};
}

bool WindowHost::saveScreenshot(const std::string& file) {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(sdlRenderer_, &w, &h);
    SDL_Surface* shot = SDL_CreateRGBSurfaceWithFormat(0, w, h, 24, SDL_PIXELFORMAT_RGB24);
    if (!shot) {
        engine::printToTerminal(engine::TerminalStream::Err,
                                "tuppel-desktop: screenshot failed (%s)\n", SDL_GetError());
        return false;
    }
    // The whole window, bars and all: SDL reads only the viewport.
    SDL_RenderSetViewport(sdlRenderer_, nullptr);
    bool ok = SDL_RenderReadPixels(sdlRenderer_, nullptr, SDL_PIXELFORMAT_RGB24, shot->pixels,
                                   shot->pitch) == 0;
    placePicture();
    std::unordered_set<Uint32> colours;
    for (int y = 0; ok && y < h; ++y) {
        const auto* row =
            static_cast<const Uint8*>(shot->pixels) + static_cast<std::ptrdiff_t>(y) * shot->pitch;
        for (int x = 0; x < w; ++x)
            colours.insert(static_cast<Uint32>(row[3 * x]) << 16 | row[3 * x + 1] << 8 |
                           row[3 * x + 2]);
    }
    // Written beside the target and renamed over it, so a reader never sees half a picture.
    std::string temp = file + ".part";
    ok = ok && IMG_SavePNG(shot, temp.c_str()) == 0;
    SDL_FreeSurface(shot);
    std::error_code ec;
    if (ok) fs::rename(temp, file, ec);
    if (!ok || ec) {
        fs::remove(temp, ec);
        engine::printToTerminal(engine::TerminalStream::Err,
                                "tuppel-desktop: cannot write the screenshot %s (%s)\n",
                                engine::shortened(file).c_str(),
                                ok ? "rename failed" : engine::shortened(SDL_GetError()).c_str());
        return false;
    }
    engine::printToTerminal(engine::TerminalStream::Out,
                            "screenshot %s %dx%d colours %zu scene %s\n", file.c_str(), w, h,
                            colours.size(), runningSceneName().c_str());
    return true;
}

void WindowHost::runBenchmark() {
    SDL_RenderSetVSync(sdlRenderer_, 0);
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(sdlRenderer_, &info);
    int n = options_.benchFrames;
    double thread0 = cpuSeconds(CLOCK_THREAD_CPUTIME_ID),
           process0 = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
    auto wall0 = std::chrono::steady_clock::now();
    for (int i = 0; i < n; ++i) {
        renderer_->render();
        SDL_RenderPresent(sdlRenderer_);
    }
    // Reading one pixel waits for the drawing to finish, so the wall time counts all of it.
    Uint8 pixel[4];
    SDL_Rect one{0, 0, 1, 1};
    SDL_RenderReadPixels(sdlRenderer_, &one, SDL_PIXELFORMAT_RGBA32, pixel, 4);
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
    double thread = cpuSeconds(CLOCK_THREAD_CPUTIME_ID) - thread0;
    double process = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - process0;
    engine::printToTerminal(
        engine::TerminalStream::Out,
        "bench %d frames of %s (%zu draw commands, %s renderer): %.3f ms CPU per frame on the main "
        "thread, %.3f ms CPU in the whole process, %.3f ms wall; budget 16.7 ms\n",
        n, runningSceneName().c_str(), renderer_->lastCommandCount(), info.name ? info.name : "?",
        thread * 1000 / n, process * 1000 / n, wall * 1000 / n);
    SDL_RenderSetVSync(sdlRenderer_, 1);
}

}  // namespace desktop
