// sheep_main: the sheep-jumping game, as the scene graph reaches it through the loading scene.
// Stand-in until the scene is built.
#pragma once

#include "engine/scene.h"

class sheep_main : public engine::Layer {
  public:
    static engine::Scene* createScene();
    static sheep_main* create();
    // The running instance, or null.
    static sheep_main* sharedsheep_main();

    ~sheep_main() override;
    void onEnter() override;
    void onExit() override;
    bool init() override;

  protected:
    sheep_main() = default;
};
