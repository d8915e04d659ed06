// sheep_kind: one sheep of the sheep-jumping game. Asked by the game's walk tick, a resting sheep
// hops toward the top-left corner and from there jumps out of the pen; a tap during a hop pushes
// it back, and a sheep tapped often enough may turn angry, hopping faster and farther for good.
// Once off the screen it reports itself to the game, once.
#pragma once

#include "core/ObjectSprite.h"
#include "engine/geometry.h"
#include "engine/sprite.h"

namespace engine {
class ClipNode;
class Event;
class Touch;
}  // namespace engine

class sheep_kind : public engine::Sprite {
public:
    // Values of jumpState.
    static constexpr int kCalm = 0;
    static constexpr int kCalmHopping = 1;
    static constexpr int kAngry = 2;
    static constexpr int kAngryHopping = 3;
    static constexpr int kGone = 100;

    // A sheep showing the clip at `path` in a width by height touch box; null if it cannot be made.
    static sheep_kind* gameWithName(const char* path, int width, int height);
    bool createWithName(const char* path, int width, int height);

    ~sheep_kind() override = default;
    void onEnter() override;
    void onExit() override;
    // Watches for the sheep having left the screen.
    void update(float dt) override;

    // The walk tick's request: a resting sheep with nothing moving it hops (or jumps out).
    void playJump();
    // The end of a hop: hopping becomes resting, calm or angry as before.
    void resetStatus();
    // The anger chance of a counted tap: one in two.
    void setAngery();

    engine::Rect getRect() const;
    bool containsTouchLocation(engine::Touch* touch) const;
    bool onTouchBegan(engine::Touch* touch, engine::Event* event);
    void onTouchMoved(engine::Touch* touch, engine::Event* event);
    void onTouchEnded(engine::Touch* touch, engine::Event* event);

    engine::Size visibleSize;
    int jumpState = kCalm;
    // Where a tap during the current hop puts the sheep.
    engine::Vec2 returnPos;
    // Taps counted while calm.
    int tapCount = 0;
    engine::ClipNode* bodyClip = nullptr;

protected:
    template <class T, class... Args>
    friend T* ObjectSprite::factory(Args&&... args);
    sheep_kind() = default;

private:
    // A tap during a hop: the hop and its end are dropped and the sheep goes back to returnPos.
    void pushBack(int restingState);
    void countTap();
};
