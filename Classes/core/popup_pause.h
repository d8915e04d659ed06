// popup_pause: a pause screen with play, previous and next buttons, and popup_pause_Delegate, the
// listener its opener implements. The popup only reports its buttons; the delegate acts.
#pragma once

#include <optional>
#include <string>

#include "core/PopupPattern.h"
#include "engine/scene.h"

namespace engine {
class MenuItemImage;
class Ref;
class Sprite;
}  // namespace engine

class popup_pause;

// Implemented by whatever opens the pause popup; each operation gets the popup and its index.
class popup_pause_Delegate {
public:
    virtual void popup_pause_onClickPlay(popup_pause* popup, int index) = 0;
    virtual void popup_pause_onClickPre(popup_pause* popup, int index) = 0;
    virtual void popup_pause_onClickNext(popup_pause* popup, int index) = 0;

protected:
    // Never deleted through this interface.
    ~popup_pause_Delegate() = default;
};

class popup_pause : public engine::Layer {
public:
    // Not autoreleased: the popup gives up its creation reference itself (dismiss).
    static popup_pause* create();

    ~popup_pause() override;
    bool init() override;
    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void onTouchMoved(engine::Touch* touch, engine::Event* event) override;
    void onTouchEnded(engine::Touch* touch, engine::Event* event) override;
    // Leaving the stage without dismiss (the scene was replaced under the popup).
    void onExit() override;

    void setDelegate(popup_pause_Delegate* d);
    void setIndex(int i);
    // Kept, never shown.
    void setMesasge(const std::string& text);
    void show();
    void dismiss();
    void popup_pause_onClickPlay(engine::Ref* sender);
    void popup_pause_onClickPre(engine::Ref* sender);
    void popup_pause_onClickNext(engine::Ref* sender);

    int index = 0;
    popup_pause_Delegate* delegate = nullptr;
    std::optional<std::string> message;
    engine::MenuItemImage* playItem = nullptr;
    engine::MenuItemImage* prevItem = nullptr;
    engine::MenuItemImage* nextItem = nullptr;
    engine::Scene* scene = nullptr;
    engine::Sprite* pausePicture = nullptr;

private:
    friend popup_pause* PopupPattern::create<popup_pause>();
    popup_pause() = default;

    PopupPattern::CreationReference creation_;
};
