#include "barn/pig.h"

#include "barn/barn_common.h"
#include "barn/barn_main.h"
#include "engine/action.h"
#include "engine/clip_node.h"
#include "engine/platform.h"
#include "front/badge_awards.h"

namespace {
// Fewer moves than this inside the pig are a touch, not a scrub.
constexpr int kScrubMoves = 10;
constexpr const char* kShine = "img/barn/barn_shine.png";

engine::Sprite* addShine(engine::Node* pig, float x, float y, float scale) {
    engine::Sprite* shine = engine::Sprite::create(kShine);
    shine->setPosition(x, y);
    shine->setScale(scale);
    pig->addChild(shine, 1);
    shine->setOpacity(0);
    return shine;
}
}  // namespace

pig* pig::gameWithName(const char* path, int width, int height) {
    return ObjectSprite::factory<pig>(path, width, height);
}

bool pig::createWithName(const char* path, int width, int height) {
    bodyClip = ObjectSprite::initAnimation(this, path, width, height);
    isClean = 0;
    rubCount = 0;
    shine1 = addShine(this, 20, 0, 1.0f);
    shine2 = addShine(this, 40, 60, 1.5f);
    shine3 = addShine(this, 70, 20, 1.0f);

    // The movie follows pigType as it stands when the event comes (the barn sets it after this).
    engine::ClipNode* clip = bodyClip;
    bodyClip->AddEventHandler("poo_done",
                              [this, clip](engine::ClipNode::Movie*, engine::ClipNode::Button*) {
                                  clip->GotoAndPlayMovie(movie(), "poo");
                              });
    auto breathe = [this, clip](engine::ClipNode::Movie*, engine::ClipNode::Button*) {
        clip->GotoAndPlayMovie(movie(), "breath");
    };
    bodyClip->AddEventHandler("clean_done", breathe);
    bodyClip->AddEventHandler("breath_done", breathe);
    return true;
}

const char* pig::movie() const {
    return pigType == 1 ? "pig_01" : "pig_02";
}

void pig::onEnter() {
    engine::Sprite::onEnter();
    // Not swallowing: a rub on a pig also reaches what lies beneath it.
    ObjectSprite::listenTouches(this, false);
    visibleSize = ObjectSprite::visibleSize();
}

void pig::onExit() {
    ObjectSprite::stopActionsAndTimers(this);
    engine::Sprite::onExit();
}

void pig::update(float) {}

engine::Rect pig::getRect() const {
    return ObjectSprite::getRect(this);
}

bool pig::containsTouchLocation(engine::Touch* touch) const {
    return ObjectSprite::containsTouchLocation(this, touch);
}

bool pig::onTouchBegan(engine::Touch* touch, engine::Event*) {
    if (!barn_common::missionStarted()) return false;
    if (!containsTouchLocation(touch)) return false;
    // A dirty pig takes the touch silently: the scrub is what it answers.
    if (isClean == 1) barn_common::playEffect(barn_common::format("snd/animal/pig%d.mp3", pigType));
    return true;
}

void pig::onTouchMoved(engine::Touch* touch, engine::Event*) {
    if (containsTouchLocation(touch) && isClean == 0) rubCount += 1;
}

void pig::onTouchEnded(engine::Touch*, engine::Event*) {
    if (isClean != 0 || rubCount < kScrubMoves) return;
    // Either oink, whatever the pig's size.
    barn_common::playEffect(
        barn_common::format("snd/animal/pig%d.mp3", engine::platform::crand() % 2 + 1));
    isClean = 1;
    if (barn_main* barn = barn_main::sharedbarn_main()) barn->addPigPoint();
    bodyClip->GotoAndPlayMovie(movie(), "clean");
    shine1->runAction(barn_common::blink({0.3f, 0.2f, 0.3f, 0.2f}));
    shine2->runAction(barn_common::blink({0.4f, 0.1f, 0.5f, 0.2f}));
    shine3->runAction(barn_common::blink({0.6f, 0.3f, 0.7f, 0.3f}));
    countBadge(7);
}
