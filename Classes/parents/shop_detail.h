// shop_detail: the maker's-apps panel. A board with ten app icons and two banners drops in from
// above; each tap asks the host to promote that app. It takes every touch while open and stays
// until its close button is tapped.
#pragma once

#include "core/PopupPattern.h"
#include "engine/scene.h"

namespace engine {
class MenuItemImage;
class Ref;
class Sprite;
}  // namespace engine

class shop_detail : public engine::Layer {
public:
    // Not autoreleased: the panel gives up its creation reference itself (dismiss).
    static shop_detail* create();

    ~shop_detail() override;
    bool init() override;
    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void onTouchMoved(engine::Touch* touch, engine::Event* event) override;
    void onTouchEnded(engine::Touch* touch, engine::Event* event) override;
    // Leaving the stage without dismiss (the scene was replaced under the panel).
    void onExit() override;

    void show();
    void dismiss();
    // An app icon's tap; the sender's tag is the app number (1 to 10).
    void shop_detail_apps(engine::Ref* sender);
    void shop_big1(engine::Ref* sender);
    void shop_big2(engine::Ref* sender);
    void shop_detail_onClose(engine::Ref* sender);
    // Opens the host's shop page for the sender's tag; no button is bound to it.
    void shop_detail_shop(engine::Ref* sender);

    int index = 0;
    engine::Scene* scene = nullptr;
    engine::Sprite* bg = nullptr;
    // The close button (not owned; a child of the panel once shown).
    engine::MenuItemImage* closeItem = nullptr;

private:
    friend shop_detail* PopupPattern::create<shop_detail>();
    shop_detail() = default;

    PopupPattern::CreationReference creation_;
};
