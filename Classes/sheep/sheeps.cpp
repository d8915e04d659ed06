#include "sheep/sheeps.h"

#include <cstdio>

#include "engine/audio.h"
#include "engine/clip_node.h"
#include "engine/event.h"
#include "engine/log.h"
#include "engine/platform.h"
#include "engine/settings_store.h"
#include "sheep/sheep_new_main.h"

namespace {

constexpr const char* kEmoFile = "newlwf/sheep_emo/sheep_emo.lwf";
constexpr const char* kEmoMovie = "sheep_emo";
constexpr const char* kTapSound = "snd/sfx/pop_small.wav";
// Needs come up at this value of hunger or stress.
constexpr int kNeedLimit = 50;
constexpr int kDirtyStage = 4;
constexpr int kEmoZ = 10;
constexpr int kBodyZ = 1;
constexpr float kEmoScale = 3.0f;

// Box, body place and bubble place of a sheep built at a stage (node space).
struct Look {
    float boxWidth, boxHeight;
    engine::Vec2 body;
    engine::Vec2 emo;
};
const Look kBuiltLooks[] = {
    {400, 400, {0, 400}, {20, 680}},
    {400, 400, {10, 440}, {10, 680}},
    {510, 500, {0, 500}, {100, 780}},
    {580, 550, {0, 550}, {150, 790}},
};
// A sheep built dirty keeps the box and body of creation; only its bubble sits lower.
const engine::Vec2 kDirtyBuiltEmo{150, 720};
// Grown into full wool on screen, the box is wider than when built at full wool.
constexpr float kGrownFullWidth = 610;

void playEffect(const std::string& path) {
    engine::AudioEngine::getInstance()->playEffect(path, false, 1.0f, 0.0f, 1.0f);
}

}  // namespace

sheeps* sheeps::gameWithName(const char* path, int width, int height) {
    return ObjectSprite::factory<sheeps>(path, width, height);
}

bool sheeps::createWithName(const char* path, int width, int height) {
    bodyClip = ObjectSprite::initAnimation(this, path ? path : "", width, height);
    listenJumpEnd(bodyClip);
    shownStatus = 0;
    happyRepeat = 0;

    emoClip = engine::ClipNode::create(kEmoFile);
    emoClip->setPosition(150, 680);
    addChild(emoClip, kEmoZ);
    emoClip->setScale(kEmoScale);
    emoClip->GotoAndPlayMovie(kEmoMovie, "dirty");
    emoClip->setVisible(false);

    // The needs loop until a care reaction turns the bubble happy; joy plays once more (with a
    // bleat) the first time, then the bubble goes.
    engine::ClipNode* emo = emoClip;
    emoClip->AddEventHandler("dirty_done",
                             [emo](engine::ClipNode::Movie*, engine::ClipNode::Button*) {
                                 emo->GotoAndPlayMovie(kEmoMovie, "dirty");
                             });
    emoClip->AddEventHandler("stress_done",
                             [emo](engine::ClipNode::Movie*, engine::ClipNode::Button*) {
                                 emo->GotoAndPlayMovie(kEmoMovie, "stress");
                             });
    emoClip->AddEventHandler("hungry_done",
                             [emo](engine::ClipNode::Movie*, engine::ClipNode::Button*) {
                                 emo->GotoAndPlayMovie(kEmoMovie, "hungry");
                             });
    emoClip->AddEventHandler("happy_done",
                             [this](engine::ClipNode::Movie*, engine::ClipNode::Button*) {
                                 if (happyRepeat == 0) {
                                     happyRepeat = 1;
                                     playEmo("happy");
                                     playSound();
                                 } else {
                                     emoClip->setVisible(false);
                                 }
                             });
    return true;
}

void sheeps::onEnter() {
    engine::Sprite::onEnter();
    // Not swallowing: every sheep, and the yard beneath, must see every touch.
    ObjectSprite::listenTouches(this, false);
    visibleSize = ObjectSprite::visibleSize();
}

void sheeps::onExit() {
    ObjectSprite::stopActionsAndTimers(this);
    engine::Sprite::onExit();
}

const std::string& sheeps::keyOf(Stat what) const {
    if (keysNo_ != sheepNo) {
        static const char* const kNames[] = {"stress", "hungry", "status", "status_time"};
        for (int i = 0; i < 4; ++i) {
            char key[64] = {};
            std::snprintf(key, sizeof key, "sheep_%d_%s", sheepNo, kNames[i]);
            keys_[i] = key;
        }
        keysNo_ = sheepNo;
    }
    return keys_[static_cast<int>(what)];
}

int sheeps::stored(Stat what) const {
    return engine::SettingsStore::getInstance()->getIntegerForKey(keyOf(what).c_str());
}

void sheeps::store(Stat what, int value) const {
    engine::SettingsStore::getInstance()->setIntegerForKey(keyOf(what).c_str(), value);
}

void sheeps::update(float) {
    // One bubble at a time, and only a hidden bubble takes a new need: stress before hunger
    // before dirt. The body catches up with the stored wool in any frame that brings up no
    // bubble, so a rise waits at most the one frame in which a bubble comes up.
    const bool bubbleHidden = !emoClip->isVisible();
    if (bubbleHidden && stored(Stat::Stress) == kNeedLimit) {
        playEmo("stress");
        emoClip->setVisible(true);
        playSound();
        return;
    }
    if (bubbleHidden && stored(Stat::Hungry) == kNeedLimit) {
        playEmo("hungry");
        emoClip->setVisible(true);
        playSound();
        return;
    }
    const int stage = stored(Stat::Status);
    if (bubbleHidden && stage == kDirtyStage) {
        emoClip->setVisible(true);
        playEmo("dirty");
        return;
    }
    if (shownStatus >= stage) return;

    shownStatus = stage;
    if (stage <= 3) {
        const Look& look = kBuiltLooks[stage < 0 ? 0 : stage];
        if (stage >= 2) setBox(stage == 3 ? kGrownFullWidth : look.boxWidth, look.boxHeight);
        if (stage >= 1) emoClip->setPosition(look.emo);
        replaceBody(lookOf(stage),
                    stage >= 1 ? look.body : engine::Vec2(0, getContentSize().height));
    } else {
        // The woolly body stays: dirt shows only through the bubble.
        bodyClip->GotoAndPlayMovie(shownMovie(), "breath");
    }
    playSound();
}

