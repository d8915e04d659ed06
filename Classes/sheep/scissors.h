// scissors: the shearing game's scissors. Held, they snip in a loop, each snip with its sound and
// a puff of cut wool left where it was made; they follow the finger that holds them.
#pragma once

#include "core/ObjectSprite.h"
#include "engine/geometry.h"
#include "engine/ref.h"
#include "engine/sprite.h"

namespace engine {
class ClipNode;
class Event;
class ParticleSystem;
class Touch;
}  // namespace engine

class scissors : public engine::Sprite {
public:
    // Scissors showing the clip at `path` in a width by height box; null if they cannot be made.
    static scissors* gameWithName(const char* path, int width, int height);
    bool createWithName(const char* path, int width, int height);

    ~scissors() override = default;
    void onEnter() override;
    void onExit() override;
    // Nothing to do per frame.
    void update(float dt) override;

    engine::Rect getRect() const;
    bool containsTouchLocation(engine::Touch* touch) const;
    bool onTouchBegan(engine::Touch* touch, engine::Event* event);
    void onTouchMoved(engine::Touch* touch, engine::Event* event);
    void onTouchEnded(engine::Touch* touch, engine::Event* event);

    // The brush sound; nothing in the game plays it through here.
    void PlayBrush();

    engine::Size visibleSize;
    engine::ClipNode* bodyClip = nullptr;
    // The last puff of cut wool; it removes itself when done, so it is held, not just pointed to.
    engine::RefPtr<engine::ParticleSystem> cutParticle;

private:
    template <class T, class... Args>
    friend T* ObjectSprite::factory(Args&&... args);
    scissors() = default;
};
