// sheep_clean: the washing game, a full-screen layer the yard drops over itself for its selected
// dirty sheep. Six dirt spots are rubbed off with the sponge; then praise, shines, and after 3.2 s
// the layer goes and the yard marks the sheep washed. Its back button or the Back key leave early.
#pragma once

#include <vector>

#include "engine/event.h"
#include "engine/geometry.h"
#include "engine/scene.h"

class sheep_normal;
class sponge;

namespace engine {
class MenuItemImage;
class Ref;
class Touch;
}  // namespace engine

class sheep_clean : public engine::Layer {
public:
    // The layer for the yard's selected sheep.
    static sheep_clean* create();
    // The open washing layer, or null.
    static sheep_clean* sharedsheep_clean();

    ~sheep_clean() override;
    void onEnter() override;
    void onExit() override;
    bool init() override;
    void onTouchesBegan(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
    void onTouchesMoved(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
    void onTouchesEnded(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
    void onKeyReleased(engine::KeyCode keyCode, engine::Event* event) override;

    // The background, the bucket, the sheep, the sponge and the six spots.
    void createBG();
    // The end of the washing: called by the sixth spot rubbed off.
    void clear();
    // One blinking shine over the scene.
    void playParticle();
    // Removes the layer and reports the washed sheep to the yard.
    void closeLayer();
    void callbackHome(engine::Ref* sender);

    engine::Size visibleSize;
    // The sponge is held.
    bool scrubbing = false;
    int sheepNo = 0;
    // Spots rubbed off so far.
    int washedCount = 0;
    sponge* spongeTool = nullptr;
    sheep_normal* woolSheep = nullptr;
    engine::MenuItemImage* backItem = nullptr;

protected:
    sheep_clean() = default;
};
