/*
 * Builds the result card in two stages: init makes the buttons and notes the running scene, then
 * show lays out the card from the fields the opener has set in between. Either button dismisses
 * the popup first and changes the scene after that. The reference from create is handled by
 * creation_, both in dismiss and when the popup leaves the stage.
 */
#include "sheep/popup_sheep.h"

#include <string>

#include "core/SceneChanges.h"
#include "engine/audio.h"
#include "engine/clip_node.h"
#include "engine/director.h"
#include "engine/label.h"
#include "engine/log.h"
#include "engine/menu.h"
#include "engine/settings_store.h"
#include "engine/sprite.h"

namespace {

constexpr const char* kCard = "img/sheep/sheep_result_bg.png";
constexpr const char* kFont = "img/sheep/sheep_result_font.png";
constexpr float kPopInSeconds = 0.3f;

// A number of the card, without leading zero, in the game's clock font.
engine::Label* numberLabel(int value, const engine::Vec2& at) {
    // The font picture starts at '0' and a character's distance from it picks the cell, so '7'
    // takes cell 7. A minus sign comes before '0' and has no cell, so values must not be negative.
    engine::Label* label = engine::Label::createWithCharMap(kFont, 37, 46, '0');
    label->setString(std::to_string(value));
    label->setAnchorPoint({0.5f, 0.5f});
    label->setPosition(at);
    return label;
}

}  // namespace

popup_sheep* popup_sheep::create() {
    return PopupPattern::create<popup_sheep>();
}

popup_sheep::~popup_sheep() {
    engine::log("popup_sheep::~popup_sheep()");
}

bool popup_sheep::init() {
    // No base layer init: the popup has no size of its own and lays out in window coordinates.
    index = 0;

    // The Chinese card has buttons of its own; every other language shares one pair.
    const bool chinese = engine::SettingsStore::getInstance()->getIntegerForKey("language") == 2;
    const std::string replay =
        chinese ? "img/sheep/sheep_result_bt_01_2.png" : "img/sheep/sheep_result_bt_01.png";
    const std::string leave =
        chinese ? "img/sheep/sheep_result_bt_02_2.png" : "img/sheep/sheep_result_bt_02.png";
    // The same picture serves for the normal and the pressed look. Until show puts them in menus,
    // both items have no parent, and these raw pointers do not keep them alive.
    replayItem = engine::MenuItemImage::create(
        replay, replay, [this](engine::Ref* sender) { popup_sheep_onClickOk(sender); });
    leaveItem = engine::MenuItemImage::create(
        leave, leave, [this](engine::Ref* sender) { popup_sheep_onClickCancel(sender); });
    replayItem->setName("replay");
    leaveItem->setName("back to yard");

    // Kept for show, which attaches the popup to this scene.
    scene = engine::Director::getInstance()->getRunningScene();
    PopupPattern::listenSwallowing(this);
    // The opener must set the flag after create, or it is cleared here.
    isNewRecord = false;
    return true;
}

// Claims every touch, so with the swallowing listener a tap beside the buttons goes no further.
bool popup_sheep::onTouchBegan(engine::Touch*, engine::Event*) {
    return true;
}

void popup_sheep::onTouchMoved(engine::Touch*, engine::Event*) {}

void popup_sheep::onTouchEnded(engine::Touch*, engine::Event*) {}

// A second call would build another card and hand over buttons that already have a parent.
void popup_sheep::show() {
    const engine::Size win = engine::Director::getInstance()->getWinSize();

    // Added before the card, so this translucent white sheet lies behind it.
    addChild(
        engine::LayerColor::create(engine::Color4B(255, 255, 255, 100), win.width, win.height));

    bg = engine::Sprite::create(kCard);
    bg->setPosition(win.width / 2, win.height / 2);
    addChild(bg);
    const engine::Size card = bg->getContentSize();

    // In the card's own coordinates: on a card of 800 by 600 the minutes stand at (190, 285) and
    // the seconds at (435, 285).
    bg->addChild(numberLabel(minutes, {card.width / 2 - 210, card.height / 2 - 15}), 1);
    bg->addChild(numberLabel(seconds, {card.width / 2 + 35, card.height / 2 - 15}), 1);

    // Both play their own timeline from the start; no label is asked for.
    backClip = engine::ClipNode::create("lwf/sheep_pop2/sheep_pop2.lwf");
    backClip->setPosition(185, 540);
    // The negative z-order draws the clip behind the card's own picture.
    bg->addChild(backClip, -1);

    recordClip = engine::ClipNode::create("lwf/sheep_pop1/sheep_pop1.lwf");
    recordClip->setPosition(90, 290);
    // The clip is made without a record too and just stays hidden.
    recordClip->setVisible(isNewRecord);
    bg->addChild(recordClip, 1);

    bg->addChild(PopupPattern::buttonMenu(replayItem, {card.width / 2 - 150, 80}));
    bg->addChild(PopupPattern::buttonMenu(leaveItem, {card.width / 2 + 150, 80}));

    PopupPattern::popIn(bg, kPopInSeconds);
    PopupPattern::attach(this, scene);
}

void popup_sheep::setIndex(int i) {
    index = i;
}

void popup_sheep::popup_sheep_onClickOk(engine::Ref*) {
    PopupPattern::playButtonSound();
    // The game's music goes on until the new game replaces it.
    dismiss();
    // dismiss may have freed the popup, so no member is used from here on.
    goToSheepJump();
}

void popup_sheep::popup_sheep_onClickCancel(engine::Ref*) {
    engine::AudioEngine* audio = engine::AudioEngine::getInstance();
    // Comes before the button sound, which it would otherwise cut off.
    audio->stopAllEffects();
    audio->stopBackgroundMusic();
    PopupPattern::playButtonSound();
    dismiss();
    goToSheepYard();
}

void popup_sheep::dismiss() {
    creation_.dismiss(this);
}

void popup_sheep::onExit() {
    creation_.abandonOnExit(this);
    engine::Layer::onExit();
}
