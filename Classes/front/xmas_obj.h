// xmas_obj: an ornament won in the Christmas carrot game, waiting beside the tree on the Christmas
// map. A tap hangs it on the tree (which stores it) and the waiting picture goes.
#pragma once

#include "core/ObjectSprite.h"
#include "engine/geometry.h"
#include "engine/sprite.h"

namespace engine {
class Event;
class Touch;
}  // namespace engine

class xmas_obj : public engine::Sprite {
public:
    // The ornament showing the picture at `path`; the two ints are not used.
    static xmas_obj* xmas_objeWithName(char const* path, int width, int height);
    bool createWithName(char const* path, int width, int height);

    ~xmas_obj() override;
    void onEnter() override;
    void onExit() override;
    // Nothing to do per frame; never scheduled.
    void update(float dt) override;

    engine::Rect getRect() const;
    bool containsTouchLocation(engine::Touch* touch) const;
    // A tap inside: the ornament is hung on the running Christmas map's tree and this one goes.
    bool onTouchBegan(engine::Touch* touch, engine::Event* event);
    void onTouchMoved(engine::Touch* touch, engine::Event* event);
    void onTouchEnded(engine::Touch* touch, engine::Event* event);

    engine::Size visibleSize;
    // The ornament number (1 to 3); set by the map after creation.
    int ornamentNo = 0;

private:
    template <class T, class... Args>
    friend T* ObjectSprite::factory(Args&&... args);
    xmas_obj() = default;
};
