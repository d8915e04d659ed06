// shop: a shop button that rises into the bottom-right corner; a tap opens the maker's-apps panel
// (shop_detail).
#pragma once

#include "engine/geometry.h"
#include "engine/scene.h"

namespace engine {
class MenuItemImage;
class Ref;
}  // namespace engine

class shop : public engine::Layer {
public:
    static shop* create();

    ~shop() override;
    void onEnter() override;
    void onExit() override;
    bool init() override;

    void callbackapp(engine::Ref* sender);

    engine::Size visibleSize;
    // The rising button (not owned; null once the layer has left the stage).
    engine::MenuItemImage* shopItem = nullptr;

protected:
    shop() = default;
};
