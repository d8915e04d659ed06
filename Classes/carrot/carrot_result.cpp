/*
 * Shows the win popup, hands out the win's rewards and leads to a replay or home. init prepares
 * the two buttons and notes the running scene, but puts nothing on display; show builds the panel
 * from `mission`, which must therefore be set between the two calls. show also records the
 * ornament and the badge, so it should run once per win. Either button dismisses the popup first
 * and then leaves the next step to carrot_ending.
 */
#include "carrot/carrot_result.h"

#include <string>

#include "carrot/carrot_ending.h"
#include "core/Management.h"
#include "engine/action.h"
#include "engine/audio.h"
#include "engine/clip_node.h"
#include "engine/director.h"
#include "engine/log.h"
#include "engine/menu.h"
#include "engine/platform.h"
#include "engine/settings_store.h"
#include "engine/sprite.h"
#include "front/badge_awards.h"

namespace {

constexpr float kPopInSeconds = 0.3f;
constexpr float kClearDelay = 1.2f;
// Shorter than the clear delay, so the praise voice starts 0.5 s before the clear sound, though
// show queues it second.
constexpr float kPraiseDelay = 0.7f;
// The Christmas missions 5 to 7 hand ornaments 1 to 3 to the tree.
constexpr int kOrnamentOffset = 4;

void playEffect(const std::string& path) {
    engine::AudioEngine::getInstance()->playEffect(path, false, 1.0f, 0.0f, 1.0f);
}

}  // namespace

carrot_result* carrot_result::create() {
    return PopupPattern::create<carrot_result>();
}

carrot_result::~carrot_result() {
    engine::log("carrot_result::~carrot_result()");
}

bool carrot_result::init() {
    // No base layer init: the popup has no size of its own and lays out in window coordinates.
    index = 0;
    replayItem = carrot_ending::replayButton(
        [this](engine::Ref* sender) { carrot_result_onClickOk(sender); });
    homeItem = carrot_ending::homeButton(
        [this](engine::Ref* sender) { carrot_result_onClickCancel(sender); });
    // Taken at creation; show attaches the popup to this scene, even if another one is running by
    // then.
    scene = engine::Director::getInstance()->getRunningScene();
    PopupPattern::listenSwallowing(this);
    return true;
}

// Claims each touch, so with the swallowing listener nothing beneath the popup reacts while it is
// open.
bool carrot_result::onTouchBegan(engine::Touch*, engine::Event*) {
    return true;
}

void carrot_result::onTouchMoved(engine::Touch*, engine::Event*) {}

void carrot_result::onTouchEnded(engine::Touch*, engine::Event*) {}

void carrot_result::show() {
    const engine::Size win = engine::Director::getInstance()->getWinSize();

    addChild(engine::LayerColor::create(engine::Color4B(255, 255, 255, 100), win.width, win.height),
             0);

    bg = engine::Sprite::create("img/dudugi/barn_carrot_ok_bg.png");
    bg->setPosition(win.width / 2, win.height / 2);
    addChild(bg, 0);
    // The clip, picture and buttons are children of the panel, so their positions count from its
    // lower left corner, not the window's, and they scale with it during the pop-in.
    const engine::Size panel = bg->getContentSize();

    // After a farm game this is 0 or less, which the Christmas map takes as no ornament.
    Management::sharedManagement()->pendingOrnament = mission - kOrnamentOffset;

    endingClip = engine::ClipNode::create("lwf/carrot_pop_ending/carrot_pop_ending.lwf");
    endingClip->setPosition(175, 370);
    bg->addChild(endingClip, 1);

    // The mission number picks the file: mission 6 loads barn_carrot_ok_6.png and, by the offset
    // above, leaves ornament 2.
    engine::Sprite* picture =
        engine::Sprite::create("img/dudugi/barn_carrot_ok_" + std::to_string(mission) + ".png");
    picture->setPosition(panel.width / 2, panel.height / 2);
    bg->addChild(picture, 2);

    bg->addChild(PopupPattern::buttonMenu(replayItem, {panel.width / 2 - 150, 72}), 10);
    bg->addChild(PopupPattern::buttonMenu(homeItem, {panel.width / 2 + 150, 70}), 10);

    PopupPattern::popIn(bg, kPopInSeconds);

    // One badge per win, by the mission; flushed whether or not it is new.
    giveMissionBadge(mission);

    // On the popup, so a button pressed earlier cancels them.
    runAction(engine::Sequence::create(engine::DelayTime::create(kClearDelay),
                                       engine::CallFunc::create([this] { playSound(); })));
    runAction(engine::Sequence::create(engine::DelayTime::create(kPraiseDelay),
                                       engine::CallFunc::create([this] { playSound2(); })));

    PopupPattern::attach(this, scene);
}

void carrot_result::playSound() {
    playEffect("snd/carrot/clear.mp3");
}

void carrot_result::playSound2() {
    // The remainder 0 to 2 becomes voice 1 to 3. With a remainder of 2 and language 1 the file is
    // good_3_1.mp3; any language other than 1 takes the 0 voice.
    const int n = engine::platform::crand() % 3 + 1;
    const int voice =
        engine::SettingsStore::getInstance()->getIntegerForKey("language") == 1 ? 1 : 0;
    playEffect("snd/voice/good_" + std::to_string(n) + "_" + std::to_string(voice) + ".mp3");
}

// The popup may be gone after dismiss, so nothing after that call touches a member.
void carrot_result::carrot_result_onClickOk(engine::Ref*) {
    PopupPattern::playButtonSound();
    dismiss();
    carrot_ending::replay();
}

void carrot_result::carrot_result_onClickCancel(engine::Ref*) {
    carrot_ending::stopSoundsForHome();
    dismiss();
    carrot_ending::goHome();
}

void carrot_result::dismiss() {
    creation_.dismiss(this);
}

void carrot_result::setIndex(int i) {
    index = i;
}

// Covers leaving the stage without a button press, when dismiss has not run to settle the creation
// reference.
void carrot_result::onExit() {
    creation_.abandonOnExit(this);
    engine::Layer::onExit();
}
