// sheep_new_main: the sheep yard. Four sheep as the care timers have left them, six straw bundles
// to feed them, and the buttons for the sheep-jumping game, fresh straw, shearing and washing;
// the shearing and washing games drop over the yard as layers, which keep it busy while open.
#pragma once

#include <vector>

#include "engine/event.h"
#include "engine/geometry.h"
#include "engine/scene.h"

class sheeps;
class straw_sheep;

namespace engine {
class MenuItemImage;
class Ref;
class Touch;
}  // namespace engine

class sheep_new_main : public engine::Layer {
public:
    static engine::Scene* createScene();
    static sheep_new_main* create();
    // The running yard, or null.
    static sheep_new_main* sharedsheep_new_main();

    ~sheep_new_main() override;
    void onEnter() override;
    void onExit() override;
    bool init() override;
    void onTouchesBegan(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
    void onTouchesMoved(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
    void onTouchesEnded(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
    void onKeyReleased(engine::KeyCode keyCode, engine::Event* event) override;

    // The background, the four sheep and the six straw bundles.
    void createBG();

    void callbackJumpGame(engine::Ref* sender);
    void callbackStraw(engine::Ref* sender);
    void callbackCut(engine::Ref* sender);
    void callbackClean(engine::Ref* sender);
    void callbackInfo(engine::Ref* sender);
    void callbackHome(engine::Ref* sender);

    // A tapped sheep, with the stage it shows: selects it and sets the care buttons.
    void selectSheep(sheeps* sheep, int stage);
    // The care reactions of sheep n (1 to 4; any other n: nothing).
    void setFood(int n);
    void CutSheep(int n);
    void ClearSheep(int n);

    // A seasonal bonus object at a random place, popping in 30 s later.
    void Creategam();
    void CreatePumpkin();
    // One shine blinking over the straw pile.
    void playParticle();

    engine::Size visibleSize;
    engine::MenuItemImage* washButton = nullptr;
    engine::MenuItemImage* shearButton = nullptr;
    straw_sheep* straws[6] = {};
    // The selected sheep's number; 0: none.
    int selectedNo = 0;
    // A washing or shearing layer is open over the yard.
    bool busy = false;
    sheeps* yardSheep[4] = {};

protected:
    sheep_new_main() = default;
};
