/*
 * Shared helpers for sprites that show a picture or an animation and react to touch. initAnimation
 * gives the sprite an invisible box of a chosen size, and that size is what getRect and
 * containsTouchLocation later test against. No state is kept here; the caller holds the sprite and
 * the sound id.
 */
#include "core/ObjectSprite.h"

#include "engine/audio.h"
#include "engine/clip_node.h"
#include "engine/node.h"
#include "engine/sprite.h"

namespace ObjectSprite {

void initPicture(engine::Sprite* object, const std::string& path) {
    object->initWithFile(path);
}

engine::ClipNode* initAnimation(engine::Sprite* object, const std::string& path, int width,
                                int height) {
    object->initWithFile("img/dummy/blank.png");
    // Only the box's own picture goes: the clip child keeps its opacity and is seen.
    object->setOpacity(0);
    engine::ClipNode* clip = engine::ClipNode::create(path);
    // Must follow initWithFile, which sets the size from the blank picture.
    object->setTextureRect(
        engine::Rect(0, 0, static_cast<float>(width), static_cast<float>(height)));
    clip->setPosition(0, static_cast<float>(height));
    object->addChild(clip);
    object->scheduleUpdate();
    return clip;
}

// Centred on the origin to match anchor-relative touch points, so it expects a middle anchor: 200
// by 100 spans -100 to 100 and -50 to 50.
engine::Rect getRect(const engine::Node* object) {
    const engine::Size size = object->getBoundingBox().size;
    return engine::Rect(-size.width / 2, -size.height / 2, size.width, size.height);
}

bool containsTouchLocation(const engine::Node* object, const engine::Touch* touch) {
    return getRect(object).containsPoint(object->convertTouchToNodeSpaceAR(touch));
}

engine::Size visibleSize() {
    return engine::Director::getInstance()->getVisibleSize();
}

void stopActionsAndTimers(engine::Node* object) {
    object->stopAllActions();
    object->unscheduleAllCallbacks();
}

// soundId is both read and replaced, so the caller must keep the same variable between calls.
void playCuttingLast(unsigned& soundId, const std::string& path) {
    engine::AudioEngine* audio = engine::AudioEngine::getInstance();
    audio->stopEffect(soundId);
    soundId = audio->playEffect(path, false, 1.0f, 0.0f, 1.0f);
}

}  // namespace ObjectSprite
