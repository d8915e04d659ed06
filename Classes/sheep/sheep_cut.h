// sheep_cut: the shearing game, a full-screen layer the yard drops over itself for its selected
// sheep at full wool. Every 70 finger moves over the sheep lay one of eight fur pieces on the
// floor; at the eighth the sheep is shown shorn, praised, and after 3.2 s the layer goes and the
// yard marks it shorn. Its back button or the Back key leave early.
#pragma once

#include <vector>

#include "engine/event.h"
#include "engine/geometry.h"
#include "engine/scene.h"

class scissors;
class sheep_normal;

namespace engine {
class MenuItemImage;
class Ref;
class Sprite;
class Touch;
}  // namespace engine

class sheep_cut : public engine::Layer {
public:
    // The layer for the yard's selected sheep.
    static sheep_cut* create();
    // The open shearing layer, or null.
    static sheep_cut* sharedsheep_cut();

    ~sheep_cut() override;
    void onEnter() override;
    void onExit() override;
    bool init() override;
    void onTouchesBegan(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
    void onTouchesMoved(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
    void onTouchesEnded(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
    void onKeyReleased(engine::KeyCode keyCode, engine::Event* event) override;

    // The shed, the woolly and the shorn sheep, the scissors and the eight unseen fur pieces.
    void createBG();
    // The end of the shearing: called when the eighth piece appears.
    void clear();
    // One blinking shine over the scene.
    void playParticle();
    // Removes the layer and reports the shorn sheep to the yard.
    void closeLayer();
    void callbackHome(engine::Ref* sender);

    engine::Size visibleSize;
    // In the order they appear.
    engine::Sprite* furPieces[8] = {};
    int sheepNo = 0;
    // Pieces shown so far.
    int furCount = 0;
    // Moves over the sheep since the last piece appeared.
    int moveCount = 0;
    scissors* scissorsTool = nullptr;
    sheep_normal* woolSheep = nullptr;
    sheep_normal* shornSheep = nullptr;
    engine::MenuItemImage* backItem = nullptr;

protected:
    sheep_cut() = default;
};
