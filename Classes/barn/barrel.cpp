#include "barn/barrel.h"

#include "barn/barn_common.h"
#include "engine/event.h"

namespace {
constexpr float kDraggedScale = 2.5f;
}  // namespace

barrel* barrel::gameWithName(const char* path) {
    return ObjectSprite::factory<barrel>(path);
}

bool barrel::createWithName(const char* path) {
    ObjectSprite::initPicture(this, path);
    return true;
}

void barrel::onEnter() {
    engine::Sprite::onEnter();
    // Swallowing: a dragged barrel keeps its touch from everything beneath it.
    ObjectSprite::listenTouches(this, true);
    visibleSize = ObjectSprite::visibleSize();
}

void barrel::onExit() {
    ObjectSprite::stopActionsAndTimers(this);
    engine::Sprite::onExit();
}

engine::Rect barrel::getRect() const {
    return ObjectSprite::getRect(this);
}

bool barrel::containsTouchLocation(engine::Touch* touch) const {
    return ObjectSprite::containsTouchLocation(this, touch);
}

bool barrel::onTouchBegan(engine::Touch* touch, engine::Event*) {
    if (!barn_common::missionStarted() || !containsTouchLocation(touch)) return false;
    barn_common::playEffect("snd/sfx/pop_small.wav");
    return true;
}

void barrel::onTouchMoved(engine::Touch* touch, engine::Event*) {
    // Swells at the first move, not at the touch: a plain tap leaves it at its size.
    if (getScale() == 1.0f) setScale(kDraggedScale);
    setPosition(touch->getLocation());
}

void barrel::onTouchEnded(engine::Touch*, engine::Event*) {
    setScale(1.0f);
}
