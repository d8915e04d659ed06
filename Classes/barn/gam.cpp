#include "barn/gam.h"

#include "barn/barn_common.h"
#include "barn/barn_main.h"
#include "engine/platform.h"
#include "front/badge_awards.h"
#include "sheep/sheep_new_main.h"

gam* gam::gameWithName(const char* path, int width, int height) {
    return ObjectSprite::factory<gam>(path, width, height);
}

bool gam::createWithName(const char* path, int, int) {
    ObjectSprite::initPicture(this, path);
    return true;
}

void gam::onEnter() {
    engine::Sprite::onEnter();
    // Not swallowing: a tap on the bonus object also reaches what lies beneath it.
    ObjectSprite::listenTouches(this, false);
    visibleSize = ObjectSprite::visibleSize();
}

void gam::onExit() {
    ObjectSprite::stopActionsAndTimers(this);
    engine::Sprite::onExit();
}

void gam::update(float) {}

engine::Rect gam::getRect() const {
    return ObjectSprite::getRect(this);
}

bool gam::containsTouchLocation(engine::Touch* touch) const {
    return ObjectSprite::containsTouchLocation(this, touch);
}

bool gam::onTouchBegan(engine::Touch* touch, engine::Event*) {
    // While it waits at scale 0 nothing hits it.
    if (!containsTouchLocation(touch)) return false;
    barn_common::playEffect("snd/sfx/mole.mp3");
    countBadge(20);
    const int n = engine::platform::crand() % 3 + 1;
    barn_common::playEffect(
        barn_common::format("snd/voice/good_%d_%d.mp3", n, barn_common::voiceLanguage()));
    // Only one of the two scenes runs: the successor lands in the scene that holds this one.
    if (barn_main* barn = barn_main::sharedbarn_main()) barn->Creategam();
    if (sheep_new_main* yard = sheep_new_main::sharedsheep_new_main()) yard->Creategam();
    removeFromParentAndCleanup(true);
    // Claimed without swallowing, so the touch goes on to what lies beneath.
    return true;
}

void gam::onTouchMoved(engine::Touch*, engine::Event*) {}

void gam::onTouchEnded(engine::Touch*, engine::Event*) {}
