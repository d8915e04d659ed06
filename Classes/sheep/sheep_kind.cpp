#include "sheep/sheep_kind.h"

#include <string>

#include "engine/action.h"
#include "engine/audio.h"
#include "engine/clip_node.h"
#include "engine/log.h"
#include "engine/platform.h"
#include "sheep/sheep_main.h"

namespace {

constexpr const char* kMovie = "lamb_total";
// A push back goes 70 points right of where the hop started, unless that nears the right edge.
constexpr float kPushRight = 70.0f;
constexpr float kRightMargin = 100.0f;
// A sheep is out once it is this far left (its centre, so most of its box is off the screen).
constexpr float kOutAtX = -50.0f;

void playEffect(const std::string& path) {
    engine::AudioEngine::getInstance()->playEffect(path, false, 1.0f, 0.0f, 1.0f);
}

// rand() % 2 + 1, the way each of the sheep's two-variant sounds is chosen.
std::string oneOfTwo(const char* prefix, const char* suffix) {
    return prefix + std::to_string(engine::platform::crand() % 2 + 1) + suffix;
}

void playHit() {
    playEffect(oneOfTwo("snd/sfx/hit", ".mp3"));
}

void playBleat() {
    playEffect(oneOfTwo("snd/animal/sfx_sleep_lamb_0", ".mp3"));
}

}  // namespace

sheep_kind* sheep_kind::gameWithName(const char* path, int width, int height) {
    return ObjectSprite::factory<sheep_kind>(path, width, height);
}

bool sheep_kind::createWithName(const char* path, int width, int height) {
    bodyClip = ObjectSprite::initAnimation(this, path, width, height);
    jumpState = kCalm;
    tapCount = 0;

    // Each label leads back to the resting label of the sheep's mood, which loops.
    engine::ClipNode* clip = bodyClip;
    auto play = [clip](const char* label) {
        return [clip, label](engine::ClipNode::Movie*, engine::ClipNode::Button*) {
            clip->GotoAndPlayMovie(kMovie, label);
        };
    };
    bodyClip->AddEventHandler("good_breath_done", play("good_breath"));
    bodyClip->AddEventHandler("good_walk_done", play("good_breath"));
    bodyClip->AddEventHandler("bad_breath_done", play("bad_breath"));
    bodyClip->AddEventHandler("bad_walk_done", play("bad_breath"));
    return true;
}

void sheep_kind::onEnter() {
    engine::Sprite::onEnter();
    // Not swallowing: a tap on overlapping sheep reaches each of them.
    ObjectSprite::listenTouches(this, false);
    visibleSize = ObjectSprite::visibleSize();
}

void sheep_kind::onExit() {
    ObjectSprite::stopActionsAndTimers(this);
    engine::Sprite::onExit();
}

void sheep_kind::playJump() {
    if (getNumberOfRunningActions() > 0) return;
    if (jumpState != kCalm && jumpState != kAngry) return;
    const bool angry = jumpState == kAngry;
    jumpState = angry ? kAngryHopping : kCalmHopping;

    const float w = visibleSize.width;
    const float h = visibleSize.height;
    const float x = getPositionX();
    const float y = getPositionY();
    returnPos =
        x + kPushRight > w - kRightMargin ? engine::Vec2(x, y) : engine::Vec2(x + kPushRight, y);

    if (x < w / 2 - 340 && y > h - 250) {
        // From the corner region: out over the top-left edge.
        runAction(engine::JumpTo::create(angry ? 0.9f : 1.0f, {-150, h + 100}, 80, 1));
    } else {
        // Left along the pen until the left column, then up it to the corner.
        const bool rightOfColumn = x > w / 2 - 360;
        float dx = 0;
        float dy = 0;
        if (rightOfColumn) dx = angry ? -60.0f : -50.0f;
        if (y < h - 250) {
            if (rightOfColumn)
                dy = angry ? 60.0f : 30.0f;
            else
                dy = y + 180 >= h - 180 ? 30.0f : 180.0f;
        }
        runAction(engine::JumpBy::create(angry ? 0.7f : 1.0f, {dx, dy}, angry ? 100.0f : 80.0f, 1));
    }
    runAction(engine::Sequence::create(engine::DelayTime::create(angry ? 0.5f : 1.0f),
                                       engine::CallFunc::create([this] { resetStatus(); })));
    bodyClip->GotoAndPlayMovie(kMovie, angry ? "bad_walk" : "good_walk");
}

void sheep_kind::resetStatus() {
    if (jumpState == kCalmHopping)
        jumpState = kCalm;
    else if (jumpState == kAngryHopping)
        jumpState = kAngry;
}

void sheep_kind::setAngery() {
    if (engine::platform::crand() % 2 != 1) return;
    jumpState = kAngry;
    bodyClip->GotoAndPlayMovie(kMovie, "bad_breath");
    playBleat();
}

void sheep_kind::update(float) {
    if (jumpState == kGone) return;
    // A calm sheep is out only once its exit jump has ended; an angry one as soon as it passes.
    if (getPositionX() >= kOutAtX || jumpState == kCalmHopping) return;
    engine::log("out");
    jumpState = kGone;
    unscheduleUpdate();
    playBleat();
    if (sheep_main* game = sheep_main::sharedsheep_main()) game->setMinusSheep();
}

engine::Rect sheep_kind::getRect() const {
    return ObjectSprite::getRect(this);
}

bool sheep_kind::containsTouchLocation(engine::Touch* touch) const {
    return ObjectSprite::containsTouchLocation(this, touch);
}

bool sheep_kind::onTouchBegan(engine::Touch* touch, engine::Event*) {
    if (!containsTouchLocation(touch)) return false;
    switch (jumpState) {
        case kCalm:
            playHit();
            countTap();
            break;
        case kCalmHopping:
            pushBack(kCalm);
            countTap();
            break;
        case kAngry:
            // An angry sheep is past calming: nothing is counted.
            playHit();
            break;
        case kAngryHopping:
            pushBack(kAngry);
            break;
        default:
            break;
    }
    return true;
}

void sheep_kind::onTouchMoved(engine::Touch*, engine::Event*) {}

void sheep_kind::onTouchEnded(engine::Touch*, engine::Event*) {}

void sheep_kind::pushBack(int restingState) {
    stopAllActions();
    playEffect("snd/sfx/mole.mp3");
    runAction(engine::MoveTo::create(0.2f, returnPos));
    jumpState = restingState;
}

void sheep_kind::countTap() {
    tapCount += 1;
    if (tapCount > 3) setAngery();
}
