/*
 * Passes a grown-up by a two-finger swipe in a direction drawn at random. onTouchesBegan arms the
 * gate and records both starting points, onTouchesMoved measures the travel against them, and pass
 * closes the gate before it performs the action. Lifting a finger ends the attempt and the gate
 * with it. The opener sets gateAction between create and show.
 */
#include "parents/popup_guesture.h"

#include <cstdio>

#include "core/Management.h"
#include "engine/director.h"
#include "engine/event_dispatcher.h"
#include "engine/event_listener.h"
#include "engine/log.h"
#include "engine/platform.h"
#include "engine/settings_store.h"
#include "engine/sprite.h"
#include "front/index_page.h"
#include "parents/apps_layer.h"

namespace {

constexpr float kPopInSeconds = 0.3f;
// How far a finger must travel the shown way to pass.
constexpr float kSwipeDistance = 100;

}  // namespace

popup_guesture* popup_guesture::create() {
    return PopupPattern::create<popup_guesture>();
}

popup_guesture::~popup_guesture() {
    engine::log("popup_guesture::~popup_guesture()");
}

bool popup_guesture::init() {
    // No base layer init: the gate has no size of its own and lays out in window coordinates.
    index = 0;
    touchState = 0;
    scene = engine::Director::getInstance()->getRunningScene();

    // Touches are taken as a group, since the gate has to see two fingers in one event; the other
    // gates listen for single touches.
    listenToTouchesAllAtOnce();
    return true;
}

void popup_guesture::setIndex(int i) {
    index = i;
}

void popup_guesture::show() {
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    const int language = engine::SettingsStore::getInstance()->getIntegerForKey("language");

    addChild(engine::LayerColor::create(engine::Color4B(255, 255, 255, 100), win.width, win.height),
             0);

    // Remainder 0 gives 1 (up) and remainder 1 gives 2 (down).
    direction = engine::platform::crand() % 2 + 1;

    char path[64];
    std::snprintf(path, sizeof path, "img/index_page/parents_pop_bg_%d.png", language);
    bg = engine::Sprite::create(path);
    bg->setPosition(win.width / 2, win.height / 2);
    // Veil and board share z 0, so the order of adding is what draws the board on top.
    addChild(bg, 0);
    const engine::Size board = bg->getContentSize();

    // Direction 2 with language 1 gives "img/index_page/parents_pop_tx_02_1.png".
    std::snprintf(path, sizeof path, "img/index_page/parents_pop_tx_0%d_%d.png", direction,
                  language);
    engine::Sprite* instruction = engine::Sprite::create(path);
    instruction->setPosition(board.width / 2, board.height / 2 - 40);
    bg->addChild(instruction, 0);

    PopupPattern::popIn(bg, kPopInSeconds);
    PopupPattern::attach(this, scene);
}

void popup_guesture::onTouchesBegan(const std::vector<engine::Touch*>& touches, engine::Event*) {
    engine::log("[%lu]", static_cast<unsigned long>(touches.size()));
    // Each new touch event disarms first, so only two fingers reported in the same event arm the
    // gate; one finger, three, or a second finger arriving in its own event leave it at 0.
    touchState = 0;
    if (touches.size() == 2) {
        firstTouchId = touches[0]->getId();
        secondTouchId = touches[1]->getId();
        firstStart = touches[0]->getLocation();
        secondStart = touches[1]->getLocation();
        touchState = 2;
        engine::log("2 touch");
    }
}

void popup_guesture::onTouchesMoved(const std::vector<engine::Touch*>& touches, engine::Event*) {
    if (touchState != 2 || touches.empty()) return;
    const engine::Touch* moving = touches.front();
    // Each finger is measured from where it came down: against the other finger's start, a
    // finger put down higher would pass "up" without moving at all.
    engine::Vec2 start;
    if (moving->getId() == firstTouchId)
        start = firstStart;
    else if (moving->getId() == secondTouchId)
        start = secondStart;
    else
        return;

    // Heights grow upwards: a finger that came down at 300 and is now at 401 has risen 101 and
    // passes "up", while exactly 100 is not enough.
    const float rise = moving->getLocation().y - start.y;
    if (direction == kUp && rise > kSwipeDistance) {
        engine::log("up");
        pass(this, gateAction);
    } else if (direction == kDown && rise < -kSwipeDistance) {
        engine::log("down");
        pass(this, gateAction);
    }
}

void popup_guesture::onTouchesEnded(const std::vector<engine::Touch*>&, engine::Event*) {
    if (index_page* title = index_page::sharedindex_page()) title->parentsOpen = false;
    dismiss();
}

// Static, with the action passed by value, so nothing here depends on the gate's members once it
// has been dismissed.
void popup_guesture::pass(popup_guesture* gate, int action) {
    PopupPattern::playButtonSound();
    // The gate may be gone from here on: only `action` is used.
    gate->dismiss();
    index_page* title = index_page::sharedindex_page();
    if (action == kParentsPage) {
        if (title) title->showParents();
    } else if (action == kCompanyApp) {
        // The app page opens, and parentsOpen is cleared, only while an apps_layer exists;
        // otherwise the gate just closes.
        if (apps_layer::sharedapps_layer()) {
            Management::sharedManagement()->openCompanyApp();
            if (title) title->parentsOpen = false;
        }
    }
}

void popup_guesture::dismiss() {
    creation_.dismiss(this);
}

void popup_guesture::onExit() {
    creation_.abandonOnExit(this);
    engine::Layer::onExit();
}
