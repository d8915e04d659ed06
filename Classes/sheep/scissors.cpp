/*
 * Turns a held touch into a chain of snips. onTouchBegan starts the cut movie, the handler set in
 * createWithName restarts it at each cut_done and adds sound and wool, and onTouchEnded stops the
 * movie, which breaks the chain. ObjectSprite supplies the animation, the touch listening and the
 * hit test.
 */
#include "sheep/scissors.h"

#include "engine/audio.h"
#include "engine/clip_node.h"
#include "engine/event.h"
#include "engine/particle_system.h"

namespace {
constexpr const char* kTapSound = "snd/sfx/pop_small.wav";
constexpr const char* kSnipSound = "snd/sfx/scissors.wav";
constexpr const char* kBrushSound = "snd/sfx/sfx_wash_brush_tongue.m4a";
constexpr const char* kMovie = "scissors";
constexpr float kCutScale = 0.7f;

void playEffect(const char* path) {
    engine::AudioEngine::getInstance()->playEffect(path, false, 1.0f, 0.0f, 1.0f);
}
}  // namespace

scissors* scissors::gameWithName(const char* path, int width, int height) {
    return ObjectSprite::factory<scissors>(path, width, height);
}

bool scissors::createWithName(const char* path, int width, int height) {
    bodyClip = ObjectSprite::initAnimation(this, path ? path : "", width, height);
    // Each snip starts the next for as long as the scissors are held; letting go stops the movie.
    bodyClip->AddEventHandler(
        "cut_done", [this](engine::ClipNode::Movie*, engine::ClipNode::Button*) {
            // Sound and puff belong to the end of a snip: a touch let go before the first cut_done
            // gives just the tap sound.
            bodyClip->GotoAndPlayMovie(kMovie, "cut");
            playEffect(kSnipSound);
            engine::ParticleSystem* puff = engine::ParticleSystem::create("particle/cut.plist");
            puff->setAutoRemoveOnFinish(true);
            // Measured in the scissors' own space, as the puff is their child.
            puff->setPosition(100, 100);
            puff->setScale(kCutScale);
            // Cut wool stays where it was cut when the scissors move on.
            puff->setPositionType(engine::ParticleSystem::PositionType::FREE);
            addChild(puff, -1);
            // Replacing the pointer releases the hold on the previous puff, which may still be
            // playing as a child.
            cutParticle = puff;
        });
    return true;
}

void scissors::onEnter() {
    engine::Sprite::onEnter();
    // Not swallowing: the finger that holds the scissors shears the sheep beneath.
    ObjectSprite::listenTouches(this, false);
    visibleSize = ObjectSprite::visibleSize();
}

void scissors::onExit() {
    ObjectSprite::stopActionsAndTimers(this);
    engine::Sprite::onExit();
}

void scissors::update(float) {}

engine::Rect scissors::getRect() const {
    return ObjectSprite::getRect(this);
}

bool scissors::containsTouchLocation(engine::Touch* touch) const {
    return ObjectSprite::containsTouchLocation(this, touch);
}

bool scissors::onTouchBegan(engine::Touch* touch, engine::Event*) {
    // A refused touch sends no moves and no end here, so a finger that lands elsewhere cannot drag
    // the scissors.
    if (!containsTouchLocation(touch)) return false;
    playEffect(kTapSound);
    bodyClip->GotoAndPlayMovie(kMovie, "cut");
    return true;
}

void scissors::onTouchMoved(engine::Touch* touch, engine::Event*) {
    // The touch's stage position is used as a position in the parent, so the parent must stay at
    // the origin, unscaled.
    setPosition(touch->getLocation());
}

void scissors::onTouchEnded(engine::Touch*, engine::Event*) {
    bodyClip->StopMovie(kMovie);
}

void scissors::PlayBrush() {
    playEffect(kBrushSound);
}
