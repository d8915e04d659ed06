// egg: one of the barn's four eggs, carried with one finger (an enlarged picture shows while it
// is held). Put down with the finger in the nest, it stays there for good and counts for the egg
// mission.
#pragma once

#include "core/ObjectSprite.h"
#include "engine/geometry.h"
#include "engine/sprite.h"

namespace engine {
class Event;
class Touch;
}  // namespace engine

class egg : public engine::Sprite {
public:
    // An egg showing the picture at `path`; the int (the egg's number) is not used.
    static egg* gameWithName(const char* path, int number);
    bool createWithName(const char* path, int number);

    ~egg() override = default;
    void onEnter() override;
    void onExit() override;

    engine::Rect getRect() const;
    bool containsTouchLocation(engine::Touch* touch) const;
    bool onTouchBegan(engine::Touch* touch, engine::Event* event);
    void onTouchMoved(engine::Touch* touch, engine::Event* event);
    void onTouchEnded(engine::Touch* touch, engine::Event* event);

    // Whether a finger lifting at `at` puts an egg in the nest, on a screen of `visible` size.
    static bool inNest(const engine::Vec2& at, const engine::Size& visible);

    engine::Size visibleSize;
    // 1 once the egg lies in the nest; from then on it refuses every touch.
    int isPlaced = 0;
    engine::Sprite* bigPicture = nullptr;

protected:
    template <class T, class... Args>
    friend T* ObjectSprite::factory(Args&&... args);
    egg() = default;
};
