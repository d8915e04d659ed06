// carrot_main: the carrot game, as the scene graph reaches it through the loading scene.
// Stand-in until the scene is built.
#pragma once

#include "engine/scene.h"

class carrot_main : public engine::Layer {
  public:
    static engine::Scene* createScene();
    static carrot_main* create();
    // The running instance, or null.
    static carrot_main* sharedcarrot_main();

    ~carrot_main() override;
    void onEnter() override;
    void onExit() override;
    bool init() override;

  protected:
    carrot_main() = default;
};
