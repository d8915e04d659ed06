#include "front/badge.h"

#include <cstdio>
#include <string>

#include "engine/action.h"
#include "engine/audio.h"
#include "engine/settings_store.h"

namespace {
constexpr const char* kBlankCard = "img/badge/barn_bad_blank_bt.png";
constexpr const char* kTapSound = "snd/sfx/pop_small.wav";
// Up to this many moves a touch is still a tap on the card; more is a drag of the list.
constexpr int kMaxTapMoves = 5;
constexpr float kFlipSeconds = 0.5f;

// "img/badge/barn_bad_bt<nn>_<kind>_<language>.png": kind "g" for an earned badge's back, "b"
// for an unearned one's.
std::string backPicture(int number, char kind) {
    const int language = engine::SettingsStore::getInstance()->getIntegerForKey("language");
    char path[128] = {};
    std::snprintf(path, sizeof path, "img/badge/barn_bad_bt%02d_%c_%d.png", number, kind, language);
    return path;
}
}  // namespace

badge* badge::gameWithName(char const* path, int earned, int number) {
    return ObjectSprite::factory<badge>(path, earned, number);
}

badge::~badge() = default;

bool badge::createWithName(char const* path, int earned, int number) {
    // The card itself is an invisible frame of the blank card's size; its faces are its children.
    ObjectSprite::initPicture(this, kBlankCard);
    setOpacity(0);
    if (earned != 0) {
        frontFace = engine::Sprite::create(path ? path : "");
        backFace = engine::Sprite::create(backPicture(number, 'g'));
    } else {
        frontFace = engine::Sprite::create(kBlankCard);
        backFace = engine::Sprite::create(backPicture(number, 'b'));
    }
    // Either face, turned up, is the same badge to the player.
    frontFace->setName("badge " + std::to_string(number));
    backFace->setName(frontFace->getName());
    const engine::Size size = getContentSize();
    frontFace->setPosition(size.width / 2, size.height / 2);
    backFace->setPosition(size.width / 2, size.height / 2);
    // Both shown: the front covers the back until the first tap.
    addChild(frontFace, 1);
    addChild(backFace, 0);
    return true;
}

void badge::onEnter() {
    engine::Sprite::onEnter();
    // Not swallowing: the scroll view around the card must see the same touch to scroll.
    ObjectSprite::listenTouches(this, false);
    visibleSize = ObjectSprite::visibleSize();
}

void badge::onExit() {
    ObjectSprite::stopActionsAndTimers(this);
    engine::Sprite::onExit();
}

void badge::update(float) {}

engine::Rect badge::getRect() const {
    return ObjectSprite::getRect(this);
}

bool badge::containsTouchLocation(engine::Touch* touch) const {
    return ObjectSprite::containsTouchLocation(this, touch);
}

bool badge::onTouchBegan(engine::Touch*, engine::Event*) {
    // A face still turning takes no new tap.
    if (frontFace->getNumberOfRunningActions() > 0 || backFace->getNumberOfRunningActions() > 0)
        return false;
    moveCount = 0;
    // Claimed wherever it lies: only its end decides whether it was a tap on this card.
    return true;
}

void badge::onTouchMoved(engine::Touch*, engine::Event*) {
    ++moveCount;
}

void badge::onTouchEnded(engine::Touch* touch, engine::Event*) {
    if (moveCount > kMaxTapMoves) return;
    if (!containsTouchLocation(touch)) return;
    engine::AudioEngine::getInstance()->playEffect(kTapSound, false, 1.0f, 0.0f, 1.0f);
    doBackFlip();
}

void badge::doBackFlip() {
    engine::Sprite* shown = nullptr;
    if (frontFace->isVisible()) {
        frontFace->setVisible(false);
        backFace->setVisible(true);
        shown = backFace;
    } else {
        frontFace->setVisible(true);
        backFace->setVisible(false);
        shown = frontFace;
    }
    // Edge-on at 270 degrees, flat on at 360: the new face swings into view.
    shown->runAction(engine::OrbitCamera::create(kFlipSeconds, 1, 0, 270, 90, 0, 0));
}

void badge::doFrontFlip() {
    engine::Sprite* shown = frontFace->isVisible() ? frontFace : backFace;
    shown->runAction(engine::OrbitCamera::create(kFlipSeconds, 1, 0, 0, 90, 0, 0));
}
