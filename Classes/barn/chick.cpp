/*
 * Runs a chick from two clips, a breathing body and a held clip revealed during a drag, and turns
 * a good drop into a mission point. Touches are refused until play has begun; after that each move
 * shifts the sprite, and the release judges where it stands. Creation clears isLost, so a lost
 * chick has to be marked after the factory returns.
 */
#include "barn/chick.h"

#include "barn/barn_common.h"
#include "barn/barn_main.h"
#include "engine/action.h"
#include "engine/clip_node.h"
#include "engine/event.h"
#include "engine/log.h"
#include "front/badge_awards.h"

namespace {
constexpr float kHeldScale = 1.4f;
}  // namespace

chick* chick::gameWithName(const char* path, int width, int height) {
    return ObjectSprite::factory<chick>(path, width, height);
}

bool chick::createWithName(const char* path, int width, int height) {
    isLost = 0;
    bodyClip = ObjectSprite::initAnimation(this, path, width, height);

    grabClip = engine::ClipNode::create("lwf/chick1_2/chick1_2.lwf");
    grabClip->setPosition(-40, 100);
    addChild(grabClip);
    grabClip->setVisible(false);
    // Started while still hidden, so the clip is already in motion when a touch reveals it.
    grabClip->GotoAndPlayMovie("chick_grap", "grap");

    engine::ClipNode* held = grabClip;
    grabClip->AddEventHandler("grap_done",
                              [held](engine::ClipNode::Movie*, engine::ClipNode::Button*) {
                                  held->GotoAndPlayMovie("chick_grap", "grap");
                              });
    engine::ClipNode* body = bodyClip;
    auto breathe = [body](engine::ClipNode::Movie*, engine::ClipNode::Button*) {
        body->GotoAndPlayMovie("chick_01", "breath");
    };
    bodyClip->AddEventHandler("chirp_done", breathe);
    bodyClip->AddEventHandler("breath_done", breathe);
    return true;
}

// Two overlapping boxes with their edges excluded, not one big box. On a 1024 by 768 screen zone A
// is x 62 to 262, y 504 to 688, and zone B is x 112 to 312, y 484 to 658; (300, 600) counts
// through B alone, while (300, 680) lies in neither.
bool chick::inHenZone(const engine::Vec2& at, const engine::Size& visible) {
    const float w = visible.width;
    const float h = visible.height;
    const bool zoneA =
        w / 2 - 450 < at.x && at.x < w / 2 - 250 && h / 2 + 120 < at.y && at.y < h - 80;
    const bool zoneB =
        w / 2 - 400 < at.x && at.x < w / 2 - 200 && h / 2 + 100 < at.y && at.y < h - 110;
    return zoneA || zoneB;
}

void chick::onEnter() {
    engine::Sprite::onEnter();
    // Swallowing: a carried chick keeps its touch from everything beneath it.
    ObjectSprite::listenTouches(this, true);
    visibleSize = ObjectSprite::visibleSize();
}

void chick::onExit() {
    ObjectSprite::stopActionsAndTimers(this);
    engine::Sprite::onExit();
}

void chick::update(float) {}

engine::Rect chick::getRect() const {
    return ObjectSprite::getRect(this);
}

bool chick::containsTouchLocation(engine::Touch* touch) const {
    return ObjectSprite::containsTouchLocation(this, touch);
}

bool chick::onTouchBegan(engine::Touch* touch, engine::Event*) {
    if (!barn_common::missionStarted() || !containsTouchLocation(touch)) return false;
    ObjectSprite::playCuttingLast(soundId, "snd/animal/chick_1.mp3");
    setScale(kHeldScale);
    grabClip->setVisible(true);
    return true;
}

void chick::onTouchMoved(engine::Touch* touch, engine::Event*) {
    setPosition(touch->getLocation());
}

void chick::onTouchEnded(engine::Touch*, engine::Event*) {
    setScale(1.0f);
    grabClip->setVisible(false);
    bodyClip->GotoAndPlayMovie("chick_01", "chirp");
    if (isLost != 1) return;
    // Where the last move put the chick, not where the finger lifted.
    if (!inHenZone(getPosition(), visibleSize)) return;

    engine::log("chicks");
    // Cleared before reporting, so a later drop by the hen brings no second point or badge, though
    // the chick can still be carried.
    isLost = 0;
    // With no running barn the point is skipped, but the bounce and the badge still follow.
    if (barn_main* barn = barn_main::sharedbarn_main()) barn->setChickpoint();
    runAction(barn_common::settleBounce());
    countBadge(6);
}
