// rooster: the barn's rooster. A tap makes him crow; every crow that plays to its end counts
// towards badge 5 (a crow restarted by a new tap before its end counts nothing).
#pragma once

#include "core/ObjectSprite.h"
#include "engine/geometry.h"
#include "engine/sprite.h"

namespace engine {
class ClipNode;
class Event;
class Touch;
}  // namespace engine

class rooster : public engine::Sprite {
public:
    // The animal showing the clip at `path` in a width by height touch box.
    static rooster* gameWithName(const char* path, int width, int height);
    bool createWithName(const char* path, int width, int height);

    ~rooster() override = default;
    void onEnter() override;
    void onExit() override;
    void update(float dt) override;

    engine::Rect getRect() const;
    bool containsTouchLocation(engine::Touch* touch) const;
    bool onTouchBegan(engine::Touch* touch, engine::Event* event);
    void onTouchMoved(engine::Touch* touch, engine::Event* event);
    void onTouchEnded(engine::Touch* touch, engine::Event* event);

    engine::Size visibleSize;
    // The last tap's sound, cut short by the next tap (0: none yet).
    unsigned soundId = 0;
    engine::ClipNode* bodyClip = nullptr;

protected:
    template <class T, class... Args>
    friend T* ObjectSprite::factory(Args&&... args);
    rooster() = default;
};
