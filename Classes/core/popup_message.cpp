/*
 * Asks a question with two buttons and hands the answer to a delegate. init() picks the button
 * pictures for the stored language and remembers the running scene; the opener then sets text,
 * index and delegate, and show() builds the panel and attaches the popup. A tap passes the popup
 * and its index to the delegate, which has to call dismiss() to close it. If the scene goes first,
 * onExit() gives up the creation reference instead.
 */
#include "core/popup_message.h"

#include <string>

#include "engine/director.h"
#include "engine/label.h"
#include "engine/log.h"
#include "engine/menu.h"
#include "engine/settings_store.h"
#include "engine/sprite.h"

namespace {

constexpr const char* kPanel = "img/popup/popup_bg.png";
constexpr float kPopInSeconds = 0.3f;

// "img/popup/popup_bt_<kind>_<language>.png", kind "ok01", "ok02", "no01" or "no02".
std::string buttonPicture(const char* kind, int language) {
    return std::string("img/popup/popup_bt_") + kind + "_" + std::to_string(language) + ".png";
}

}  // namespace

popup_message* popup_message::create() {
    return PopupPattern::create<popup_message>();
}

popup_message::~popup_message() {
    engine::log("popup_message::~popup_message()");
}

bool popup_message::init() {
    // No base layer init: the popup has no size of its own and lays out in window coordinates.
    index = 0;
    message.reset();

    std::string okNormal, okPressed, noNormal, noPressed;
    const int language = engine::SettingsStore::getInstance()->getIntegerForKey("language");
    if (language == 2) {
        // The Chinese buttons have no pressed picture of their own.
        okNormal = okPressed = "img/popup/popup_bt_ok01_2.png";
        noNormal = noPressed = "img/popup/popup_bt_no01_2.png";
    } else {
        // Languages other than 1 and 2 fall back to the 0 pictures: a stored 5 asks for
        // "popup_bt_ok01_0.png".
        const int n = language == 1 ? 1 : 0;
        okNormal = buttonPicture("ok01", n);
        okPressed = buttonPicture("ok02", n);
        noNormal = buttonPicture("no01", n);
        noPressed = buttonPicture("no02", n);
    }
    okItem = engine::MenuItemImage::create(
        okNormal, okPressed, [this](engine::Ref* sender) { popup_message_onClickOk(sender); });
    noItem = engine::MenuItemImage::create(
        noNormal, noPressed, [this](engine::Ref* sender) { popup_message_onClickCancel(sender); });
    okItem->setName("yes");
    noItem->setName("no");

    scene = engine::Director::getInstance()->getRunningScene();
    PopupPattern::listenSwallowing(this);
    return true;
}

bool popup_message::onTouchBegan(engine::Touch*, engine::Event*) {
    // Claiming the touch lets the swallowing listener keep it from whatever lies below the popup.
    return true;
}

void popup_message::onTouchMoved(engine::Touch*, engine::Event*) {}

void popup_message::onTouchEnded(engine::Touch*, engine::Event*) {}

void popup_message::setIndex(int i) {
    index = i;
}

void popup_message::setDelegate(popup_message_Delegate* d) {
    // A bare pointer, not owned: the delegate must stay valid for as long as the buttons can be
    // tapped.
    delegate = d;
}

void popup_message::setMesasge(const std::string& text) {
    // Read once, in show(), so text set later doesn't reach the label.
    message = text;
}

void popup_message::show() {
    const engine::Size win = engine::Director::getInstance()->getWinSize();

    addChild(engine::LayerColor::create(engine::Color4B(0, 0, 0, 150), win.width, win.height), 0);

    bg = engine::Sprite::create(kPanel);
    bg->setPosition(win.width / 2, win.height / 2);
    addChild(bg, 0);
    const engine::Size panel = bg->getContentSize();

    if (message) {
        // The text box is 100 smaller than the panel each way and sits 50 above its centre,
        // leaving room for the buttons. On a 600 by 400 panel it is 500 by 300 and spans heights
        // 100 to 400, while the buttons are centred at height 80.
        messageLabel = engine::Label::createWithSystemFont(
            *message, "Arial", 35, engine::Size(panel.width - 100, panel.height - 100),
            engine::TextHAlignment::CENTER, engine::TextVAlignment::CENTER);
        messageLabel->setAnchorPoint({0.5f, 0.5f});
        messageLabel->setPosition(panel.width / 2, panel.height / 2 + 50);
        messageLabel->setColor(engine::Color3B(102, 102, 102));
        bg->addChild(messageLabel, 0);
    }

    bg->addChild(PopupPattern::buttonMenu(okItem, {panel.width / 2 - 150, 80}), 0);
    bg->addChild(PopupPattern::buttonMenu(noItem, {panel.width / 2 + 150, 80}), 0);

    PopupPattern::popIn(bg, kPopInSeconds);
    PopupPattern::attach(this, scene);
}

// Without a delegate a tap does nothing and the popup stays open. No member is used after the
// call, because the delegate may have dismissed and destroyed the popup by then.
void popup_message::popup_message_onClickOk(engine::Ref*) {
    // No sound and no dismissal here: the delegate decides both.
    if (delegate) delegate->popup_message_onClickOk(this, index);
}

void popup_message::popup_message_onClickCancel(engine::Ref*) {
    if (delegate) delegate->popup_message_onClickCancel(this, index);
}

void popup_message::dismiss() {
    creation_.dismiss(this);
}

void popup_message::onExit() {
    creation_.abandonOnExit(this);
    engine::Layer::onExit();
}
