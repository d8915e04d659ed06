/*
 * Builds and runs a modal popup over the running scene. init prepares the two buttons and
 * remembers the scene, show hangs the picture, animation and buttons on one panel, starts the
 * delayed sound and attaches the popup to that scene. Either button dismisses the popup first and
 * then hands over to carrot_ending for the next scene, so init, show and dismiss must come in that
 * order.
 */
#include "carrot/carrot_wrong.h"

#include "carrot/carrot_ending.h"
#include "core/Management.h"
#include "engine/action.h"
#include "engine/audio.h"
#include "engine/clip_node.h"
#include "engine/director.h"
#include "engine/log.h"
#include "engine/menu.h"
#include "engine/sprite.h"

namespace {
constexpr float kPopInSeconds = 0.3f;
constexpr float kFailDelay = 1.0f;
}  // namespace

carrot_wrong* carrot_wrong::create() {
    return PopupPattern::create<carrot_wrong>();
}

carrot_wrong::~carrot_wrong() {
    engine::log("carrot_wrong::~carrot_wrong()");
}

bool carrot_wrong::init() {
    // No base layer init: the popup has no size of its own and lays out in window coordinates.
    index = 0;
    replayItem = carrot_ending::replayButton(
        [this](engine::Ref* sender) { carrot_wrong_onClickOk(sender); });
    homeItem = carrot_ending::homeButton(
        [this](engine::Ref* sender) { carrot_wrong_onClickCancel(sender); });
    // The popup will be attached to the scene running now, at creation, even if show comes later.
    scene = engine::Director::getInstance()->getRunningScene();
    PopupPattern::listenSwallowing(this);
    return true;
}

bool carrot_wrong::onTouchBegan(engine::Touch*, engine::Event*) {
    // Claiming the touch lets the swallowing listener keep it from the layers below.
    return true;
}

void carrot_wrong::onTouchMoved(engine::Touch*, engine::Event*) {}

void carrot_wrong::onTouchEnded(engine::Touch*, engine::Event*) {}

void carrot_wrong::show() {
    // A loss also drops an ornament won earlier and not yet hung on the tree.
    Management::sharedManagement()->pendingOrnament = 0;

    const engine::Size win = engine::Director::getInstance()->getWinSize();
    // A white veil at alpha 100 of 255, so the game stays visible behind. The panel shares its
    // z-order 0 and must be added after it to be drawn on top.
    addChild(engine::LayerColor::create(engine::Color4B(255, 255, 255, 100), win.width, win.height),
             0);

    bg = engine::Sprite::create("img/dudugi/barn_carrot_no_bg.png");
    bg->setPosition(win.width / 2, win.height / 2);
    addChild(bg, 0);
    const engine::Size panel = bg->getContentSize();

    endingClip = engine::ClipNode::create("lwf/carrot_pop_ending_no/carrot_pop_ending_no.lwf");
    endingClip->setPosition(35, 360);
    bg->addChild(endingClip, 1);

    engine::Sprite* picture = engine::Sprite::create("img/dudugi/barn_carrot_no_bg_2.png");
    picture->setPosition(panel.width / 2 + 100, panel.height / 2 - 130);
    bg->addChild(picture, 2);

    // The buttons sit 150 either side of the panel's middle: on a panel 800 wide, at x 250 and
    // 550. As children of bg they take part in its pop-in.
    bg->addChild(PopupPattern::buttonMenu(replayItem, {panel.width / 2 - 150, 70}), 10);
    bg->addChild(PopupPattern::buttonMenu(homeItem, {panel.width / 2 + 150, 70}), 10);

    PopupPattern::popIn(bg, kPopInSeconds);

    // On the popup, so a button pressed earlier cancels it.
    runAction(engine::Sequence::create(engine::DelayTime::create(kFailDelay),
                                       engine::CallFunc::create([this] { playSound(); })));

    PopupPattern::attach(this, scene);
}

void carrot_wrong::playSound() {
    engine::AudioEngine::getInstance()->playEffect("snd/carrot/fail.mp3", false, 1.0f, 0.0f, 1.0f);
}

void carrot_wrong::carrot_wrong_onClickOk(engine::Ref*) {
    PopupPattern::playButtonSound();
    // dismiss gives up the creation reference, so this object may be gone afterwards; what follows
    // must not use a member.
    dismiss();
    carrot_ending::replay();
}

void carrot_wrong::carrot_wrong_onClickCancel(engine::Ref*) {
    carrot_ending::stopSoundsForHome();
    dismiss();
    carrot_ending::goHome();
}

void carrot_wrong::dismiss() {
    creation_.dismiss(this);
}

void carrot_wrong::setIndex(int i) {
    index = i;
}

void carrot_wrong::onExit() {
    creation_.abandonOnExit(this);
    engine::Layer::onExit();
}
