// popup_gate: the multiplication gate for grown-ups. A right answer performs the opener's action
// (open the parents' page, the maker's app page or the maker's-apps panel); any answer, and a
// touch that ends off the board, closes the gate.
#pragma once

#include "core/PopupPattern.h"
#include "engine/scene.h"

namespace engine {
class Ref;
class Sprite;
}  // namespace engine

class popup_gate : public engine::Layer {
public:
    // What a right answer opens; the opener sets `gateAction` between create() and show().
    enum { kParentsPage = 1, kCompanyApp = 2, kShopPanel = 3 };

    // Not autoreleased: the gate gives up its creation reference itself (dismiss).
    static popup_gate* create();

    ~popup_gate() override;
    bool init() override;
    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void onTouchMoved(engine::Touch* touch, engine::Event* event) override;
    // A touch that ends outside the board closes the gate.
    void onTouchEnded(engine::Touch* touch, engine::Event* event) override;
    // Leaving the stage without dismiss (the scene was replaced under the gate).
    void onExit() override;

    void setIndex(int i);
    void show();
    // Clears the flags the gate's opener set (unless the gate opened the parents' page), then
    // removes and releases the gate.
    void dismiss();
    // An answer button: the sender's tag is its number.
    void popup_gate_onClickOk(engine::Ref* sender);

    int index = 0;
    // 1 parents' page, 2 maker's app page, 3 maker's-apps panel.
    int gateAction = 0;
    // Set once a right answer has opened the parents' page.
    bool parentsOpened = false;
    engine::Scene* scene = nullptr;
    engine::Sprite* bg = nullptr;
    int factorA = 0;
    int factorB = 0;

private:
    friend popup_gate* PopupPattern::create<popup_gate>();
    popup_gate() = default;

    PopupPattern::CreationReference creation_;
};
