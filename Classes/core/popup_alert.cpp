/*
 * Shows a dimmed, touch-blocking panel with a text. create() runs init(), which remembers the
 * scene running at that moment; the caller then fills in text, and show() builds veil, panel and
 * label and attaches the popup to the remembered scene. The label is built from text inside
 * show(), so a later change to text does not reach the screen.
 */
#include "core/popup_alert.h"

#include "engine/director.h"
#include "engine/label.h"
#include "engine/log.h"
#include "engine/sprite.h"

namespace {
constexpr const char* kPanel = "img/popup/popup_bg.png";
constexpr int kPanelZOrder = 10;
constexpr float kPopInSeconds = 0.3f;
}  // namespace

popup_alert* popup_alert::create() {
    return PopupPattern::create<popup_alert>();
}

popup_alert::~popup_alert() {
    engine::log("popup_alert::~popup_alert()");
}

bool popup_alert::init() {
    // No base layer init: the popup has no size of its own and lays out in window coordinates.
    text.clear();
    index = 0;
    scene = engine::Director::getInstance()->getRunningScene();
    PopupPattern::listenSwallowing(this);
    return true;
}

// Claiming the touch lets the swallowing listener keep it from whatever lies under the popup.
bool popup_alert::onTouchBegan(engine::Touch*, engine::Event*) {
    return true;
}

void popup_alert::onTouchMoved(engine::Touch*, engine::Event*) {}

void popup_alert::onTouchEnded(engine::Touch*, engine::Event*) {}

void popup_alert::setIndex(int i) {
    index = i;
}

void popup_alert::show() {
    const engine::Size win = engine::Director::getInstance()->getWinSize();

    addChild(engine::LayerColor::create(engine::Color4B(0, 0, 0, 100), win.width, win.height), 0);

    bg = engine::Sprite::create(kPanel);
    bg->setPosition(win.width / 2, win.height / 2);
    addChild(bg, kPanelZOrder);
    const engine::Size panel = bg->getContentSize();

    // The text box is as wide as the panel and half as high: a 600 by 400 panel gives 600 by 200,
    // centred at (300, 200).
    messageLabel = engine::Label::createWithSystemFont(
        text, "Arial", 45, engine::Size(panel.width, panel.height / 2),
        engine::TextHAlignment::CENTER, engine::TextVAlignment::CENTER);
    messageLabel->setAnchorPoint({0.5f, 0.5f});
    messageLabel->setPosition(panel.width / 2, panel.height / 2);
    messageLabel->setColor(engine::Color3B(0, 0, 0));
    bg->addChild(messageLabel, 10);

    PopupPattern::popIn(bg, kPopInSeconds);
    PopupPattern::attach(this, scene);
}

void popup_alert::popup_alert_onClickOk(engine::Ref*) {
    PopupPattern::playButtonSound();
    dismiss();
}

// The popup may be destroyed on return, so callers must not touch its members afterwards.
void popup_alert::dismiss() {
    creation_.dismiss(this);
}

void popup_alert::onExit() {
    creation_.abandonOnExit(this);
    engine::Layer::onExit();
}
