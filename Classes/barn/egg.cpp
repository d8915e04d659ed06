/*
 * Carries an egg until it is released over the nest, then locks it and reports one point to the
 * barn. isPlaced guards all three touch steps, because a second finger may still be on the egg
 * when the first one places it. The enlarged picture is a child of the egg, so it follows the drag
 * by itself.
 */
#include "barn/egg.h"

#include "barn/barn_common.h"
#include "barn/barn_main.h"
#include "engine/action.h"
#include "engine/event.h"

egg* egg::gameWithName(const char* path, int number) {
    return ObjectSprite::factory<egg>(path, number);
}

bool egg::createWithName(const char* path, int) {
    ObjectSprite::initPicture(this, path);
    isPlaced = 0;
    bigPicture = engine::Sprite::create("img/barn/barn_egg_big_01.png");
    const engine::Size& size = getContentSize();
    // Centres the enlarged picture on the egg: for a 60 by 80 egg it sits at (30, 40).
    bigPicture->setPosition(size.width / 2, size.height / 2);
    addChild(bigPicture, 1);
    bigPicture->setVisible(false);
    return true;
}

// Edges are excluded. On a 1024 by 768 screen the nest is x 622 to 792 and y 534 to 599.
bool egg::inNest(const engine::Vec2& at, const engine::Size& visible) {
    const float w = visible.width;
    const float h = visible.height;
    return w / 2 + 110 < at.x && at.x < w / 2 + 280 && h / 2 + 150 < at.y && at.y < h / 2 + 215;
}

void egg::onEnter() {
    engine::Sprite::onEnter();
    // Swallowing: a carried egg keeps its touch from everything beneath it.
    ObjectSprite::listenTouches(this, true);
    visibleSize = ObjectSprite::visibleSize();
}

void egg::onExit() {
    ObjectSprite::stopActionsAndTimers(this);
    engine::Sprite::onExit();
}

engine::Rect egg::getRect() const {
    return ObjectSprite::getRect(this);
}

bool egg::containsTouchLocation(engine::Touch* touch) const {
    return ObjectSprite::containsTouchLocation(this, touch);
}

bool egg::onTouchBegan(engine::Touch* touch, engine::Event*) {
    if (isPlaced == 1 || !barn_common::missionStarted() || !containsTouchLocation(touch))
        return false;
    barn_common::playEffect("snd/sfx/pop_small.wav");
    bigPicture->setVisible(true);
    return true;
}

void egg::onTouchMoved(engine::Touch* touch, engine::Event*) {
    // Placed by another finger on the same egg: it stays in the nest.
    if (isPlaced != 0) return;
    setPosition(touch->getLocation());
}

void egg::onTouchEnded(engine::Touch* touch, engine::Event*) {
    // Hidden before the check below, so a finger that lifts after the egg was placed clears the
    // picture too.
    bigPicture->setVisible(false);
    if (isPlaced != 0) return;
    // Where the finger lifts, not where the egg stands.
    if (!inNest(touch->getLocation(), visibleSize)) return;
    barn_common::playEffect("snd/sfx/mole.mp3");
    // Set before the barn is told, so one egg gives one point. The egg is not snapped to a spot
    // but stays where the last move put it.
    isPlaced = 1;
    runAction(barn_common::settleBounce());
    if (barn_main* barn = barn_main::sharedbarn_main()) barn->setEggpoint();
}
