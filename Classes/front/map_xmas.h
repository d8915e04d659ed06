// map_xmas: the Christmas map, the hub of the game in November and December. The farm map in
// winter dress: the Christmas tree with every ornament won, the ornament waiting to be hung after
// a Christmas carrot win, napping sheep, snow falling in front of everything but the promotion
// corner, and a carrot button to the Christmas carrot game; greeting, farmer, corner buttons, exit
// question and promotion are the farm map's, with a first visit that shows the ad panel uncounted.
#pragma once

#include <vector>

#include "core/popup_message.h"
#include "engine/event.h"
#include "engine/geometry.h"
#include "engine/scene.h"

class xmas_tree;

namespace engine {
class ClipNode;
class Menu;
class MenuItemImage;
class Ref;
class Sprite;
class Touch;
}  // namespace engine

class map_xmas : public engine::Layer, public popup_message_Delegate {
public:
    static engine::Scene* createScene();
    static map_xmas* create();
    // The running Christmas map, or null when none is running; the waiting ornament reaches the
    // tree through it.
    static map_xmas* sharedmap_xmas();

    ~map_xmas() override;
    void onEnter() override;
    void onExit() override;
    bool init() override;
    void onTouchesBegan(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
    void onTouchesMoved(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
    void onTouchesEnded(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
    void onKeyReleased(engine::KeyCode keyCode, engine::Event* event) override;
    void popup_message_onClickOk(popup_message* popup, int index) override;
    void popup_message_onClickCancel(popup_message* popup, int index) override;

    // The art, the tree and the waiting ornament, the sheep and the lamb, the greeting, the game
    // buttons and the snow timer.
    void createBG();
    // The farmer and his clip handlers.
    void createChar();
    // One snowflake; the snow timer's callback (the time is not used).
    void createSnow(float dt);

    void callbackBarn(engine::Ref* sender);
    void callbackCarrot(engine::Ref* sender);
    void callbackSheep(engine::Ref* sender);
    void callbackInfo(engine::Ref* sender);
    void callbackBadge(engine::Ref* sender);
    void callbackHome(engine::Ref* sender);

    void sayHello();
    void saynewBadge();
    void sayMission();
    void sayJoke();

    // Badge 16 once badges 1 to 15 are all earned; run on every entry.
    void checkAllbadge();

    // Bound to nothing: 1 starts the farmer's breath, 2 his laugh.
    void setChar(int state);
    // Bound to nothing: opens the maker's-apps panel.
    void openCroosPopup();

    engine::Size visibleSize;
    engine::ClipNode* moleNode = nullptr;
    engine::ClipNode* nappingSheep1 = nullptr;
    engine::ClipNode* nappingSheep2 = nullptr;
    engine::ClipNode* nappingSheep3 = nullptr;
    engine::MenuItemImage* badgeItem = nullptr;
    engine::Sprite* newBadgeMark = nullptr;
    engine::ClipNode* farmer = nullptr;
    engine::Menu* carrotMenu = nullptr;
    engine::Menu* sheepMenu = nullptr;
    xmas_tree* tree = nullptr;

protected:
    map_xmas() = default;
};
