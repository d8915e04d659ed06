// duck: the barn's mother duck. Every tap quacks and starts her walk clip; a tap that finds her
// standing still also walks her 200 points, to the right and back to the left in turn.
#pragma once

#include "core/ObjectSprite.h"
#include "engine/geometry.h"
#include "engine/sprite.h"

namespace engine {
class ClipNode;
class Event;
class Touch;
}  // namespace engine

class duck : public engine::Sprite {
public:
    // The duck showing the clip at `path` in a width by height touch box.
    static duck* gameWithName(const char* path, int width, int height);
    bool createWithName(const char* path, int width, int height);

    ~duck() override = default;
    void onEnter() override;
    void onExit() override;
    void update(float dt) override;

    engine::Rect getRect() const;
    bool containsTouchLocation(engine::Touch* touch) const;
    bool onTouchBegan(engine::Touch* touch, engine::Event* event);
    void onTouchMoved(engine::Touch* touch, engine::Event* event);
    void onTouchEnded(engine::Touch* touch, engine::Event* event);

    engine::Size visibleSize;
    // 0: the next walk goes right; 1: it goes left (mirrored).
    int lastWalkRight = 0;
    engine::ClipNode* bodyClip = nullptr;

protected:
    template <class T, class... Args>
    friend T* ObjectSprite::factory(Args&&... args);
    duck() = default;
};
