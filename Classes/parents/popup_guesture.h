// popup_guesture: the swipe gate for grown-ups. It shows a direction (up or down); two fingers
// put down together and one of them moved more than 100 points that way pass it and perform the
// opener's action (open the parents' page, or the maker's app page). Lifting a finger first
// closes it.
#pragma once

#include <vector>

#include "core/PopupPattern.h"
#include "engine/geometry.h"
#include "engine/scene.h"

namespace engine {
class Sprite;
}  // namespace engine

class popup_guesture : public engine::Layer {
public:
    enum { kUp = 1, kDown = 2 };
    // What a pass opens; the opener sets `gateAction` between create() and show().
    enum { kParentsPage = 1, kCompanyApp = 2 };

    // Not autoreleased: the gate gives up its creation reference itself (dismiss).
    static popup_guesture* create();

    ~popup_guesture() override;
    bool init() override;
    void onTouchesBegan(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
    void onTouchesMoved(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
    void onTouchesEnded(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
    // Leaving the stage without dismiss (the scene was replaced under the gate).
    void onExit() override;

    void setIndex(int i);
    void show();
    void dismiss();

    // 1 up, 2 down; drawn by show().
    int direction = 0;
    // 2 after two fingers came down together, else 0.
    int touchState = 0;
    // The two fingers of the swipe, by touch id (a touch object does not outlive its finger),
    // and where each came down.
    int firstTouchId = -1;
    int secondTouchId = -1;
    engine::Vec2 firstStart;
    engine::Vec2 secondStart;
    // 1 parents' page, 2 maker's app page.
    int gateAction = 0;
    int index = 0;
    engine::Scene* scene = nullptr;
    engine::Sprite* bg = nullptr;

private:
    friend popup_guesture* PopupPattern::create<popup_guesture>();
    popup_guesture() = default;
    // Passes the gate: closes it, then performs `action`.
    static void pass(popup_guesture* gate, int action);

    PopupPattern::CreationReference creation_;
};
