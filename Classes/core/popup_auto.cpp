/*
 * Shows a short notice that needs no answer and goes away by itself. The caller sets the message
 * between create() and show(); show() builds the panel, starts the pop-in and the closing timer
 * together, and attaches the popup to the scene remembered in init(). The timer ends in dismiss(),
 * unless the scene goes first and onExit() hands over the creation reference.
 */
#include "core/popup_auto.h"

#include "engine/action.h"
#include "engine/director.h"
#include "engine/label.h"
#include "engine/log.h"
#include "engine/sprite.h"

namespace {
constexpr const char* kPanel = "img/popup/popup_bg.png";
constexpr float kPopInSeconds = 0.3f;
// Includes the 0.3 s pop-in, which runs alongside the wait, so the panel stands at full size for
// about 0.9 s.
constexpr float kShownSeconds = 1.2f;
}  // namespace

popup_auto* popup_auto::create() {
    return PopupPattern::create<popup_auto>();
}

popup_auto::~popup_auto() {
    engine::log("popup_auto::~popup_auto()");
}

bool popup_auto::init() {
    // No base layer init: the popup has no size of its own and lays out in window coordinates.
    index = 0;
    message.reset();
    scene = engine::Director::getInstance()->getRunningScene();
    PopupPattern::listenSwallowing(this);
    return true;
}

bool popup_auto::onTouchBegan(engine::Touch*, engine::Event*) {
    return true;
}

void popup_auto::onTouchMoved(engine::Touch*, engine::Event*) {}

void popup_auto::onTouchEnded(engine::Touch*, engine::Event*) {}

void popup_auto::setIndex(int i) {
    index = i;
}

// Only stored here; show() turns it into a label, so it must be set before. An empty string still
// counts as set.
void popup_auto::setMesasge(const std::string& text) {
    message = text;
}

void popup_auto::show() {
    const engine::Size win = engine::Director::getInstance()->getWinSize();

    addChild(engine::LayerColor::create(engine::Color4B(0, 0, 0, 100), win.width, win.height), 0);

    bg = engine::Sprite::create(kPanel);
    bg->setPosition(win.width / 2, win.height / 2);
    addChild(bg, 0);
    const engine::Size panel = bg->getContentSize();

    if (message) {
        // Leaves a margin of 50 on each side: a 600 by 400 panel gives a 500 by 300 text box
        // centred at (300, 200).
        messageLabel = engine::Label::createWithSystemFont(
            *message, "Arial", 31, engine::Size(panel.width - 100, panel.height - 100),
            engine::TextHAlignment::CENTER, engine::TextVAlignment::CENTER);
        messageLabel->setAnchorPoint({0.5f, 0.5f});
        messageLabel->setPosition(panel.width / 2, panel.height / 2);
        messageLabel->setColor(engine::Color3B(77, 54, 9));
        bg->addChild(messageLabel, 0);
    }

    PopupPattern::popIn(bg, kPopInSeconds);

    // On the popup itself: the wait dies with it if its scene goes first.
    runAction(engine::Sequence::create(engine::DelayTime::create(kShownSeconds),
                                       engine::CallFunc::create([this] { dismiss(); })));

    PopupPattern::attach(this, scene);
}

void popup_auto::dismiss() {
    creation_.dismiss(this);
}

// After dismiss() the reference is already marked as given up, so this does nothing more than the
// base exit.
void popup_auto::onExit() {
    creation_.abandonOnExit(this);
    engine::Layer::onExit();
}
