// duck_baby: a duckling of the barn, carried with one finger for play (it grows and shows its
// held clip while held, and chirps when put down); it counts for nothing.
#pragma once

#include "core/ObjectSprite.h"
#include "engine/geometry.h"
#include "engine/sprite.h"

namespace engine {
class ClipNode;
class Event;
class Touch;
}  // namespace engine

class duck_baby : public engine::Sprite {
public:
    // A duckling showing the clip at `path` in a width by height touch box.
    static duck_baby* gameWithName(const char* path, int width, int height);
    bool createWithName(const char* path, int width, int height);

    ~duck_baby() override = default;
    void onEnter() override;
    void onExit() override;
    void update(float dt) override;

    engine::Rect getRect() const;
    bool containsTouchLocation(engine::Touch* touch) const;
    bool onTouchBegan(engine::Touch* touch, engine::Event* event);
    void onTouchMoved(engine::Touch* touch, engine::Event* event);
    void onTouchEnded(engine::Touch* touch, engine::Event* event);

    engine::Size visibleSize;
    unsigned soundId = 0;
    engine::ClipNode* bodyClip = nullptr;
    // Shown only while the duckling is held; it loops all the time, seen or not.
    engine::ClipNode* grabClip = nullptr;

protected:
    template <class T, class... Args>
    friend T* ObjectSprite::factory(Args&&... args);
    duck_baby() = default;
};
