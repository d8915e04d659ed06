// chick: a chick of the barn, carried with one finger (it grows and shows its held clip while
// held, and chirps when put down). A lost chick put down by the hen goes home: it counts for the
// chick mission and badge 6, once.
#pragma once

#include "core/ObjectSprite.h"
#include "engine/geometry.h"
#include "engine/sprite.h"

namespace engine {
class ClipNode;
class Event;
class Touch;
}  // namespace engine

class chick : public engine::Sprite {
public:
    // A chick showing the clip at `path` in a width by height touch box.
    static chick* gameWithName(const char* path, int width, int height);
    bool createWithName(const char* path, int width, int height);

    ~chick() override = default;
    void onEnter() override;
    void onExit() override;
    void update(float dt) override;

    engine::Rect getRect() const;
    bool containsTouchLocation(engine::Touch* touch) const;
    bool onTouchBegan(engine::Touch* touch, engine::Event* event);
    void onTouchMoved(engine::Touch* touch, engine::Event* event);
    void onTouchEnded(engine::Touch* touch, engine::Event* event);

    // Whether a chick standing at `at` is by the hen, on a screen of `visible` size.
    static bool inHenZone(const engine::Vec2& at, const engine::Size& visible);

    engine::Size visibleSize;
    unsigned soundId = 0;
    engine::ClipNode* bodyClip = nullptr;
    // Shown only while the chick is held; it loops all the time, seen or not.
    engine::ClipNode* grabClip = nullptr;
    // 1 for a lost chick not yet brought home (the barn marks the three lost ones).
    int isLost = 0;

protected:
    template <class T, class... Args>
    friend T* ObjectSprite::factory(Args&&... args);
    chick() = default;
};
