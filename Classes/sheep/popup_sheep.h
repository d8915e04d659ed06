// popup_sheep: the card that ends a sheep-jumping game. It shows the game's time as minutes and
// seconds, a new-record animation when the time beat the record, and two buttons: replay (a new
// game) and leave (back to the sheep yard).
#pragma once

#include "core/PopupPattern.h"
#include "engine/scene.h"

namespace engine {
class ClipNode;
class MenuItemImage;
class Ref;
class Sprite;
}  // namespace engine

class popup_sheep : public engine::Layer {
public:
    // Not autoreleased: the popup gives up its creation reference itself (dismiss).
    static popup_sheep* create();

    ~popup_sheep() override;
    bool init() override;
    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void onTouchMoved(engine::Touch* touch, engine::Event* event) override;
    void onTouchEnded(engine::Touch* touch, engine::Event* event) override;
    // Leaving the stage without dismiss (the Back key replaced the game under the popup).
    void onExit() override;

    // Once, after the opener has set minutes, seconds and isNewRecord.
    void show();
    void dismiss();
    void setIndex(int i);
    // Replay.
    void popup_sheep_onClickOk(engine::Ref* sender);
    // Leave, to the sheep yard.
    void popup_sheep_onClickCancel(engine::Ref* sender);

    engine::ClipNode* backClip = nullptr;
    engine::ClipNode* recordClip = nullptr;
    int minutes = 0;
    int seconds = 0;
    bool isNewRecord = false;
    int index = 0;
    engine::MenuItemImage* replayItem = nullptr;
    engine::MenuItemImage* leaveItem = nullptr;
    engine::Scene* scene = nullptr;
    engine::Sprite* bg = nullptr;

private:
    friend popup_sheep* PopupPattern::create<popup_sheep>();
    popup_sheep() = default;

    PopupPattern::CreationReference creation_;
};
