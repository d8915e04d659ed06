// carrot_wrong: the loss popup of both carrot games. It shows the losing picture with its
// animation and the fail sound, clears any ornament still waiting for the Christmas tree, and
// offers replay and home.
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

class carrot_wrong : public engine::Layer {
public:
    // Not autoreleased: the popup gives up its creation reference itself (dismiss).
    static carrot_wrong* create();

    ~carrot_wrong() override;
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
    void carrot_wrong_onClickOk(engine::Ref* sender);
    // Home: the map of the season.
    void carrot_wrong_onClickCancel(engine::Ref* sender);
    // The fail sound.
    void playSound();

    engine::ClipNode* endingClip = nullptr;
    int index = 0;
    engine::MenuItemImage* replayItem = nullptr;
    engine::MenuItemImage* homeItem = nullptr;
    engine::Scene* scene = nullptr;
    engine::Sprite* bg = nullptr;

private:
    friend carrot_wrong* PopupPattern::create<carrot_wrong>();
    carrot_wrong() = default;

    PopupPattern::CreationReference creation_;
};
