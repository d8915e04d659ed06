#include "front/xmas_obj.h"

#include "core/Management.h"
#include "engine/audio.h"
#include "engine/log.h"
#include "front/map_xmas.h"
#include "front/xmas_tree.h"

namespace {
constexpr const char* kHangSound = "snd/sfx/mole.mp3";
}  // namespace

xmas_obj* xmas_obj::xmas_objeWithName(char const* path, int width, int height) {
    return ObjectSprite::factory<xmas_obj>(path, width, height);
}

bool xmas_obj::createWithName(char const* path, int, int) {
    ObjectSprite::initPicture(this, path ? path : "");
    return true;
}

xmas_obj::~xmas_obj() = default;

void xmas_obj::onEnter() {
    engine::Sprite::onEnter();
    // Not swallowing, like every object of the map: the map's own listeners still see the touch.
    ObjectSprite::listenTouches(this, false);
    visibleSize = ObjectSprite::visibleSize();
}

void xmas_obj::onExit() {
    ObjectSprite::stopActionsAndTimers(this);
    engine::Sprite::onExit();
}

void xmas_obj::update(float) {}

engine::Rect xmas_obj::getRect() const {
    return ObjectSprite::getRect(this);
}

bool xmas_obj::containsTouchLocation(engine::Touch* touch) const {
    return ObjectSprite::containsTouchLocation(this, touch);
}

bool xmas_obj::onTouchBegan(engine::Touch* touch, engine::Event*) {
    if (!containsTouchLocation(touch)) return false;
    engine::log("xmas_obj::onTouchBegan");
    engine::AudioEngine::getInstance()->playEffect(kHangSound, false, 1.0f, 0.0f, 1.0f);

    // Cleared before hanging, so no later visit shows it waiting again.
    Management::sharedManagement()->pendingOrnament = 0;
    map_xmas* map = map_xmas::sharedmap_xmas();
    if (map && map->tree) map->tree->addobj(ornamentNo);

    // The parent holds the only reference: nothing of this object may be used after this line.
    removeFromParentAndCleanup(true);
    return true;
}

void xmas_obj::onTouchMoved(engine::Touch*, engine::Event*) {}

void xmas_obj::onTouchEnded(engine::Touch*, engine::Event*) {}
