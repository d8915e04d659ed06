// map_xmas: the Christmas map, as the scene graph reaches it through the loading scene.
// Stand-in until the scene is built.
#pragma once

#include "engine/scene.h"

class map_xmas : public engine::Layer {
  public:
    static engine::Scene* createScene();
    static map_xmas* create();
    // The running instance, or null.
    static map_xmas* sharedmap_xmas();

    ~map_xmas() override;
    void onEnter() override;
    void onExit() override;
    bool init() override;

  protected:
    map_xmas() = default;
};
