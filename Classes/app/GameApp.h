// GameApp: the game's application object. At launch it sets up the view and frame rate, writes the
// launch keys (first run, language, season), starts the service object and runs the logo splash;
// it stops and restarts the main loop and the sound when the app leaves and regains the screen.
#pragma once

#include "engine/application.h"

class GameApp : public engine::Application {
public:
    GameApp() = default;
    ~GameApp() override = default;

    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;
    void initGLContextAttrs() override;
};
