// barn_main: the barn, as the scene graph reaches it through the loading scene.
// Stand-in until the scene is built.
#pragma once

#include "engine/scene.h"

class barn_main : public engine::Layer {
  public:
    static engine::Scene* createScene();
    static barn_main* create();
    // The running instance, or null.
    static barn_main* sharedbarn_main();

    ~barn_main() override;
    void onEnter() override;
    void onExit() override;
    bool init() override;

    // Set by the first mission announcement; until then the barn objects refuse every touch.
    bool missionStarted = false;

  protected:
    barn_main() = default;
};
