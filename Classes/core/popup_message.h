// popup_message: the two-button question popup (the exit question of the title page and the maps),
// and popup_message_Delegate, the listener its opener implements. The popup only reports its
// buttons; the delegate plays the sound and dismisses it.
#pragma once

#include <optional>
#include <string>

#include "core/PopupPattern.h"
#include "engine/scene.h"

namespace engine {
class Label;
class MenuItemImage;
class Ref;
class Sprite;
}  // namespace engine

class popup_message;

// Implemented by the scene layers that ask a question; each answer ends with dismiss() on `popup`.
class popup_message_Delegate {
public:
    virtual void popup_message_onClickOk(popup_message* popup, int index) = 0;
    virtual void popup_message_onClickCancel(popup_message* popup, int index) = 0;

protected:
    // Never deleted through this interface.
    ~popup_message_Delegate() = default;
};

class popup_message : public engine::Layer {
public:
    // Not autoreleased: the popup gives up its creation reference itself (dismiss).
    static popup_message* create();

    ~popup_message() override;
    bool init() override;
    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void onTouchMoved(engine::Touch* touch, engine::Event* event) override;
    void onTouchEnded(engine::Touch* touch, engine::Event* event) override;
    // Leaving the stage without dismiss (the scene was replaced under the popup).
    void onExit() override;

    void setIndex(int i);
    void setDelegate(popup_message_Delegate* d);
    void setMesasge(const std::string& text);
    void show();
    void dismiss();
    void popup_message_onClickOk(engine::Ref* sender);
    void popup_message_onClickCancel(engine::Ref* sender);

    int index = 0;
    popup_message_Delegate* delegate = nullptr;
    // The question; while unset the panel shows no text.
    std::optional<std::string> message;
    engine::Label* messageLabel = nullptr;
    engine::MenuItemImage* okItem = nullptr;
    engine::MenuItemImage* noItem = nullptr;
    engine::Scene* scene = nullptr;
    engine::Sprite* bg = nullptr;

private:
    friend popup_message* PopupPattern::create<popup_message>();
    popup_message() = default;

    PopupPattern::CreationReference creation_;
};
