// straw: one of the barn's five straw piles. It is carried with one finger, showing a big picture
// of itself while held; dropped with the finger on the cow it feeds her and leaves play for the
// rest of the visit. Its two shines blink as the cow mission's hint.
#pragma once

#include "core/ObjectSprite.h"
#include "engine/geometry.h"
#include "engine/sprite.h"

namespace engine {
class Event;
class Touch;
}  // namespace engine

class straw : public engine::Sprite {
public:
    // A straw pile showing the picture at `path`.
    static straw* gameWithName(const char* path);
    bool createWithName(const char* path);
    // The held look: "img/barn/barn_obj_zip0<n>_2.png" (n 1 to 3), centred and hidden.
    void createBig(int n);
    // The hint: the shines blink once, unless the straw has been fed to the cow.
    void playAni();

    ~straw() override = default;
    void onEnter() override;
    void onExit() override;

    engine::Rect getRect() const;
    bool containsTouchLocation(engine::Touch* touch) const;
    bool onTouchBegan(engine::Touch* touch, engine::Event* event);
    void onTouchMoved(engine::Touch* touch, engine::Event* event);
    void onTouchEnded(engine::Touch* touch, engine::Event* event);

    engine::Size visibleSize;
    engine::Sprite* shine1 = nullptr;
    engine::Sprite* shine2 = nullptr;
    engine::Sprite* bigPicture = nullptr;

protected:
    template <class T, class... Args>
    friend T* ObjectSprite::factory(Args&&... args);
    straw() = default;
};
