// sheep_normal: the display sheep of the washing and shearing games. A breathing sheep clip in a
// touch box that takes no touch; the game that shows it starts its movie and tests its box.
#pragma once

#include "core/ObjectSprite.h"
#include "engine/geometry.h"
#include "engine/sprite.h"

namespace engine {
class ClipNode;
class Event;
class Touch;
}  // namespace engine

class sheep_normal : public engine::Sprite {
public:
    // A sheep showing the clip at `path` in a width by height box; null if it cannot be made.
    static sheep_normal* gameWithName(const char* path, int width, int height);
    bool createWithName(const char* path, int width, int height);

    ~sheep_normal() override = default;
    void onEnter() override;
    void onExit() override;
    // Nothing to do per frame.
    void update(float dt) override;

    engine::Rect getRect() const;
    bool containsTouchLocation(engine::Touch* touch) const;
    bool onTouchBegan(engine::Touch* touch, engine::Event* event);
    void onTouchMoved(engine::Touch* touch, engine::Event* event);
    void onTouchEnded(engine::Touch* touch, engine::Event* event);

    engine::Size visibleSize;
    engine::ClipNode* bodyClip = nullptr;

private:
    template <class T, class... Args>
    friend T* ObjectSprite::factory(Args&&... args);
    sheep_normal() = default;
};
