// badge: one card of the badge collection. It shows the badge's picture (or the blank card while
// unearned) and, tapped, turns round to its back picture in the player's language; a touch that
// moves more than five times is a drag of the list around it and turns nothing.
#pragma once

#include "core/ObjectSprite.h"
#include "engine/geometry.h"
#include "engine/sprite.h"

namespace engine {
class Event;
class Touch;
}  // namespace engine

class badge : public engine::Sprite {
public:
    // earned: non-zero when the badge is earned; number: 1 to 20.
    static badge* gameWithName(char const* path, int earned, int number);

    ~badge() override;
    void onEnter() override;
    void onExit() override;
    // Nothing to do per frame; never scheduled.
    void update(float dt) override;

    bool createWithName(char const* path, int earned, int number);
    // Shows the hidden face and turns it into view.
    void doBackFlip();
    // Turns the visible face edge-on.
    void doFrontFlip();

    engine::Rect getRect() const;
    bool containsTouchLocation(engine::Touch* touch) const;
    bool onTouchBegan(engine::Touch* touch, engine::Event* event);
    void onTouchMoved(engine::Touch* touch, engine::Event* event);
    void onTouchEnded(engine::Touch* touch, engine::Event* event);

    engine::Size visibleSize;
    engine::Sprite* frontFace = nullptr;
    engine::Sprite* backFace = nullptr;
    int moveCount = 0;

private:
    template <class T, class... Args>
    friend T* ObjectSprite::factory(Args&&... args);
    badge() = default;
};
