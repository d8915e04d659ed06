#include "barn/ladder.h"

#include "barn/barn_common.h"
#include "engine/event.h"

namespace {
constexpr float kBandWidth = 120.0f;
}  // namespace

ladder* ladder::gameWithName(const char* path) {
    return ObjectSprite::factory<ladder>(path);
}

bool ladder::createWithName(const char* path) {
    ObjectSprite::initPicture(this, path);
    return true;
}

void ladder::onEnter() {
    engine::Sprite::onEnter();
    // Swallowing: a slid ladder keeps its touch from everything beneath it.
    ObjectSprite::listenTouches(this, true);
    visibleSize = ObjectSprite::visibleSize();
}

void ladder::onExit() {
    ObjectSprite::stopActionsAndTimers(this);
    engine::Sprite::onExit();
}

engine::Rect ladder::getRect() const {
    return ObjectSprite::getRect(this);
}

bool ladder::containsTouchLocation(engine::Touch* touch) const {
    return ObjectSprite::containsTouchLocation(this, touch);
}

bool ladder::onTouchBegan(engine::Touch* touch, engine::Event*) {
    if (!barn_common::missionStarted() || !containsTouchLocation(touch)) return false;
    barn_common::playEffect("snd/sfx/pop_small.wav");
    return true;
}

void ladder::onTouchMoved(engine::Touch* touch, engine::Event*) {
    const float x = touch->getLocation().x;
    const float right = visibleSize.width / 2;
    // Past either end it waits where the finger last was inside, and follows again on return.
    if (x > right || x < right - kBandWidth) return;
    setPosition(x, getPositionY());
}

void ladder::onTouchEnded(engine::Touch*, engine::Event*) {}
