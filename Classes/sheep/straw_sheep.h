// straw_sheep: a straw bundle of the sheep yard. The child drags it onto a sheep to feed it: fed,
// it waits hidden at home until the straw button brings it back; dropped elsewhere it glides home.
#pragma once

#include "core/ObjectSprite.h"
#include "engine/geometry.h"
#include "engine/sprite.h"

namespace engine {
class Event;
class Touch;
}  // namespace engine

class straw_sheep : public engine::Sprite {
public:
    // A bundle showing the picture at `path`; null if it cannot be made.
    static straw_sheep* gameWithName(const char* path);
    bool createWithName(const char* path);

    ~straw_sheep() override = default;
    void onEnter() override;
    void onExit() override;

    // The big picture shown while the bundle is held: 1 to 3 for "img/barn/barn_obj_zip0<n>_2.png".
    void createBig(int n);

    engine::Rect getRect() const;
    bool containsTouchLocation(engine::Touch* touch) const;
    bool onTouchBegan(engine::Touch* touch, engine::Event* event);
    void onTouchMoved(engine::Touch* touch, engine::Event* event);
    void onTouchEnded(engine::Touch* touch, engine::Event* event);

    engine::Size visibleSize;
    engine::Sprite* bigPicture = nullptr;
    // Where the bundle was placed at creation, and where it goes back to.
    engine::Vec2 homePos;

private:
    template <class T, class... Args>
    friend T* ObjectSprite::factory(Args&&... args);
    straw_sheep() = default;
};
