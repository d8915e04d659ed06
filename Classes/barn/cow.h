// cow: the barn's cow. She moos when tapped, and chews when a straw is dropped on her (the
// feeding itself is barn_main::playCowAni). She never moves.
#pragma once

#include "core/ObjectSprite.h"
#include "engine/geometry.h"
#include "engine/sprite.h"

namespace engine {
class ClipNode;
class Event;
class Touch;
}  // namespace engine

class cow : public engine::Sprite {
public:
    // The cow showing the clip at `path` in a width by height touch box.
    static cow* gameWithName(const char* path, int width, int height);
    bool createWithName(const char* path, int width, int height);

    ~cow() override = default;
    void onEnter() override;
    void onExit() override;
    void update(float dt) override;

    engine::Rect getRect() const;
    bool containsTouchLocation(engine::Touch* touch) const;
    bool onTouchBegan(engine::Touch* touch, engine::Event* event);
    void onTouchMoved(engine::Touch* touch, engine::Event* event);
    void onTouchEnded(engine::Touch* touch, engine::Event* event);

    engine::Size visibleSize;
    // The moo of the last tap, cut short by the next one (0: none yet).
    unsigned soundId = 0;
    engine::ClipNode* bodyClip = nullptr;

protected:
    template <class T, class... Args>
    friend T* ObjectSprite::factory(Args&&... args);
    cow() = default;
};
