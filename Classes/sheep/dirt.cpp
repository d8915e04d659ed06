#include "sheep/dirt.h"

#include "engine/action.h"
#include "engine/audio.h"
#include "sheep/sheep_clean.h"

namespace {
constexpr const char* kBrushSound = "snd/sfx/sfx_wash_brush_tongue.m4a";
// Moves over a spot that rub it off.
constexpr int kRubsToClean = 30;
constexpr int kSpots = 6;
constexpr float kFadeSeconds = 1.0f;
}  // namespace

dirt* dirt::gameWithName(const char* path) {
    return ObjectSprite::factory<dirt>(path);
}

bool dirt::createWithName(const char* path) {
    ObjectSprite::initPicture(this, path ? path : "");
    rubCount = 0;
    return true;
}

void dirt::onEnter() {
    engine::Sprite::onEnter();
    ObjectSprite::listenTouches(this, false);
    visibleSize = ObjectSprite::visibleSize();
}

void dirt::onExit() {
    ObjectSprite::stopActionsAndTimers(this);
    engine::Sprite::onExit();
}

engine::Rect dirt::getRect() const {
    return ObjectSprite::getRect(this);
}

bool dirt::containsTouchLocation(engine::Touch* touch) const {
    return ObjectSprite::containsTouchLocation(this, touch);
}

bool dirt::onTouchBegan(engine::Touch*, engine::Event*) {
    // Every touch is claimed, so the spot hears the moves of every finger wherever it began.
    return true;
}

void dirt::onTouchMoved(engine::Touch* touch, engine::Event*) {
    sheep_clean* layer = sheep_clean::sharedsheep_clean();
    if (!layer || !layer->scrubbing || !containsTouchLocation(touch)) return;
    // A spot already rubbed off goes on counting, but only its thirtieth move ever acts.
    if (++rubCount != kRubsToClean) return;
    if (++layer->washedCount == kSpots) layer->clear();
    engine::AudioEngine::getInstance()->playEffect(kBrushSound, false, 1.0f, 0.0f, 1.0f);
    runAction(engine::FadeOut::create(kFadeSeconds));
}

void dirt::onTouchEnded(engine::Touch*, engine::Event*) {}
