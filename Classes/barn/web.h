// web: one of the barn's four cobwebs. Rubbed with ten or more moves inside it and released, it
// is wiped away for the rest of the visit, counting for the cobweb mission and badge 9.
#pragma once

#include "core/ObjectSprite.h"
#include "engine/geometry.h"
#include "engine/sprite.h"

namespace engine {
class Event;
class Touch;
}  // namespace engine

class web : public engine::Sprite {
public:
    // A cobweb showing the picture at `path`; the two ints are not used.
    static web* gameWithName(const char* path, int width, int height);
    bool createWithName(const char* path, int width, int height);

    ~web() override = default;
    void onEnter() override;
    void onExit() override;
    // Never scheduled.
    void update(float dt) override;

    engine::Rect getRect() const;
    bool containsTouchLocation(engine::Touch* touch) const;
    bool onTouchBegan(engine::Touch* touch, engine::Event* event);
    void onTouchMoved(engine::Touch* touch, engine::Event* event);
    void onTouchEnded(engine::Touch* touch, engine::Event* event);

    engine::Size visibleSize;
    // Moves counted inside the cobweb, over every stroke of the visit.
    int rubCount = 0;
    int isClean = 0;

protected:
    template <class T, class... Args>
    friend T* ObjectSprite::factory(Args&&... args);
    web() = default;
};
