/*
 * Counts the finger moves made inside a cobweb and wipes it away when a finger lifts after enough
 * of them. onTouchBegan() lets a stroke in, onTouchMoved() adds to rubCount, and onTouchEnded()
 * checks the total, reports to the badge and the barn, then removes the sprite.
 */
#include "barn/web.h"

#include "barn/barn_common.h"
#include "barn/barn_main.h"
#include "front/badge_awards.h"

namespace {
constexpr int kWipeMoves = 10;
}  // namespace

web* web::gameWithName(const char* path, int width, int height) {
    return ObjectSprite::factory<web>(path, width, height);
}

bool web::createWithName(const char* path, int, int) {
    ObjectSprite::initPicture(this, path);
    isClean = 0;
    rubCount = 0;
    return true;
}

void web::onEnter() {
    engine::Sprite::onEnter();
    // Not swallowing: a rub on a cobweb also reaches what lies beneath it.
    ObjectSprite::listenTouches(this, false);
    visibleSize = ObjectSprite::visibleSize();
}

void web::onExit() {
    ObjectSprite::stopActionsAndTimers(this);
    engine::Sprite::onExit();
}

void web::update(float) {}

engine::Rect web::getRect() const {
    return ObjectSprite::getRect(this);
}

bool web::containsTouchLocation(engine::Touch* touch) const {
    return ObjectSprite::containsTouchLocation(this, touch);
}

bool web::onTouchBegan(engine::Touch* touch, engine::Event*) {
    return barn_common::missionStarted() && containsTouchLocation(touch);
}

void web::onTouchMoved(engine::Touch* touch, engine::Event*) {
    if (containsTouchLocation(touch) && isClean == 0) rubCount += 1;
}

void web::onTouchEnded(engine::Touch*, engine::Event*) {
    // A short stroke keeps its count: 6 moves, then 4 in the next stroke, make 10 and wipe the web
    // at the second release.
    if (rubCount < kWipeMoves) return;
    barn_common::playEffect("snd/sfx/mole.mp3");
    isClean = 1;
    countBadge(9);
    // The barn is told before the removal, since no member may be touched after it.
    if (barn_main* barn = barn_main::sharedbarn_main()) barn->addwebPoint();
    // Gone for the rest of the visit; the barn held the only reference.
    removeFromParentAndCleanup(true);
}
