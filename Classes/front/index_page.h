// index_page: the title page. Title art and character by season, the season's music, the title
// voice, the start button to the map of the season, the parents' page waiting above the screen,
// the apps layer, and in the Christmas season falling snow and two eyes that follow the touch.
// The Back key asks whether to leave the game.
#pragma once

#include <vector>

#include "core/popup_message.h"
#include "engine/event.h"
#include "engine/geometry.h"
#include "engine/scene.h"

namespace engine {
class ClipNode;
class Ref;
class Sprite;
class Touch;
}  // namespace engine

class parents;

class index_page : public engine::Layer, public popup_message_Delegate {
public:
    static engine::Scene* createScene();
    static index_page* create();
    // The running title page, or null when none is running.
    static index_page* sharedindex_page();

    ~index_page() override;
    void onEnter() override;
    void onExit() override;
    bool init() override;
    void onTouchesBegan(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
    void onTouchesMoved(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
    void onTouchesEnded(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
    void onKeyReleased(engine::KeyCode keyCode, engine::Event* event) override;
    void popup_message_onClickOk(popup_message* popup, int index) override;
    void popup_message_onClickCancel(popup_message* popup, int index) override;

    void createBG();
    void callbackStart(engine::Ref* sender);
    void callbackParents(engine::Ref* sender);
    void showParents();
    void saytxt();
    void createSnow(float dt);

    // Kept for the toy corner and the old ways back, which no button is bound to.
    void hideParents();
    void callbackTouch(engine::Ref* sender);
    void callbackToy(engine::Ref* sender);
    void callbackToy2(engine::Ref* sender);

    engine::Size visibleSize;
    // Never created by the page; only callbackToy would show it.
    engine::ClipNode* toyNode = nullptr;
    engine::ClipNode* characterNode = nullptr;
    // A child parked at (0, h) until the parents button slides it down.
    parents* parentsPage = nullptr;
    bool toyShown = false;
    // The parents' page is open: the start and parents buttons ignore taps. Cleared by the page's
    // own close button.
    bool parentsOpen = false;
    // Christmas season only.
    engine::Sprite* leftEye = nullptr;
    engine::Sprite* rightEye = nullptr;

protected:
    index_page() = default;
};
