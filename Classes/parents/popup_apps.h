// popup_apps: the multiplication gate of the more-apps icon. A right answer asks the host for the
// app the icon showed; any answer, and a touch that ends off the board, closes the gate.
#pragma once

#include "core/PopupPattern.h"
#include "engine/scene.h"

namespace engine {
class Ref;
class Sprite;
}  // namespace engine

class popup_apps : public engine::Layer {
public:
    // Not autoreleased: the gate gives up its creation reference itself (dismiss).
    static popup_apps* create();

    ~popup_apps() override;
    bool init() override;
    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void onTouchMoved(engine::Touch* touch, engine::Event* event) override;
    // A touch that ends outside the board closes the gate.
    void onTouchEnded(engine::Touch* touch, engine::Event* event) override;
    // Leaving the stage without dismiss (the scene was replaced under the gate).
    void onExit() override;

    void setIndex(int i);
    void show();
    void dismiss();
    // An answer button: the sender's tag is its number.
    void popup_apps_onClickOk(engine::Ref* sender);

    // The app to ask the host for; the opener sets it before show().
    int index = 0;
    engine::Scene* scene = nullptr;
    engine::Sprite* bg = nullptr;
    int factorA = 0;
    int factorB = 0;

private:
    friend popup_apps* PopupPattern::create<popup_apps>();
    popup_apps() = default;

    PopupPattern::CreationReference creation_;
};
