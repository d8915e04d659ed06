// dirt: one dirt spot on the sheep in the washing game. While the sponge is held, thirty moves of
// any finger over it rub it off; the sixth spot gone ends the washing.
#pragma once

#include "core/ObjectSprite.h"
#include "engine/geometry.h"
#include "engine/sprite.h"

namespace engine {
class Event;
class Touch;
}  // namespace engine

class dirt : public engine::Sprite {
public:
    // A spot showing the picture at `path`; null if it cannot be made.
    static dirt* gameWithName(const char* path);
    bool createWithName(const char* path);

    ~dirt() override = default;
    void onEnter() override;
    void onExit() override;

    engine::Rect getRect() const;
    bool containsTouchLocation(engine::Touch* touch) const;
    bool onTouchBegan(engine::Touch* touch, engine::Event* event);
    void onTouchMoved(engine::Touch* touch, engine::Event* event);
    void onTouchEnded(engine::Touch* touch, engine::Event* event);

    engine::Size visibleSize;
    // Moves counted over the spot while the sponge was held.
    int rubCount = 0;

private:
    template <class T, class... Args>
    friend T* ObjectSprite::factory(Args&&... args);
    dirt() = default;
};
