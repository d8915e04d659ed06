// pig: one of the barn's three pigs. It starts dirty; rubbed with ten or more moves inside it and
// released, it oinks, turns clean, sparkles and counts for the pig mission and badge 7. A clean
// pig oinks at every tap.
#pragma once

#include "core/ObjectSprite.h"
#include "engine/geometry.h"
#include "engine/sprite.h"

namespace engine {
class ClipNode;
class Event;
class Touch;
}  // namespace engine

class pig : public engine::Sprite {
public:
    // A pig showing the clip at `path` in a width by height touch box.
    static pig* gameWithName(const char* path, int width, int height);
    bool createWithName(const char* path, int width, int height);

    ~pig() override = default;
    void onEnter() override;
    void onExit() override;
    void update(float dt) override;

    engine::Rect getRect() const;
    bool containsTouchLocation(engine::Touch* touch) const;
    bool onTouchBegan(engine::Touch* touch, engine::Event* event);
    void onTouchMoved(engine::Touch* touch, engine::Event* event);
    void onTouchEnded(engine::Touch* touch, engine::Event* event);

    engine::Size visibleSize;
    // Moves counted inside the pig while it is dirty, over every stroke of the visit.
    int rubCount = 0;
    engine::Sprite* shine1 = nullptr;
    engine::Sprite* shine2 = nullptr;
    engine::Sprite* shine3 = nullptr;
    // 1 the big pig (movie "pig_01"), 2 a piglet ("pig_02"); set by the barn after creation.
    int pigType = 0;
    int isClean = 0;
    engine::ClipNode* bodyClip = nullptr;

protected:
    template <class T, class... Args>
    friend T* ObjectSprite::factory(Args&&... args);
    pig() = default;

private:
    const char* movie() const;
};
