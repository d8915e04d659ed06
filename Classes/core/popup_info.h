// popup_info: the help popup of the maps and games. It shows a picture on a panel with a close
// button and, when asked, freezes the game (main loop and music) half a second after it opens.
#pragma once

#include <string>

#include "core/PopupPattern.h"
#include "engine/scene.h"

namespace engine {
class ClipNode;
class MenuItemImage;
class Ref;
class Sprite;
}  // namespace engine

class popup_info : public engine::Layer {
public:
    // Not autoreleased: the popup gives up its creation reference itself (dismiss).
    static popup_info* create();

    ~popup_info() override;
    bool init() override;
    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void onTouchMoved(engine::Touch* touch, engine::Event* event) override;
    void onTouchEnded(engine::Touch* touch, engine::Event* event) override;
    // Leaving the stage without dismiss (the scene was replaced under the popup).
    void onExit() override;

    void show();
    void dismiss();
    void setIndex(int i);
    void popup_info_onClickOk(engine::Ref* sender);
    void pausegame();

    // Set by the opener before show().
    std::string imagePath;
    std::string clipPath;
    int pauseFlag = 0;
    int index = 0;
    engine::MenuItemImage* closeItem = nullptr;
    engine::Scene* scene = nullptr;
    engine::Sprite* bg = nullptr;
    engine::ClipNode* clipNode = nullptr;

private:
    friend popup_info* PopupPattern::create<popup_info>();
    popup_info() = default;
    // Restarts what pausegame() stopped.
    static void resumeGame();

    PopupPattern::CreationReference creation_;
    bool pausedGame_ = false;
};
