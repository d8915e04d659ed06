// moreapps: a corner icon of one of six of the maker's apps, chosen at random, that rises into the
// bottom-right corner. A tap asks a grown-up (popup_apps) before the host shows that app; in the
// China market it goes to the host at once.
#pragma once

#include "engine/geometry.h"
#include "engine/scene.h"

namespace engine {
class MenuItemImage;
class Ref;
}  // namespace engine

class moreapps : public engine::Layer {
public:
    static moreapps* create();

    ~moreapps() override;
    void onEnter() override;
    void onExit() override;
    bool init() override;

    void callbackapp(engine::Ref* sender);

    engine::Size visibleSize;
    // The app shown, 1 to 6.
    int appNo = 0;
    // The rising button (not owned; null once the layer has left the stage).
    engine::MenuItemImage* iconItem = nullptr;

protected:
    moreapps() = default;
};
