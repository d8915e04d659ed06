// pumpkin: the Halloween bonus object, a pumpkin hidden in the barn or the sheep yard.
// A tap counts towards badge 17, brings a praise voice and replaces it by a successor dropped
// at a new random place by whichever scene runs (the barn or the sheep yard). Unlike the barn's
// other objects it answers from the start, with no mission gate.
#pragma once

#include "core/ObjectSprite.h"
#include "engine/geometry.h"
#include "engine/sprite.h"

namespace engine {
class Event;
class Touch;
}  // namespace engine

class pumpkin : public engine::Sprite {
public:
    // A bonus object showing the picture at `path`; the two ints are not used.
    static pumpkin* gameWithName(const char* path, int width, int height);
    bool createWithName(const char* path, int width, int height);

    ~pumpkin() override = default;
    void onEnter() override;
    void onExit() override;
    // Never scheduled.
    void update(float dt) override;

    engine::Rect getRect() const;
    bool containsTouchLocation(engine::Touch* touch) const;
    bool onTouchBegan(engine::Touch* touch, engine::Event* event);
    void onTouchMoved(engine::Touch* touch, engine::Event* event);
    void onTouchEnded(engine::Touch* touch, engine::Event* event);

    // Cached on entry; not used.
    engine::Size visibleSize;

protected:
    template <class T, class... Args>
    friend T* ObjectSprite::factory(Args&&... args);
    pumpkin() = default;
};
