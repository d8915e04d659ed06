/*
 * Runs the rooster's idle and crow animations and turns taps into crows. createWithName() ties the
 * movies together through their end events: breathing restarts itself, and a finished crow counts
 * for the badge and returns to breathing. onTouchBegan() only starts the sound and the crow, so
 * the badge depends on the clip's event and not on the tap.
 */
#include "barn/rooster.h"

#include "barn/barn_common.h"
#include "engine/clip_node.h"
#include "engine/log.h"
#include "front/badge_awards.h"

rooster* rooster::gameWithName(const char* path, int width, int height) {
    return ObjectSprite::factory<rooster>(path, width, height);
}

bool rooster::createWithName(const char* path, int width, int height) {
    bodyClip = ObjectSprite::initAnimation(this, path, width, height);
    engine::ClipNode* body = bodyClip;
    // The movie is replayed from its own end event, which keeps him breathing between taps.
    bodyClip->AddEventHandler("breath_done",
                              [body](engine::ClipNode::Movie*, engine::ClipNode::Button*) {
                                  body->GotoAndPlayMovie("chicken_02", "breath");
                              });
    bodyClip->AddEventHandler("cockodu_done",
                              [body](engine::ClipNode::Movie*, engine::ClipNode::Button*) {
                                  engine::log("cockodu_done");
                                  body->GotoAndPlayMovie("chicken_02", "breath");
                                  // Counted here and not in onTouchBegan(), so a burst of quick
                                  // taps counts once, for the crow that ends.
                                  countBadge(5);
                              });
    return true;
}

void rooster::onEnter() {
    engine::Sprite::onEnter();
    // Not swallowing: a tap on the animal also reaches what lies beneath it and the barn.
    ObjectSprite::listenTouches(this, false);
    visibleSize = ObjectSprite::visibleSize();
}

void rooster::onExit() {
    ObjectSprite::stopActionsAndTimers(this);
    engine::Sprite::onExit();
}

void rooster::update(float) {}

engine::Rect rooster::getRect() const {
    return ObjectSprite::getRect(this);
}

bool rooster::containsTouchLocation(engine::Touch* touch) const {
    return ObjectSprite::containsTouchLocation(this, touch);
}

bool rooster::onTouchBegan(engine::Touch* touch, engine::Event*) {
    if (!barn_common::missionStarted()) return false;
    if (!containsTouchLocation(touch)) return false;
    ObjectSprite::playCuttingLast(soundId, "snd/animal/chikin.wav");
    // This leaves the breathing movie midway; "cockodu_done" is what brings it back.
    bodyClip->GotoAndPlayMovie("chicken_02", "cockodu");
    return true;
}

void rooster::onTouchMoved(engine::Touch*, engine::Event*) {}

void rooster::onTouchEnded(engine::Touch*, engine::Event*) {}
