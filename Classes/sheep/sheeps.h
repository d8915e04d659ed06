// sheeps: one of the four sheep of the sheep yard. It shows the stored care state of its number:
// a body that gets woollier with the wool stage and an emotion bubble for stress, hunger, dirt or
// joy. Every frame it catches up with the stored values; a tap bleats, jumps and selects it.
#pragma once

#include <string>

#include "core/ObjectSprite.h"
#include "engine/geometry.h"
#include "engine/sprite.h"

namespace engine {
class ClipNode;
class Event;
class Touch;
}  // namespace engine

class sheeps : public engine::Sprite {
public:
    // A sheep showing the body clip at `path` in a width by height touch box; null if it cannot
    // be made. The yard sets sheepNo and shownStatus right after.
    static sheeps* gameWithName(const char* path, int width, int height);
    bool createWithName(const char* path, int width, int height);

    ~sheeps() override = default;
    void onEnter() override;
    void onExit() override;
    void update(float dt) override;

    // Touch box, body place and bubble place of a sheep built at stage 0 to 3; other values:
    // nothing.
    void setRect(int stage);
    // Bubble place of stages 0 to 4; other values: nothing.
    void setEmoPosition(int stage);

    // The care reactions: fed (hunger 0, not flushed), shorn (stage 0), washed (stage 3).
    void setFood();
    void setcut();
    void setclean();

    // One bleat, one of two at random.
    void playSound();

    engine::Rect getRect() const;
    bool containsTouchLocation(engine::Touch* touch) const;
    bool onTouchBegan(engine::Touch* touch, engine::Event* event);
    void onTouchMoved(engine::Touch* touch, engine::Event* event);
    void onTouchEnded(engine::Touch* touch, engine::Event* event);

    // "newlwf/sheep<N>_0<L>/sheep<N>_0<L>.lwf" and its movie "sheep<N>_0<L>" for look L.
    static std::string bodyFile(int sheepNo, int look);
    static std::string bodyMovie(int sheepNo, int look);
    // The look of a wool stage: stage + 1, but 4 from stage 3 on (a dirty sheep keeps its wool).
    static int lookOf(int stage);

    engine::Size visibleSize;
    engine::ClipNode* bodyClip = nullptr;
    engine::ClipNode* emoClip = nullptr;
    int shownStatus = 0;
    int sheepNo = 0;
    // 0: the next end of the happy clip plays it once more; otherwise it hides the bubble.
    int happyRepeat = 0;

private:
    template <class T, class... Args>
    friend T* ObjectSprite::factory(Args&&... args);
    sheeps() = default;

    // The stored int "sheep_<N>_<what>" of this sheep.
    enum class Stat { Stress, Hungry, Status, StatusTime };
    int stored(Stat what) const;
    void store(Stat what, int value) const;
    // The key of a stat, formatted once per sheep number (the yard reads them every frame).
    const std::string& keyOf(Stat what) const;
    mutable int keysNo_ = -1;
    mutable std::string keys_[4];
    // The bubble shows `label` of its one movie.
    void playEmo(const char* label);
    // The body movie of the look shown now.
    std::string shownMovie() const;
    // The end of a jump on `body` brings the sheep back to breathing. Registered once per body
    // clip, as the handler lives as long as the clip.
    void listenJumpEnd(engine::ClipNode* body);
    // The body takes the clip of look L at `bodyAt` (z 1), in place of the old one, breathing in
    // a loop.
    void replaceBody(int look, const engine::Vec2& bodyAt);
    void setBox(float width, float height);
};
