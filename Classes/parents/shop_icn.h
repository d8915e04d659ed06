// shop_icn: the maker's-apps corner icon of the maps. One of the ten app icons, chosen at random,
// rises into the bottom-right corner; a tap opens the maker's-apps panel (shop_detail).
#pragma once

#include "engine/geometry.h"
#include "engine/scene.h"

namespace engine {
class MenuItemImage;
class Ref;
}  // namespace engine

class shop_icn : public engine::Layer {
public:
    // Autoreleased; the map adds it at (0, 0) with z-order 990.
    static shop_icn* create();

    ~shop_icn() override;
    void onEnter() override;
    void onExit() override;
    bool init() override;

    // The icon's tap: opens a fresh panel.
    void callbackapp(engine::Ref* sender);

    engine::Size visibleSize;
    // The rising button (not owned; null once the layer has left the stage).
    engine::MenuItemImage* iconItem = nullptr;

protected:
    shop_icn() = default;
};