void sheeps::setRect(int stage) {
    if (stage < 0 || stage > 3) return;
    const Look& look = kBuiltLooks[stage];
    setBox(look.boxWidth, look.boxHeight);
    bodyClip->setPosition(look.body);
    emoClip->setPosition(look.emo);
}

void sheeps::setEmoPosition(int stage) {
    if (stage >= 0 && stage <= 3)
        emoClip->setPosition(kBuiltLooks[stage].emo);
    else if (stage == kDirtyStage)
        emoClip->setPosition(kDirtyBuiltEmo);
}

void sheeps::setFood() {
    emoClip->setVisible(true);
    playEmo("happy");
    playSound();
    // No flush of its own: the next flush (at the latest the care timers') stores it.
    store(Stat::Hungry, 0);
}

void sheeps::setcut() {
    engine::log("sheeps::setcut()");
    store(Stat::Status, 0);
    store(Stat::StatusTime, 0);
    engine::SettingsStore::getInstance()->flush();
    // The bubble's visibility stays: a hidden bubble plays its joy unseen.
    playEmo("happy");
    shownStatus = 0;
    happyRepeat = 0;
    setBox(kBuiltLooks[0].boxWidth, kBuiltLooks[0].boxHeight);
    emoClip->setPosition(kBuiltLooks[0].emo);
    replaceBody(1, kBuiltLooks[0].body);
}

void sheeps::setclean() {
    store(Stat::Status, 3);
    store(Stat::StatusTime, 0);
    engine::SettingsStore::getInstance()->flush();
    playEmo("happy");
    shownStatus = 3;
    happyRepeat = 0;
}

void sheeps::playSound() {
    const int n = engine::platform::crand() % 2 + 1;
    char path[64] = {};
    std::snprintf(path, sizeof path, "snd/animal/sfx_sleep_lamb_0%d.mp3", n);
    playEffect(path);
}

engine::Rect sheeps::getRect() const {
    return ObjectSprite::getRect(this);
}

bool sheeps::containsTouchLocation(engine::Touch* touch) const {
    return ObjectSprite::containsTouchLocation(this, touch);
}

bool sheeps::onTouchBegan(engine::Touch* touch, engine::Event*) {
    sheep_new_main* yard = sheep_new_main::sharedsheep_new_main();
    if (!yard || yard->busy) return false;
    // The yard holds the sheep at its origin, so the screen point is a yard point.
    if (getBoundingBox().containsPoint(touch->getLocation())) {
        playEffect(kTapSound);
        yard->selectSheep(this, shownStatus);
        playSound();
        bodyClip->GotoAndPlayMovie(shownMovie(), "jump");
    } else if (yard->selectedNo == sheepNo) {
        yard->selectedNo = 0;
    }
    // Never claimed: the other sheep and the yard see the touch too.
    return false;
}

void sheeps::onTouchMoved(engine::Touch*, engine::Event*) {}

void sheeps::onTouchEnded(engine::Touch*, engine::Event*) {}

std::string sheeps::bodyFile(int sheepNo, int look) {
    char path[96] = {};
    std::snprintf(path, sizeof path, "newlwf/sheep%d_0%d/sheep%d_0%d.lwf", sheepNo, look, sheepNo,
                  look);
    return path;
}

std::string sheeps::bodyMovie(int sheepNo, int look) {
    char movie[32] = {};
    std::snprintf(movie, sizeof movie, "sheep%d_%02d", sheepNo, look);
    return movie;
}

int sheeps::lookOf(int stage) {
    return stage > 3 ? 4 : stage + 1;
}

void sheeps::playEmo(const char* label) {
    emoClip->GotoAndPlayMovie(kEmoMovie, label);
}

std::string sheeps::shownMovie() const {
    return bodyMovie(sheepNo, lookOf(shownStatus));
}

void sheeps::listenJumpEnd(engine::ClipNode* body) {
    body->AddEventHandler("jump_done", [this](engine::ClipNode::Movie*, engine::ClipNode::Button*) {
        bodyClip->GotoAndPlayMovie(shownMovie(), "breath");
    });
}

void sheeps::replaceBody(int look, const engine::Vec2& bodyAt) {
    if (bodyClip) bodyClip->removeFromParentAndCleanup(true);
    bodyClip = engine::ClipNode::create(bodyFile(sheepNo, look));
    bodyClip->setPosition(bodyAt);
    addChild(bodyClip, kBodyZ);
    listenJumpEnd(bodyClip);
    const std::string movie = bodyMovie(sheepNo, look);
    bodyClip->GotoAndPlayMovie(movie, "breath");
    bodyClip->AddEventHandler("breath_done",
                              [this, movie](engine::ClipNode::Movie*, engine::ClipNode::Button*) {
                                  bodyClip->GotoAndPlayMovie(movie, "breath");
                              });
}

void sheeps::setBox(float width, float height) {
    setTextureRect(engine::Rect(0, 0, width, height));
}
