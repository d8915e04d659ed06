// barrel: one of the barn's three barrels, a prop dragged anywhere for play; it swells to 2.5
// times its size while dragged and counts for nothing.
#pragma once

#include "core/ObjectSprite.h"
#include "engine/geometry.h"
#include "engine/sprite.h"

namespace engine {
class Event;
class Touch;
}  // namespace engine

class barrel : public engine::Sprite {
public:
    // A barrel showing the picture at `path`.
    static barrel* gameWithName(const char* path);
    bool createWithName(const char* path);

    ~barrel() override = default;
    void onEnter() override;
    void onExit() override;

    engine::Rect getRect() const;
    bool containsTouchLocation(engine::Touch* touch) const;
    bool onTouchBegan(engine::Touch* touch, engine::Event* event);
    void onTouchMoved(engine::Touch* touch, engine::Event* event);
    void onTouchEnded(engine::Touch* touch, engine::Event* event);

    // Cached on entry; the barrel itself does not use it.
    engine::Size visibleSize;

protected:
    template <class T, class... Args>
    friend T* ObjectSprite::factory(Args&&... args);
    barrel() = default;
};
