// carrot_result: the win popup of both carrot games. It shows the ending picture of the mission
// won with its animation, a praise voice and the clear sound, awards the mission's badge, leaves
// the Christmas map the ornament of a Christmas win, and offers replay and home.
#pragma once

#include "core/PopupPattern.h"
#include "engine/scene.h"

namespace engine {
class ClipNode;
class Event;
class MenuItemImage;
class Ref;
class Sprite;
class Touch;
}  // namespace engine

class carrot_result : public engine::Layer {
public:
    // Not autoreleased: the popup gives up its creation reference itself (dismiss).
    static carrot_result* create();

    ~carrot_result() override;
    bool init() override;
    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void onTouchMoved(engine::Touch* touch, engine::Event* event) override;
    void onTouchEnded(engine::Touch* touch, engine::Event* event) override;
    // Leaving the stage without dismiss (the game was left under the popup).
    void onExit() override;

    void show();
    void dismiss();
    void setIndex(int i);
    // Replay: a new carrot game of the season.
    void carrot_result_onClickOk(engine::Ref* sender);
    // Home: the map of the season.
    void carrot_result_onClickCancel(engine::Ref* sender);
    // The clear sound.
    void playSound();
    // One of three praise voices.
    void playSound2();

    engine::ClipNode* endingClip = nullptr;
    // The mission won, 1 to 7; set before show().
    int mission = 0;
    int index = 0;
    engine::MenuItemImage* replayItem = nullptr;
    engine::MenuItemImage* homeItem = nullptr;
    engine::Scene* scene = nullptr;
    engine::Sprite* bg = nullptr;

private:
    friend carrot_result* PopupPattern::create<carrot_result>();
    carrot_result() = default;

    PopupPattern::CreationReference creation_;
};
