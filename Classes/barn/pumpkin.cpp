#include "barn/pumpkin.h"

#include "barn/barn_common.h"
#include "barn/barn_main.h"
#include "engine/platform.h"
#include "front/badge_awards.h"
#include "sheep/sheep_new_main.h"

pumpkin* pumpkin::gameWithName(const char* path, int width, int height) {
    return ObjectSprite::factory<pumpkin>(path, width, height);
}

bool pumpkin::createWithName(const char* path, int, int) {
    ObjectSprite::initPicture(this, path);
    return true;
}

void pumpkin::onEnter() {
    engine::Sprite::onEnter();
    // Not swallowing: a tap on the bonus object also reaches what lies beneath it.
    ObjectSprite::listenTouches(this, false);
    visibleSize = ObjectSprite::visibleSize();
}

void pumpkin::onExit() {
    ObjectSprite::stopActionsAndTimers(this);
    engine::Sprite::onExit();
}

void pumpkin::update(float) {}

engine::Rect pumpkin::getRect() const {
    return ObjectSprite::getRect(this);
}

bool pumpkin::containsTouchLocation(engine::Touch* touch) const {
    return ObjectSprite::containsTouchLocation(this, touch);
}

bool pumpkin::onTouchBegan(engine::Touch* touch, engine::Event*) {
    // While it waits at scale 0 nothing hits it.
    if (!containsTouchLocation(touch)) return false;
    barn_common::playEffect("snd/sfx/mole.mp3");
    countBadge(17);
    const int n = engine::platform::crand() % 3 + 1;
    barn_common::playEffect(
        barn_common::format("snd/voice/good_%d_%d.mp3", n, barn_common::voiceLanguage()));
    // Only one of the two scenes runs: the successor lands in the scene that holds this one.
    if (barn_main* barn = barn_main::sharedbarn_main()) barn->CreatePumpkin();
    if (sheep_new_main* yard = sheep_new_main::sharedsheep_new_main()) yard->CreatePumpkin();
    removeFromParentAndCleanup(true);
    // Claimed without swallowing, so the touch goes on to what lies beneath.
    return true;
}

void pumpkin::onTouchMoved(engine::Touch*, engine::Event*) {}

void pumpkin::onTouchEnded(engine::Touch*, engine::Event*) {}
