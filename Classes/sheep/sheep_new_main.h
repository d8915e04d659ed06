// sheep_new_main: the sheep yard, as the scene graph reaches it through the loading scene.
// Stand-in until the scene is built.
#pragma once

#include "engine/scene.h"

class sheep_new_main : public engine::Layer {
  public:
    static engine::Scene* createScene();
    static sheep_new_main* create();
    // The running instance, or null.
    static sheep_new_main* sharedsheep_new_main();

    ~sheep_new_main() override;
    void onEnter() override;
    void onExit() override;
    bool init() override;

  protected:
    sheep_new_main() = default;
};
