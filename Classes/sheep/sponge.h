// sponge: the washing game's sponge. Held, it soaps (its clip loops) and lets the dirt spots under
// any finger be rubbed; it follows a finger that stays over it, and carries the soap bubbles.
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

class sponge : public engine::Sprite {
public:
    // A sponge showing the clip at `path` in a width by height box; null if it cannot be made.
    static sponge* gameWithName(const char* path, int width, int height);
    bool createWithName(const char* path, int width, int height);

    ~sponge() override = default;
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
    // The soap bubbles, a child behind the clip, hidden until a finger moves over the sheep.
    engine::ParticleSystem* soapParticle = nullptr;

private:
    template <class T, class... Args>
    friend T* ObjectSprite::factory(Args&&... args);
    sponge() = default;

    // The bubbles remove themselves from the sponge once they finish; this keeps soapParticle
    // pointing at a live node however long the washing goes on.
    engine::RefPtr<engine::ParticleSystem> soapHold_;
};
