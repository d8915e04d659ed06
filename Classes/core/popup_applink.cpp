/*
 * Shows one picture, chosen by number and stored language, on a panel over a dark veil. create()
 * runs init(), which makes the close button and remembers the running scene; the opener may then
 * set pictureNo, and show() builds the panel and attaches the popup to that scene. The close
 * button leads to dismiss(), which gives up the creation reference, while onExit() covers a scene
 * that goes first.
 */
#include "core/popup_applink.h"

#include <cstdio>

#include "engine/director.h"
#include "engine/log.h"
#include "engine/menu.h"
#include "engine/settings_store.h"
#include "engine/sprite.h"

namespace {
constexpr const char* kPanel = "img/popup/parents02_pop_bg.png";
constexpr const char* kCloseButton = "img/popup/parents02_pop_bt01.png";
constexpr float kPopInSeconds = 0.2f;
}  // namespace

popup_applink* popup_applink::create() {
    return PopupPattern::create<popup_applink>();
}

popup_applink::~popup_applink() {
    engine::log("popup_applink::~popup_applink()");
}

bool popup_applink::init() {
    // No base layer init: the popup has no size of its own and lays out in window coordinates.
    pictureNo = 0;
    closeItem = engine::MenuItemImage::create(
        kCloseButton, kCloseButton,
        [this](engine::Ref* sender) { popup_datepicker_onClickCancel(sender); });
    closeItem->setName("close");
    scene = engine::Director::getInstance()->getRunningScene();
    PopupPattern::listenSwallowing(this);
    return true;
}

bool popup_applink::onTouchBegan(engine::Touch*, engine::Event*) {
    return true;
}

void popup_applink::onTouchMoved(engine::Touch*, engine::Event*) {}

void popup_applink::onTouchEnded(engine::Touch*, engine::Event*) {}

void popup_applink::show() {
    const engine::Size win = engine::Director::getInstance()->getWinSize();

    addChild(engine::LayerColor::create(engine::Color4B(0, 0, 0, 150), win.width, win.height), 0);

    bg = engine::Sprite::create(kPanel);
    bg->setPosition(win.width / 2, win.height / 2);
    addChild(bg, 0);
    const engine::Size panel = bg->getContentSize();

    char path[64];
    // Picture 3 in language 1 gives "img/popup/parents02_pop_img03_1.png". The 0 before the number
    // is literal, so 12 would give "img012". Even two 11-character ints fit in the 64 bytes.
    std::snprintf(path, sizeof path, "img/popup/parents02_pop_img0%d_%d.png", pictureNo,
                  engine::SettingsStore::getInstance()->getIntegerForKey("language"));
    engine::Sprite* picture = engine::Sprite::create(path);
    picture->setPosition(panel.width / 2, panel.height / 2);
    bg->addChild(picture, 0);

    bg->addChild(PopupPattern::buttonMenu(closeItem, {panel.width - 70, panel.height - 57}), 0);

    PopupPattern::popIn(bg, kPopInSeconds);
    PopupPattern::attach(this, scene);
}

void popup_applink::popup_datepicker_onClickCancel(engine::Ref*) {
    dismiss();
}

void popup_applink::dismiss() {
    // Played here rather than in the click handler, so a dismiss() called from code sounds too.
    PopupPattern::playButtonSound();
    creation_.dismiss(this);
}

void popup_applink::onExit() {
    creation_.abandonOnExit(this);
    engine::Layer::onExit();
}
