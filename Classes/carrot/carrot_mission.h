// carrot_mission: tells the child which kind to pull. It shows the mission's picture over the
// carrot game with two mission voices, and the first touch anywhere closes it and starts the
// game's ready sequence. It has no button, and the closing touch is not taken: it goes on to
// whatever lies beneath (the back or help button acts too).
#pragma once

#include "core/PopupPattern.h"
#include "engine/scene.h"

namespace engine {
class Event;
class Sprite;
class Touch;
}  // namespace engine

class carrot_mission : public engine::Layer {
public:
    // Not autoreleased: the popup gives up its creation reference itself (dismiss).
    static carrot_mission* create();

    ~carrot_mission() override;
    bool init() override;
    // Closes the popup and readies the running game; returns false, so the touch goes on.
    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void onTouchMoved(engine::Touch* touch, engine::Event* event) override;
    void onTouchEnded(engine::Touch* touch, engine::Event* event) override;
    // Leaving the stage without dismiss (the game was left under the popup).
    void onExit() override;

    void show();
    // The second mission voice, 4.5 s after show().
    void saymission();
    void dismiss();
    void setIndex(int i);

    // 1 to 4 on the farm (4 the Halloween mission), 5 to 7 at Christmas; set before show().
    int mission = 0;
    int index = 0;
    engine::Scene* scene = nullptr;
    engine::Sprite* picture = nullptr;

private:
    friend carrot_mission* PopupPattern::create<carrot_mission>();
    carrot_mission() = default;

    PopupPattern::CreationReference creation_;
};
