/*
 * Lets a duckling be carried about, switching its body clip between breath, grap and chirp as it
 * rests, is held and is put down. A second clip, a child of the sprite, is shown only during the
 * hold. The release has no target to test and reports nothing to the barn, so the duckling simply
 * stays where the last move left it.
 */
#include "barn/duck_baby.h"

#include "barn/barn_common.h"
#include "engine/clip_node.h"
#include "engine/event.h"
#include "engine/log.h"

namespace {
// The release sets the scale to 1.0, not to an earlier value, so a duckling given another resting
// scale would lose it after one touch.
constexpr float kHeldScale = 1.4f;
}  // namespace

duck_baby* duck_baby::gameWithName(const char* path, int width, int height) {
    return ObjectSprite::factory<duck_baby>(path, width, height);
}

bool duck_baby::createWithName(const char* path, int width, int height) {
    bodyClip = ObjectSprite::initAnimation(this, path, width, height);

    grabClip = engine::ClipNode::create("lwf/duck1_2/duck1_2.lwf");
    grabClip->setPosition(-40, 100);
    addChild(grabClip);
    grabClip->setVisible(false);
    // Set going while hidden and kept looping by the handler below, so a touch only has to switch
    // its visibility.
    grabClip->GotoAndPlayMovie("duck_grap", "grap");

    engine::ClipNode* held = grabClip;
    grabClip->AddEventHandler("grap_done",
                              [held](engine::ClipNode::Movie*, engine::ClipNode::Button*) {
                                  held->GotoAndPlayMovie("duck_grap", "grap");
                              });
    // The body's own "grap" has no follow-up: a duckling held long keeps its last frame.
    engine::ClipNode* body = bodyClip;
    // Chirp plays once after a release and then joins the breath loop.
    bodyClip->AddEventHandler("chirp_done",
                              [body](engine::ClipNode::Movie*, engine::ClipNode::Button*) {
                                  engine::log("chirp_done");
                                  body->GotoAndPlayMovie("duck_02", "breath");
                              });
    bodyClip->AddEventHandler("breath_done",
                              [body](engine::ClipNode::Movie*, engine::ClipNode::Button*) {
                                  body->GotoAndPlayMovie("duck_02", "breath");
                              });
    return true;
}

void duck_baby::onEnter() {
    engine::Sprite::onEnter();
    // Swallowing: a carried duckling keeps its touch from everything beneath it.
    ObjectSprite::listenTouches(this, true);
    visibleSize = ObjectSprite::visibleSize();
}

void duck_baby::onExit() {
    ObjectSprite::stopActionsAndTimers(this);
    engine::Sprite::onExit();
}

void duck_baby::update(float) {}

engine::Rect duck_baby::getRect() const {
    return ObjectSprite::getRect(this);
}

bool duck_baby::containsTouchLocation(engine::Touch* touch) const {
    return ObjectSprite::containsTouchLocation(this, touch);
}

bool duck_baby::onTouchBegan(engine::Touch* touch, engine::Event*) {
    if (!barn_common::missionStarted() || !containsTouchLocation(touch)) return false;
    ObjectSprite::playCuttingLast(soundId, "snd/animal/duck_baby.mp3");
    // Replaces breath for the length of the hold; only the chirp started in onTouchEnded leads
    // back to it.
    bodyClip->GotoAndPlayMovie("duck_02", "grap");
    setScale(kHeldScale);
    grabClip->setVisible(true);
    return true;
}

void duck_baby::onTouchMoved(engine::Touch* touch, engine::Event*) {
    // The position jumps straight to the finger, with no offset kept from where the duckling was
    // first touched.
    setPosition(touch->getLocation());
}

void duck_baby::onTouchEnded(engine::Touch*, engine::Event*) {
    setScale(1.0f);
    grabClip->setVisible(false);
    bodyClip->GotoAndPlayMovie("duck_02", "chirp");
}
