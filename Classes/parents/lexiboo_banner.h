// lexiboo_banner: the sister product's corner icon of the maps. App picture 1 rises into the
// bottom-right corner; a tap drops in the sister product's picture (lexiboo_detail).
#pragma once

#include "engine/geometry.h"
#include "engine/scene.h"

namespace engine {
class MenuItemImage;
class Ref;
}  // namespace engine

class lexiboo_banner : public engine::Layer {
public:
    // Autoreleased; the map adds it at (0, 0) with z-order 990.
    static lexiboo_banner* create();

    ~lexiboo_banner() override;
    void onEnter() override;
    void onExit() override;
    bool init() override;

    // The icon's tap: opens a fresh picture popup.
    void callbackapp(engine::Ref* sender);

    engine::Size visibleSize;
    // The rising button (not owned; null once the layer has left the stage).
    engine::MenuItemImage* iconItem = nullptr;

protected:
    lexiboo_banner() = default;
};
