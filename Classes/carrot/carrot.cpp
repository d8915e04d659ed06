#include "carrot/carrot.h"

#include <string>

#include "carrot/carrot_main.h"
#include "carrot/carrot_main_xmas.h"
#include "engine/action.h"
#include "engine/audio.h"
#include "engine/log.h"
#include "engine/platform.h"

namespace {

constexpr float kScrollPerFrame = 2.0f;
// Far enough past the left edge for the biggest object to be out of sight.
constexpr float kGoneBelowX = -100.0f;
// The pull zone on the object's centre, both edges outside.
constexpr float kZoneLeft = 480.0f;
constexpr float kZoneRight = 580.0f;
constexpr float kLift = 70.0f;
// The Christmas missions are numbered after the farm's four.
constexpr int kChristmasMissionOffset = 4;

void playEffect(const std::string& path) {
    engine::AudioEngine::getInstance()->playEffect(path, false, 1.0f, 0.0f, 1.0f);
}

// Up a little, then the arc to the basket by the farmer, turning and shrinking on the way.
engine::FiniteTimeAction* towardBasket() {
    return engine::Spawn::create(engine::JumpTo::create(1.0f, {80, 210}, 500, 1),
                                 engine::RotateBy::create(1.0f, -360),
                                 engine::ScaleTo::create(1.0f, 0.3f));
}

}  // namespace

carrot* carrot::gameWithName(const char* path) {
    return ObjectSprite::factory<carrot>(path);
}

bool carrot::createWithName(const char* path) {
    ObjectSprite::initPicture(this, path);
    scheduleUpdate();
    isPulled = 0;
    isBig = 0;
    hitCount = 0;
    return true;
}

void carrot::onEnter() {
    engine::Sprite::onEnter();
    // Not swallowing: one tap acts on every object in the zone at once.
    ObjectSprite::listenTouches(this, false);
    visibleSize = ObjectSprite::visibleSize();
}

void carrot::onExit() {
    ObjectSprite::stopActionsAndTimers(this);
    engine::Sprite::onExit();
}

void carrot::update(float) {
    // Tied to frames, like the ground it travels with.
    setPosition(getPositionX() - kScrollPerFrame, getPositionY());
    if (getPositionX() < kGoneBelowX) {
        stopAllActions();
        unscheduleAllCallbacks();
        // The parent held the only reference: the object is gone after this.
        removeFromParentAndCleanup(true);
    }
}

engine::Rect carrot::getRect() const {
    return ObjectSprite::getRect(this);
}

bool carrot::containsTouchLocation(engine::Touch* touch) const {
    return ObjectSprite::containsTouchLocation(this, touch);
}

bool carrot::onTouchBegan(engine::Touch*, engine::Event*) {
    const float x = getPositionX();
    if (x > kZoneRight) return false;
    if (!(x > kZoneLeft && x < kZoneRight)) return true;

    engine::logText("get");
    if (isPulled) return true;
    if (isBig == 0) {
        pull(1);
        return true;
    }
    if (hitCount == 0) {
        hitCount = 1;
        playEffect("snd/sfx/hit1.mp3");
        // Lifted, and scrolling on at the new height.
        runAction(engine::MoveBy::create(0.15f, {0, kLift}));
        return true;
    }
    pull(2);
    return true;
}

void carrot::onTouchMoved(engine::Touch*, engine::Event*) {}

void carrot::onTouchEnded(engine::Touch*, engine::Event*) {}

void carrot::pull(int points) {
    isPulled = 1;
    // A lift still running stops where it is, and the object stops scrolling.
    stopAllActions();
    unscheduleAllCallbacks();

    if (carrot_main* game = carrot_main::sharedcarrot_main()) {
        game->famerAni();
        game->checkmission(objType, points);
        if (game->mission == objType)
            flyToBasket();
        else
            bounceOut();
    }
    if (carrot_main_xmas* game = carrot_main_xmas::sharedcarrot_main_xmas()) {
        game->famerAni();
        game->checkmission(objType, points);
        if (game->mission == objType + kChristmasMissionOffset)
            flyToBasket();
        else
            bounceOut();
    }
}

void carrot::flyToBasket() {
    runAction(engine::Sequence::create(engine::MoveBy::create(0.15f, {0, -10}), towardBasket(),
                                       engine::FadeOut::create(0.2f),
                                       engine::RemoveSelf::create()));
}

void carrot::bounceOut() {
    // It sets off like a right one, then bounces out to the left, unfaded.
    runAction(engine::Sequence::create(
        engine::MoveBy::create(0.15f, {0, -10}), towardBasket(),
        engine::Spawn::create(engine::JumpTo::create(0.3f, {-80, 310}, 70, 1),
                              engine::RotateBy::create(0.3f, -180)),
        engine::RemoveSelf::create()));
}

void carrot::sayBeat() {
    playEffect("snd/sfx/beat_" + std::to_string(engine::platform::crand() % 2 + 1) + ".mp3");
}
