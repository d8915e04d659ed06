#include "sheep/sponge.h"

#include "engine/audio.h"
#include "engine/clip_node.h"
#include "engine/event.h"
#include "engine/particle_system.h"
#include "sheep/sheep_clean.h"

namespace {
constexpr const char* kTapSound = "snd/sfx/pop_small.wav";
constexpr const char* kBrushSound = "snd/sfx/sfx_wash_brush_tongue.m4a";
constexpr const char* kSoapMovie = "soap";
constexpr float kBubbleScale = 0.7f;
}  // namespace

sponge* sponge::gameWithName(const char* path, int width, int height) {
    return ObjectSprite::factory<sponge>(path, width, height);
}

bool sponge::createWithName(const char* path, int width, int height) {
    bodyClip = ObjectSprite::initAnimation(this, path ? path : "", width, height);
    // The soaping loops while the sponge is held; letting go stops the movie, and with it the
    // loop. One handler for the clip's life: every press plays the same label.
    engine::ClipNode* clip = bodyClip;
    bodyClip->AddEventHandler("soap_done",
                              [clip](engine::ClipNode::Movie*, engine::ClipNode::Button*) {
                                  clip->GotoAndPlayMovie(kSoapMovie, "soap");
                              });

    soapParticle = engine::ParticleSystem::create("particle/clean.plist");
    soapHold_ = soapParticle;
    soapParticle->setAutoRemoveOnFinish(true);
    soapParticle->setPosition(100, 90);
    soapParticle->setScale(kBubbleScale);
    // Living bubbles move with the sponge.
    soapParticle->setPositionType(engine::ParticleSystem::PositionType::RELATIVE);
    addChild(soapParticle, -1);
    soapParticle->setVisible(false);
    return true;
}

void sponge::onEnter() {
    engine::Sprite::onEnter();
    // Not swallowing: the dirt spots and the washing layer hear the finger that holds the sponge.
    ObjectSprite::listenTouches(this, false);
    visibleSize = ObjectSprite::visibleSize();
}

void sponge::onExit() {
    ObjectSprite::stopActionsAndTimers(this);
    engine::Sprite::onExit();
}

void sponge::update(float) {}

engine::Rect sponge::getRect() const {
    return ObjectSprite::getRect(this);
}

bool sponge::containsTouchLocation(engine::Touch* touch) const {
    return ObjectSprite::containsTouchLocation(this, touch);
}

bool sponge::onTouchBegan(engine::Touch* touch, engine::Event*) {
    if (!containsTouchLocation(touch)) return false;
    if (sheep_clean* layer = sheep_clean::sharedsheep_clean()) layer->scrubbing = true;
    engine::AudioEngine::getInstance()->playEffect(kTapSound, false, 1.0f, 0.0f, 1.0f);
    bodyClip->GotoAndPlayMovie(kSoapMovie, "soap");
    return true;
}

void sponge::onTouchMoved(engine::Touch* touch, engine::Event*) {
    // A finger faster than the box leaves the sponge behind until it comes back over it.
    if (containsTouchLocation(touch)) setPosition(touch->getLocation());
}

void sponge::onTouchEnded(engine::Touch*, engine::Event*) {
    bodyClip->StopMovie(kSoapMovie);
    if (sheep_clean* layer = sheep_clean::sharedsheep_clean()) layer->scrubbing = false;
}

void sponge::PlayBrush() {
    engine::AudioEngine::getInstance()->playEffect(kBrushSound, false, 1.0f, 0.0f, 1.0f);
}
