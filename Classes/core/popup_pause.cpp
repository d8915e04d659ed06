/*
 * Covers the scene with a pale veil, a "paused" picture and three buttons whose taps go to a
 * delegate. init() makes the buttons and remembers the running scene; show() lays everything out
 * around the window's centre and attaches the popup to that scene. The popup doesn't stop or
 * restart the game itself: that, and calling dismiss(), is left to the delegate. If the scene goes
 * first, onExit() gives up the creation reference.
 */
#include "core/popup_pause.h"

#include <string>

#include "engine/director.h"
#include "engine/log.h"
#include "engine/menu.h"
#include "engine/settings_store.h"
#include "engine/sprite.h"

namespace {

constexpr const char* kPlayButton = "img/btn/dozytale_pause_02.png";
constexpr const char* kPrevButton = "img/btn/dozytale_pause_01.png";
constexpr const char* kNextButton = "img/btn/dozytale_pause_03.png";

// The "paused" picture of the stored language; a value the game never stores shows English.
std::string pausePicturePath() {
    int language = engine::SettingsStore::getInstance()->getIntegerForKey("language");
    // Both -1 and 7 become 0, so the path always ends in 0, 1 or 2.
    if (language < 0 || language > 2) language = 0;
    return "img/btn/dozytale_pause_tx_" + std::to_string(language) + ".png";
}

}  // namespace

popup_pause* popup_pause::create() {
    return PopupPattern::create<popup_pause>();
}

popup_pause::~popup_pause() {
    engine::log("popup_pause::~popup_pause()");
}

bool popup_pause::init() {
    // No base layer init: the popup has no size of its own and lays out in window coordinates.
    index = 0;
    message.reset();
    playItem = engine::MenuItemImage::create(
        kPlayButton, kPlayButton, [this](engine::Ref* sender) { popup_pause_onClickPlay(sender); });
    prevItem = engine::MenuItemImage::create(
        kPrevButton, kPrevButton, [this](engine::Ref* sender) { popup_pause_onClickPre(sender); });
    nextItem = engine::MenuItemImage::create(
        kNextButton, kNextButton, [this](engine::Ref* sender) { popup_pause_onClickNext(sender); });
    playItem->setName("play");
    prevItem->setName("previous");
    nextItem->setName("next");
    scene = engine::Director::getInstance()->getRunningScene();
    PopupPattern::listenSwallowing(this);
    return true;
}

bool popup_pause::onTouchBegan(engine::Touch*, engine::Event*) {
    return true;
}

void popup_pause::onTouchMoved(engine::Touch*, engine::Event*) {}

void popup_pause::onTouchEnded(engine::Touch*, engine::Event*) {}

void popup_pause::setDelegate(popup_pause_Delegate* d) {
    delegate = d;
}

void popup_pause::setIndex(int i) {
    index = i;
}

void popup_pause::setMesasge(const std::string& text) {
    message = text;
}

void popup_pause::show() {
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    const float cx = win.width / 2;
    const float cy = win.height / 2;

    addChild(engine::LayerColor::create(engine::Color4B(255, 255, 255, 100), win.width, win.height),
             0);

    // There is no panel here: picture and buttons are direct children of the popup, placed in
    // window coordinates, and appear at once without the pop-in.
    pausePicture = engine::Sprite::create(pausePicturePath());
    pausePicture->setPosition(cx, cy + 120);
    addChild(pausePicture, 0);

    // In a 1280 by 720 window the centre is (640, 360), so play lands at (640, 320), previous at
    // (440, 320) and next at (840, 320), below the picture at (640, 480).
    addChild(PopupPattern::buttonMenu(playItem, {cx, cy - 40}), 0);
    addChild(PopupPattern::buttonMenu(prevItem, {cx - 200, cy - 40}), 0);
    addChild(PopupPattern::buttonMenu(nextItem, {cx + 200, cy - 40}), 0);

    PopupPattern::attach(this, scene);
}

void popup_pause::popup_pause_onClickPlay(engine::Ref*) {
    // The index goes along unchanged, so one delegate can tell several popups apart. The delegate
    // may destroy the popup during this call, so nothing may use a member after it.
    if (delegate) delegate->popup_pause_onClickPlay(this, index);
}

void popup_pause::popup_pause_onClickPre(engine::Ref*) {
    if (delegate) delegate->popup_pause_onClickPre(this, index);
}

void popup_pause::popup_pause_onClickNext(engine::Ref*) {
    if (delegate) delegate->popup_pause_onClickNext(this, index);
}

void popup_pause::dismiss() {
    creation_.dismiss(this);
}

void popup_pause::onExit() {
    // Does nothing after dismiss(). Otherwise the release is only queued, so the object is still
    // alive for the base call that follows.
    creation_.abandonOnExit(this);
    engine::Layer::onExit();
}
