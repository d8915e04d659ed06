// map_page: the farm map, the hub of the game outside November and December. Farm art (Halloween
// art in October), grazing lambs and a farmer who laughs and jokes when tapped, a greeting chosen
// from what happened since launch, the three pulsing game buttons, the help, badge and home
// buttons, the promotion corner, and the exit question on the Back key.
#pragma once

#include <vector>

#include "core/popup_message.h"
#include "engine/event.h"
#include "engine/geometry.h"
#include "engine/scene.h"

namespace engine {
class ClipNode;
class Menu;
class MenuItemImage;
class Ref;
class Sprite;
class Touch;
}  // namespace engine

class map_page : public engine::Layer, public popup_message_Delegate {
public:
    static engine::Scene* createScene();
    static map_page* create();
    // The running farm map, or null when none is running.
    static map_page* sharedmap_page();

    ~map_page() override;
    void onEnter() override;
    void onExit() override;
    bool init() override;
    void onTouchesBegan(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
    void onTouchesMoved(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
    void onTouchesEnded(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
    void onKeyReleased(engine::KeyCode keyCode, engine::Event* event) override;
    void popup_message_onClickOk(popup_message* popup, int index) override;
    void popup_message_onClickCancel(popup_message* popup, int index) override;

    // The art, the lambs, the greeting and the game buttons.
    void createBG();
    // The farmer and his clip handlers.
    void createChar();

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
    engine::ClipNode* pondDuckNode = nullptr;
    engine::ClipNode* chimneyNode = nullptr;
    engine::ClipNode* smokeNode = nullptr;
    engine::ClipNode* lamb1 = nullptr;
    engine::ClipNode* lamb2 = nullptr;
    engine::ClipNode* lamb3 = nullptr;
    engine::MenuItemImage* badgeItem = nullptr;
    engine::Sprite* newBadgeMark = nullptr;
    engine::ClipNode* farmer = nullptr;
    engine::Menu* carrotMenu = nullptr;
    engine::Menu* sheepMenu = nullptr;

protected:
    map_page() = default;
};
