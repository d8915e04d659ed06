// carrot_main_xmas: the Christmas carrot game, as the scene graph reaches it through the loading
// scene. Stand-in until the scene is built.
#pragma once

#include "engine/scene.h"

class carrot_main_xmas : public engine::Layer {
  public:
    static engine::Scene* createScene();
    static carrot_main_xmas* create();
    // The running instance, or null.
    static carrot_main_xmas* sharedcarrot_main_xmas();

    ~carrot_main_xmas() override;
    void onEnter() override;
    void onExit() override;
    bool init() override;

  protected:
    carrot_main_xmas() = default;
};
