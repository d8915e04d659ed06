// carrot: one object of the carrot game. It enters at the right edge and scrolls left with the
// ground; any tap on the screen acts on it while its centre is inside the pull zone in front of
// the farmer: a small object is pulled at once, a big one is lifted by the first tap and pulled
// by the second. Pulled, it has the running carrot game judge it and flies into the basket, or
// bounces out when it was the wrong kind. Unpulled, it leaves at the left edge at no cost.
#pragma once

#include "core/ObjectSprite.h"
#include "engine/geometry.h"
#include "engine/sprite.h"

namespace engine {
class Event;
class Touch;
}  // namespace engine

class carrot : public engine::Sprite {
public:
    // An object showing the picture at `path`; the spawner sets its kind and type.
    static carrot* gameWithName(const char* path);
    bool createWithName(const char* path);

    ~carrot() override = default;
    void onEnter() override;
    void onExit() override;
    // Scrolls 2 px to the left, and removes the object once it is past the left edge.
    void update(float dt) override;

    engine::Rect getRect() const;
    bool containsTouchLocation(engine::Touch* touch) const;
    // The tap rule: acts only while 480 < x < 580, wherever the touch is.
    bool onTouchBegan(engine::Touch* touch, engine::Event* event);
    void onTouchMoved(engine::Touch* touch, engine::Event* event);
    void onTouchEnded(engine::Touch* touch, engine::Event* event);

    // Plays one of the two beat sounds; nothing calls it.
    void sayBeat();

    engine::Size visibleSize;
    // 1: big, two taps, 2 points; 0: small, one tap, 1 point.
    int isBig = 0;
    int isPulled = 0;
    // Taps a big object has taken before its pull.
    int hitCount = 0;
    // 1 to 3, or 4 for the Halloween object.
    int objType = 0;

protected:
    template <class T, class... Args>
    friend T* ObjectSprite::factory(Args&&... args);
    carrot() = default;

private:
    void pull(int points);
    void flyToBasket();
    void bounceOut();
};
