// snow: one snowflake of the Christmas season. It falls two points a frame by itself and removes
// itself once it is 100 points below the screen; its creator picks the clip, box, place, scale
// and sideways sway.
#pragma once

#include "core/ObjectSprite.h"
#include "engine/geometry.h"
#include "engine/sprite.h"

namespace engine {
class ClipNode;
class Event;
class Touch;
}  // namespace engine

class snow : public engine::Sprite {
public:
    // A flake showing the clip at `path` in a width by height box; null if it cannot be made.
    static snow* gameWithName(const char* path, int width, int height);
    bool createWithName(const char* path, int width, int height);

    ~snow() override = default;
    void onEnter() override;
    void onExit() override;
    void update(float dt) override;

    engine::Rect getRect() const;
    bool containsTouchLocation(engine::Touch* touch) const;
    bool onTouchBegan(engine::Touch* touch, engine::Event* event);
    void onTouchMoved(engine::Touch* touch, engine::Event* event);
    void onTouchEnded(engine::Touch* touch, engine::Event* event);

    // Cached on entry; the flake itself does not use it.
    engine::Size visibleSize;
    engine::ClipNode* bodyClip = nullptr;

protected:
    template <class T, class... Args>
    friend T* ObjectSprite::factory(Args&&... args);
    snow() = default;
};
