/*
 * Plays the duck's walk on a tap in two independent parts: a clip that animates her on the spot
 * and a move action that carries her sideways. The clip falls back to breath through its end
 * events, while the count of running actions tells whether she is still on her way. lastWalkRight
 * picks the direction of each new walk.
 */
#include "barn/duck.h"

#include "barn/barn_common.h"
#include "engine/action.h"
#include "engine/clip_node.h"

namespace {
constexpr float kWalk = 200.0f;
constexpr float kWalkSeconds = 1.0f;
}  // namespace

duck* duck::gameWithName(const char* path, int width, int height) {
    return ObjectSprite::factory<duck>(path, width, height);
}

bool duck::createWithName(const char* path, int width, int height) {
    lastWalkRight = 0;
    bodyClip = ObjectSprite::initAnimation(this, path, width, height);
    engine::ClipNode* body = bodyClip;
    // Ends only the walk animation; the move runs on its own clock of kWalkSeconds.
    auto breathe = [body](engine::ClipNode::Movie*, engine::ClipNode::Button*) {
        body->GotoAndPlayMovie("duck_01", "breath");
    };
    bodyClip->AddEventHandler("breath_done", breathe);
    bodyClip->AddEventHandler("walk_done", breathe);
    return true;
}

void duck::onEnter() {
    engine::Sprite::onEnter();
    // Swallowing: a tap on the duck reaches nothing beneath her.
    ObjectSprite::listenTouches(this, true);
    visibleSize = ObjectSprite::visibleSize();
}

void duck::onExit() {
    ObjectSprite::stopActionsAndTimers(this);
    engine::Sprite::onExit();
}

void duck::update(float) {}

engine::Rect duck::getRect() const {
    return ObjectSprite::getRect(this);
}

bool duck::containsTouchLocation(engine::Touch* touch) const {
    return ObjectSprite::containsTouchLocation(this, touch);
}

bool duck::onTouchBegan(engine::Touch* touch, engine::Event*) {
    if (!barn_common::missionStarted() || !containsTouchLocation(touch)) return false;
    // No kept sound: quick taps layer their quacks.
    barn_common::playEffect("snd/animal/duck.mp3");
    bodyClip->GotoAndPlayMovie("duck_01", "walk");
    // Still walking: the clip restarts, the path and the alternation stay.
    if (getNumberOfRunningActions() > 0) return true;
    // The flag flips as a walk starts, and no new walk starts before the old one is over, so she
    // alternates between two spots: from x 300 the first tap takes her to 500 and the next one
    // back to 300.
    if (lastWalkRight == 0) {
        setScale(1.0f, 1.0f);
        lastWalkRight = 1;
        runAction(engine::MoveBy::create(kWalkSeconds, {kWalk, 0}));
    } else {
        setScale(-1.0f, 1.0f);
        lastWalkRight = 0;
        runAction(engine::MoveBy::create(kWalkSeconds, {-kWalk, 0}));
    }
    return true;
}

void duck::onTouchMoved(engine::Touch*, engine::Event*) {}

void duck::onTouchEnded(engine::Touch*, engine::Event*) {}
