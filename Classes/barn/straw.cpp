#include "barn/straw.h"

#include "barn/barn_common.h"
#include "barn/barn_main.h"
#include "barn/cow.h"
#include "engine/action.h"
#include "engine/event.h"

namespace {
constexpr const char* kShine = "img/barn/barn_shine.png";

engine::Sprite* addShine(engine::Node* pile, float x, float y, float scale) {
    engine::Sprite* shine = engine::Sprite::create(kShine);
    shine->setPosition(x, y);
    shine->setScale(scale);
    pile->addChild(shine, 1);
    shine->setOpacity(0);
    return shine;
}

// The cow's mouth around her position; every bound strict, so a drop on an edge misses.
bool onTheCow(const engine::Vec2& at, const engine::Vec2& cow) {
    return cow.x - 70 < at.x && at.x < cow.x + 70 && cow.y - 90 < at.y && at.y < cow.y + 80;
}
}  // namespace

straw* straw::gameWithName(const char* path) {
    return ObjectSprite::factory<straw>(path);
}

bool straw::createWithName(const char* path) {
    ObjectSprite::initPicture(this, path);
    shine1 = addShine(this, 20, 0, 1.0f);
    shine2 = addShine(this, 40, 60, 1.5f);
    return true;
}

void straw::createBig(int n) {
    bigPicture = engine::Sprite::create(barn_common::format("img/barn/barn_obj_zip%02d_2.png", n));
    const engine::Size& size = getContentSize();
    bigPicture->setPosition(size.width / 2, size.height / 2);
    addChild(bigPicture, 1);
    bigPicture->setVisible(false);
}

void straw::playAni() {
    // A straw fed to the cow is hidden and stays dark.
    if (!isVisible()) return;
    shine1->runAction(barn_common::blink({0.3f, 0.2f, 0.3f, 0.2f}));
    shine2->runAction(barn_common::blink({0.4f, 0.1f, 0.5f, 0.2f}));
}

void straw::onEnter() {
    engine::Sprite::onEnter();
    // Swallowing: a carried straw keeps its touch from everything beneath it.
    ObjectSprite::listenTouches(this, true);
    visibleSize = ObjectSprite::visibleSize();
}

void straw::onExit() {
    ObjectSprite::stopActionsAndTimers(this);
    engine::Sprite::onExit();
}

engine::Rect straw::getRect() const {
    return ObjectSprite::getRect(this);
}

bool straw::containsTouchLocation(engine::Touch* touch) const {
    return ObjectSprite::containsTouchLocation(this, touch);
}

bool straw::onTouchBegan(engine::Touch* touch, engine::Event*) {
    if (!barn_common::missionStarted()) return false;
    if (!containsTouchLocation(touch)) return false;
    barn_common::playEffect("snd/sfx/pop_small.wav");
    if (bigPicture) bigPicture->setVisible(true);
    return true;
}

void straw::onTouchMoved(engine::Touch* touch, engine::Event*) {
    // Fed already by another finger on the same pile: it stays out of play.
    if (!isVisible()) return;
    // The barn spans the screen, so the finger's location is the straw's place in the barn.
    setPosition(touch->getLocation());
}

void straw::onTouchEnded(engine::Touch* touch, engine::Event*) {
    if (bigPicture) bigPicture->setVisible(false);
    // A second finger still on a pile the first one fed must not feed the cow again.
    if (!isVisible()) return;
    barn_main* barn = barn_main::sharedbarn_main();
    if (!barn || !barn->cowSprite) return;
    if (!onTheCow(touch->getLocation(), barn->cowSprite->getPosition())) return;
    barn->playCowAni();
    // Eaten: out of sight and out of reach for the rest of the visit.
    setVisible(false);
    setPosition(-500, -500);
}
