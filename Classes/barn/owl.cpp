/*
 * Keeps the owl breathing and answers a tap with her sound and one turn, which counts towards a
 * badge when it finishes. The tap only starts the clip; the rest happens in the clip's end events,
 * which return her to breath and do the counting. The touch methods therefore hold no state
 * besides the id of the last sound.
 */
#include "barn/owl.h"

#include "barn/barn_common.h"
#include "engine/clip_node.h"
#include "engine/log.h"
#include "front/badge_awards.h"

owl* owl::gameWithName(const char* path, int width, int height) {
    return ObjectSprite::factory<owl>(path, width, height);
}

bool owl::createWithName(const char* path, int width, int height) {
    bodyClip = ObjectSprite::initAnimation(this, path, width, height);
    engine::ClipNode* body = bodyClip;
    bodyClip->AddEventHandler("breath_done",
                              [body](engine::ClipNode::Movie*, engine::ClipNode::Button*) {
                                  body->GotoAndPlayMovie("owl_01", "breath");
                              });
    // Turn does not repeat, so this handler is what brings her back to the breath loop.
    bodyClip->AddEventHandler("turn_done",
                              [body](engine::ClipNode::Movie*, engine::ClipNode::Button*) {
                                  engine::log("turn_done");
                                  body->GotoAndPlayMovie("owl_01", "breath");
                                  // Counted at the end of the turn, not at the tap, so starting a
                                  // turn is not enough.
                                  countBadge(8);
                              });
    return true;
}

void owl::onEnter() {
    engine::Sprite::onEnter();
    // Not swallowing: a tap on the animal also reaches what lies beneath it and the barn.
    ObjectSprite::listenTouches(this, false);
    visibleSize = ObjectSprite::visibleSize();
}

void owl::onExit() {
    ObjectSprite::stopActionsAndTimers(this);
    engine::Sprite::onExit();
}

void owl::update(float) {}

engine::Rect owl::getRect() const {
    return ObjectSprite::getRect(this);
}

bool owl::containsTouchLocation(engine::Touch* touch) const {
    return ObjectSprite::containsTouchLocation(this, touch);
}

bool owl::onTouchBegan(engine::Touch* touch, engine::Event*) {
    // Until the first mission is announced a tap gives neither sound nor turn, and so no badge
    // count.
    if (!barn_common::missionStarted()) return false;
    if (!containsTouchLocation(touch)) return false;
    ObjectSprite::playCuttingLast(soundId, "snd/sfx/owl.mp3");
    bodyClip->GotoAndPlayMovie("owl_01", "turn");
    return true;
}

void owl::onTouchMoved(engine::Touch*, engine::Event*) {}

void owl::onTouchEnded(engine::Touch*, engine::Event*) {}
