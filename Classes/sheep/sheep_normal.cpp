/*
 * Shows a sheep clip and leaves the behaviour to its owner: creation, touch registration and box
 * tests are passed to the ObjectSprite helpers.
 */
#include "sheep/sheep_normal.h"

#include "engine/clip_node.h"

sheep_normal* sheep_normal::gameWithName(const char* path, int width, int height) {
    return ObjectSprite::factory<sheep_normal>(path, width, height);
}

bool sheep_normal::createWithName(const char* path, int width, int height) {
    // The clip is kept in bodyClip so that the owner can start its movies; none is started here.
    bodyClip = ObjectSprite::initAnimation(this, path ? path : "", width, height);
    return true;
}

void sheep_normal::onEnter() {
    engine::Sprite::onEnter();
    // False means touches are not swallowed, so they also reach the game around the sheep.
    ObjectSprite::listenTouches(this, false);
    visibleSize = ObjectSprite::visibleSize();
}

void sheep_normal::onExit() {
    ObjectSprite::stopActionsAndTimers(this);
    engine::Sprite::onExit();
}

void sheep_normal::update(float) {}

engine::Rect sheep_normal::getRect() const {
    return ObjectSprite::getRect(this);
}

bool sheep_normal::containsTouchLocation(engine::Touch* touch) const {
    return ObjectSprite::containsTouchLocation(this, touch);
}

bool sheep_normal::onTouchBegan(engine::Touch*, engine::Event*) {
    // Only shown: the game around it tests its box itself.
    return false;
}

void sheep_normal::onTouchMoved(engine::Touch*, engine::Event*) {}

void sheep_normal::onTouchEnded(engine::Touch*, engine::Event*) {}
