#include "sheep/straw_sheep.h"

#include <cstdio>

#include "engine/action.h"
#include "engine/audio.h"
#include "engine/event.h"
#include "sheep/sheep_new_main.h"
#include "sheep/sheeps.h"

namespace {
constexpr const char* kTapSound = "snd/sfx/pop_small.wav";
constexpr float kBigScale = 0.6f;
constexpr float kGlideHomeSeconds = 0.15f;
}  // namespace

straw_sheep* straw_sheep::gameWithName(const char* path) {
    return ObjectSprite::factory<straw_sheep>(path);
}

bool straw_sheep::createWithName(const char* path) {
    ObjectSprite::initPicture(this, path ? path : "");
    return true;
}

void straw_sheep::onEnter() {
    engine::Sprite::onEnter();
    // Swallowing: the bundle in the hand is not also a tap on the sheep or the ground beneath.
    ObjectSprite::listenTouches(this, true);
    visibleSize = ObjectSprite::visibleSize();
}

void straw_sheep::onExit() {
    ObjectSprite::stopActionsAndTimers(this);
    engine::Sprite::onExit();
}

void straw_sheep::createBig(int n) {
    char path[64] = {};
    std::snprintf(path, sizeof path, "img/barn/barn_obj_zip0%d_2.png", n);
    bigPicture = engine::Sprite::create(path);
    const engine::Size size = getContentSize();
    bigPicture->setPosition(size.width / 2, size.height / 2);
    addChild(bigPicture, 1);
    bigPicture->setScale(kBigScale);
    bigPicture->setVisible(false);
}

engine::Rect straw_sheep::getRect() const {
    return ObjectSprite::getRect(this);
}

bool straw_sheep::containsTouchLocation(engine::Touch* touch) const {
    return ObjectSprite::containsTouchLocation(this, touch);
}

bool straw_sheep::onTouchBegan(engine::Touch* touch, engine::Event*) {
    // A fed bundle waits hidden at home: it cannot be picked up until the straw button.
    if (!isVisible() || !containsTouchLocation(touch)) return false;
    engine::AudioEngine::getInstance()->playEffect(kTapSound, false, 1.0f, 0.0f, 1.0f);
    if (bigPicture) bigPicture->setVisible(true);
    return true;
}

void straw_sheep::onTouchMoved(engine::Touch* touch, engine::Event*) {
    // The yard spans the screen, so the finger's screen point is the bundle's place.
    setPosition(touch->getLocation());
}

void straw_sheep::onTouchEnded(engine::Touch* touch, engine::Event*) {
    if (bigPicture) bigPicture->setVisible(false);
    const engine::Vec2 at = touch->getLocation();
    // Neither busy nor hunger matters: any sheep can be fed at any time. Where boxes overlap,
    // the lower number eats.
    if (sheep_new_main* yard = sheep_new_main::sharedsheep_new_main()) {
        for (int n = 1; n <= 4; ++n) {
            sheeps* sheep = yard->yardSheep[n - 1];
            if (!sheep || !sheep->getBoundingBox().containsPoint(at)) continue;
            setVisible(false);
            setPosition(homePos);
            setOpacity(0);
            yard->setFood(n);
            return;
        }
    }
    runAction(engine::MoveTo::create(kGlideHomeSeconds, homePos));
}
