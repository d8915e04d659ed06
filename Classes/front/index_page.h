// index_page: the title page, as the scene graph reaches it through the loading scene.
// Stand-in until the scene is built.
#pragma once

#include "engine/scene.h"

class index_page : public engine::Layer {
  public:
    static engine::Scene* createScene();
    static index_page* create();
    // The running instance, or null.
    static index_page* sharedindex_page();

    ~index_page() override;
    void onEnter() override;
    void onExit() override;
    bool init() override;

  protected:
    index_page() = default;
};
