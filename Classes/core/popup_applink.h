// popup_applink: a picture of one of the maker's apps on a panel with a close button; closing it
// plays the button sound.
#pragma once

#include "core/PopupPattern.h"
#include "engine/scene.h"

namespace engine {
class MenuItemImage;
class Ref;
class Sprite;
}  // namespace engine

class popup_applink : public engine::Layer {
public:
    // Not autoreleased: the popup gives up its creation reference itself (dismiss).
    static popup_applink* create();

    ~popup_applink() override;
    bool init() override;
    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void onTouchMoved(engine::Touch* touch, engine::Event* event) override;
    void onTouchEnded(engine::Touch* touch, engine::Event* event) override;
    // Leaving the stage without dismiss (the scene was replaced under the popup).
    void onExit() override;

    void show();
    // Plays the button sound, then removes and releases the popup.
    void dismiss();
    // The close button.
    void popup_datepicker_onClickCancel(engine::Ref* sender);

    // The n of the picture "img/popup/parents02_pop_img0<n>_<language>.png"; the caller may set it.
    int pictureNo = 0;
    engine::MenuItemImage* closeItem = nullptr;
    engine::Scene* scene = nullptr;
    engine::Sprite* bg = nullptr;

private:
    friend popup_applink* PopupPattern::create<popup_applink>();
    popup_applink() = default;

    PopupPattern::CreationReference creation_;
};
