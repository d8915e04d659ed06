// ladder: the barn's ladder, a prop that slides sideways with the finger inside a narrow band
// (its centre from w/2 - 120 to w/2) and counts for nothing.
#pragma once

#include "core/ObjectSprite.h"
#include "engine/geometry.h"
#include "engine/sprite.h"

namespace engine {
class Event;
class Touch;
}  // namespace engine

class ladder : public engine::Sprite {
public:
    // The ladder showing the picture at `path`.
    static ladder* gameWithName(const char* path);
    bool createWithName(const char* path);

    ~ladder() override = default;
    void onEnter() override;
    void onExit() override;

    engine::Rect getRect() const;
    bool containsTouchLocation(engine::Touch* touch) const;
    bool onTouchBegan(engine::Touch* touch, engine::Event* event);
    void onTouchMoved(engine::Touch* touch, engine::Event* event);
    void onTouchEnded(engine::Touch* touch, engine::Event* event);

    // Cached on entry; the band is measured from its width.
    engine::Size visibleSize;

protected:
    template <class T, class... Args>
    friend T* ObjectSprite::factory(Args&&... args);
    ladder() = default;
};
