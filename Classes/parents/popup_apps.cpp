/*
 * Runs one multiplication question over the scene that was running when the gate was created. The
 * opener calls create, setIndex and show in that order; show builds the veil, board and answers,
 * and keeps the two factors so that a tapped answer can be checked against them. Each way of
 * closing goes through creation_, either by dismiss or by onExit.
 */
#include "parents/popup_apps.h"

#include <string>

#include "core/Management.h"
#include "engine/director.h"
#include "engine/log.h"
#include "engine/settings_store.h"
#include "engine/sprite.h"
#include "parents/gate_question.h"

namespace {
constexpr int kVeilZOrder = 1;
constexpr int kBoardZOrder = 5;
constexpr float kPopInSeconds = 0.3f;
}  // namespace

popup_apps* popup_apps::create() {
    return PopupPattern::create<popup_apps>();
}

popup_apps::~popup_apps() {
    engine::log("popup_apps::~popup_apps()");
}

bool popup_apps::init() {
    // No base layer init: the gate has no size of its own and lays out in window coordinates.
    index = 0;
    scene = engine::Director::getInstance()->getRunningScene();
    PopupPattern::listenSwallowing(this);
    return true;
}

// Claiming each touch is what brings its end to onTouchEnded and, with the swallowing listener,
// keeps it from the layers below.
bool popup_apps::onTouchBegan(engine::Touch*, engine::Event*) {
    return true;
}

void popup_apps::onTouchMoved(engine::Touch*, engine::Event*) {}

void popup_apps::onTouchEnded(engine::Touch* touch, engine::Event*) {
    // bg is null until show has run, so an earlier touch closes nothing. The touch is converted to
    // this layer's space because the board's box is measured there.
    if (bg && !bg->getBoundingBox().containsPoint(convertTouchToNodeSpace(touch))) dismiss();
}

void popup_apps::setIndex(int i) {
    index = i;
}

void popup_apps::show() {
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    const int language = engine::SettingsStore::getInstance()->getIntegerForKey("language");

    addChild(engine::LayerColor::create(engine::Color4B(0, 0, 0, 180), win.width, win.height),
             kVeilZOrder);

    bg = engine::Sprite::create("img/moreapps/parents_pop_bg_" + std::to_string(language) + ".png");
    bg->setPosition(win.width / 2, win.height / 2);
    addChild(bg, kBoardZOrder);

    const gate_question::Factors factors =
        gate_question::ask(bg, [this](engine::Ref* sender) { popup_apps_onClickOk(sender); });
    factorA = factors.a;
    factorB = factors.b;

    PopupPattern::popIn(bg, kPopInSeconds);
    PopupPattern::attach(this, scene);
}

void popup_apps::popup_apps_onClickOk(engine::Ref* sender) {
    PopupPattern::playButtonSound();
    if (gate_question::isRight(sender, {factorA, factorB})) {
        engine::log("right");
        // Asked before dismiss, because index lives in the gate and the gate may be gone
        // afterwards.
        Management::sharedManagement()->moreApps(index);
    }
    // Right or wrong, one answer per gate.
    dismiss();
}

void popup_apps::dismiss() {
    creation_.dismiss(this);
}

void popup_apps::onExit() {
    creation_.abandonOnExit(this);
    engine::Layer::onExit();
}
