#include "front/snow.h"

#include "engine/clip_node.h"

namespace {
constexpr float kFallPerFrame = 2.0f;
// 100 points below the bottom edge: out of sight for the biggest flake.
constexpr float kGoneAtY = -100.0f;
}  // namespace

snow* snow::gameWithName(const char* path, int width, int height) {
    return ObjectSprite::factory<snow>(path, width, height);
}

bool snow::createWithName(const char* path, int width, int height) {
    bodyClip = ObjectSprite::initAnimation(this, path, width, height);
    return true;
}

void snow::onEnter() {
    engine::Sprite::onEnter();
    // Not swallowing: a flake drifting over a button must not take its tap.
    ObjectSprite::listenTouches(this, false);
    visibleSize = ObjectSprite::visibleSize();
}

void snow::onExit() {
    ObjectSprite::stopActionsAndTimers(this);
    engine::Sprite::onExit();
}

void snow::update(float) {
    // Tied to frames, not time: the fall slows with the frame rate.
    setPositionY(getPositionY() - kFallPerFrame);
    if (getPositionY() <= kGoneAtY) {
        unscheduleUpdate();
        // The parent held the only reference: the flake is gone after this.
        removeFromParentAndCleanup(true);
    }
}

engine::Rect snow::getRect() const {
    return ObjectSprite::getRect(this);
}

bool snow::containsTouchLocation(engine::Touch* touch) const {
    return ObjectSprite::containsTouchLocation(this, touch);
}

bool snow::onTouchBegan(engine::Touch*, engine::Event*) {
    return true;
}

void snow::onTouchMoved(engine::Touch*, engine::Event*) {}

void snow::onTouchEnded(engine::Touch*, engine::Event*) {}
