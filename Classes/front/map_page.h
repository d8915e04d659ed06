// map_page: the farm map, as the scene graph reaches it through the loading scene.
// Stand-in until the scene is built.
#pragma once

#include "engine/scene.h"

class map_page : public engine::Layer {
  public:
    static engine::Scene* createScene();
    static map_page* create();
    // The running instance, or null.
    static map_page* sharedmap_page();

    ~map_page() override;
    void onEnter() override;
    void onExit() override;
    bool init() override;

  protected:
    map_page() = default;
};
