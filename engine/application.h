// Application: the game's entry object. The host creates one, then calls initGLContextAttrs and
// applicationDidFinishLaunching once, and the background and foreground hooks on every switch.
#pragma once

#include <string>

namespace engine {

struct GLContextAttrs {
    int red = 8, green = 8, blue = 8, alpha = 8, depth = 24, stencil = 8;
};

class Application {
public:
    Application();
    virtual ~Application();
    static Application* getInstance();

    virtual void initGLContextAttrs() {}
    virtual bool applicationDidFinishLaunching() = 0;
    virtual void applicationDidEnterBackground() = 0;
    virtual void applicationWillEnterForeground() = 0;

    // What a host calls when the app goes to the background: the game's hook, then a wait until
    // everything the game has saved is on disk, since the system may end a background app
    // without a word.
    void enterBackground();

    static void setGLContextAttrs(const GLContextAttrs& attrs);
    static GLContextAttrs getGLContextAttrs();

    void setAnimationInterval(double seconds);
    // The device language code (see platform::currentLanguage).
    int getCurrentLanguage() const;
    std::string getPlatform() const;
    // Opens a web address through the host; returns whether it was handed over.
    bool openURL(const std::string& url);
};

}  // namespace engine
