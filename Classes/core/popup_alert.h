// popup_alert: a panel with one line of text and no button. Nothing closes it but its scene going
// (popup_alert_onClickOk would, but no button is bound to it).
#pragma once

#include <string>

#include "core/PopupPattern.h"
#include "engine/scene.h"

namespace engine {
class Label;
class Ref;
class Sprite;
}  // namespace engine

class popup_alert : public engine::Layer {
public:
    // Not autoreleased: the popup gives up its creation reference itself (dismiss).
    static popup_alert* create();

    ~popup_alert() override;
    bool init() override;
    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void onTouchMoved(engine::Touch* touch, engine::Event* event) override;
    void onTouchEnded(engine::Touch* touch, engine::Event* event) override;
    // Leaving the stage without dismiss (the scene was replaced under the popup).
    void onExit() override;

    void setIndex(int i);
    void show();
    void dismiss();
    void popup_alert_onClickOk(engine::Ref* sender);

    // Shown by show(); the caller sets it directly.
    std::string text;
    engine::Label* messageLabel = nullptr;
    int index = 0;
    engine::Scene* scene = nullptr;
    engine::Sprite* bg = nullptr;

private:
    friend popup_alert* PopupPattern::create<popup_alert>();
    popup_alert() = default;

    PopupPattern::CreationReference creation_;
};
