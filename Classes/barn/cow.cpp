/*
 * Keeps the cow breathing through her clip's end events and lets a tap play her sound. The tap
 * leaves the clip alone, so it cannot interrupt a chew that is under way.
 */
#include "barn/cow.h"

#include "barn/barn_common.h"
#include "engine/clip_node.h"

cow* cow::gameWithName(const char* path, int width, int height) {
    return ObjectSprite::factory<cow>(path, width, height);
}

bool cow::createWithName(const char* path, int width, int height) {
    bodyClip = ObjectSprite::initAnimation(this, path, width, height);
    engine::ClipNode* clip = bodyClip;
    auto breathe = [clip](engine::ClipNode::Movie*, engine::ClipNode::Button*) {
        clip->GotoAndPlayMovie("cow_01", "breath");
    };
    // No method here starts chew; code that plays it on bodyClip relies on this handler to bring
    // her back to breath.
    bodyClip->AddEventHandler("chew_done", breathe);
    bodyClip->AddEventHandler("breath_done", breathe);
    return true;
}

void cow::onEnter() {
    engine::Sprite::onEnter();
    // Not swallowing: a tap on the cow also reaches what lies beneath her.
    ObjectSprite::listenTouches(this, false);
    visibleSize = ObjectSprite::visibleSize();
}

void cow::onExit() {
    ObjectSprite::stopActionsAndTimers(this);
    engine::Sprite::onExit();
}

void cow::update(float) {}

engine::Rect cow::getRect() const {
    return ObjectSprite::getRect(this);
}

bool cow::containsTouchLocation(engine::Touch* touch) const {
    return ObjectSprite::containsTouchLocation(this, touch);
}

bool cow::onTouchBegan(engine::Touch* touch, engine::Event*) {
    if (!barn_common::missionStarted() || !containsTouchLocation(touch)) return false;
    // The id kept in soundId lets the next tap cut this sound off, so quick taps do not pile up.
    ObjectSprite::playCuttingLast(soundId, "snd/animal/cow.mp3");
    return true;
}

void cow::onTouchMoved(engine::Touch*, engine::Event*) {}

void cow::onTouchEnded(engine::Touch*, engine::Event*) {}
