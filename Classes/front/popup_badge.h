// popup_badge: the badge collection the maps' badge button opens: a panel with a scrolling list of
// the twenty cards as the store holds them, and a close button.
#pragma once

#include "core/PopupPattern.h"
#include "engine/scene.h"
#include "engine/scroll_view.h"

namespace engine {
class MenuItemImage;
class Ref;
class Sprite;
}  // namespace engine

class popup_badge : public engine::Layer, public engine::ScrollViewDelegate {
public:
    // Not autoreleased: the popup gives up its creation reference itself (dismiss).
    static popup_badge* create();

    ~popup_badge() override;
    bool init() override;
    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void onTouchMoved(engine::Touch* touch, engine::Event* event) override;
    void onTouchEnded(engine::Touch* touch, engine::Event* event) override;
    void scrollViewDidScroll(engine::ScrollView* view) override;
    void scrollViewDidZoom(engine::ScrollView* view) override;
    // Leaving the stage without dismiss (the scene was replaced under the popup).
    void onExit() override;

    void show();
    void dismiss();
    void setIndex(int i);
    void popup_badge_onClickOk(engine::Ref* sender);
    void callbackBadge(engine::Ref* sender);

    int index = 0;
    engine::MenuItemImage* closeItem = nullptr;
    engine::Scene* scene = nullptr;
    engine::Sprite* bg = nullptr;
    engine::Layer* contentLayer = nullptr;
    engine::ScrollView* scrollView = nullptr;

private:
    friend popup_badge* PopupPattern::create<popup_badge>();
    popup_badge() = default;

    PopupPattern::CreationReference creation_;
};
