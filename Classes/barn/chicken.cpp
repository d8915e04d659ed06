/*
 * Keeps the hen breathing in a loop and answers a tap with a cluck and one run of her googoo clip.
 * The clip's own end events drive the loop, so update has nothing to do. Once play has begun, a
 * tap inside her touch box switches the clip, and the end of googoo hands it back to breath.
 */
#include "barn/chicken.h"

#include "barn/barn_common.h"
#include "engine/clip_node.h"
#include "engine/log.h"

chicken* chicken::gameWithName(const char* path, int width, int height) {
    return ObjectSprite::factory<chicken>(path, width, height);
}

bool chicken::createWithName(const char* path, int width, int height) {
    bodyClip = ObjectSprite::initAnimation(this, path, width, height);
    engine::ClipNode* body = bodyClip;
    // Breath restarts itself at each end; without this she would stop moving after one breath.
    bodyClip->AddEventHandler("breath_done",
                              [body](engine::ClipNode::Movie*, engine::ClipNode::Button*) {
                                  body->GotoAndPlayMovie("chicken_01", "breath");
                              });
    // The way back from a tap: googoo does not repeat, and this handler puts her into the breath
    // loop again.
    bodyClip->AddEventHandler("googoo_done",
                              [body](engine::ClipNode::Movie*, engine::ClipNode::Button*) {
                                  engine::log("googoo_done");
                                  body->GotoAndPlayMovie("chicken_01", "breath");
                              });
    return true;
}

void chicken::onEnter() {
    engine::Sprite::onEnter();
    // Not swallowing: a tap on the animal also reaches what lies beneath it and the barn.
    ObjectSprite::listenTouches(this, false);
    visibleSize = ObjectSprite::visibleSize();
}

void chicken::onExit() {
    ObjectSprite::stopActionsAndTimers(this);
    engine::Sprite::onExit();
}

void chicken::update(float) {}

engine::Rect chicken::getRect() const {
    return ObjectSprite::getRect(this);
}

bool chicken::containsTouchLocation(engine::Touch* touch) const {
    return ObjectSprite::containsTouchLocation(this, touch);
}

bool chicken::onTouchBegan(engine::Touch* touch, engine::Event*) {
    if (!barn_common::missionStarted()) return false;
    if (!containsTouchLocation(touch)) return false;
    ObjectSprite::playCuttingLast(soundId, "snd/animal/chicken.mp3");
    // Cuts into whatever is playing, so a tap during googoo starts it over.
    bodyClip->GotoAndPlayMovie("chicken_01", "googoo");
    return true;
}

void chicken::onTouchMoved(engine::Touch*, engine::Event*) {}

void chicken::onTouchEnded(engine::Touch*, engine::Event*) {}
