// barn_main: the barn, one of the three play areas. It lays out the barn with its animals and
// props, and a farmer who greets the child, gives five missions in turn (scrub the pigs, feed the
// cow, bring the lost chicks home, wipe the cobwebs, put the eggs in the nest), praises finished
// ones and plays the ending; in the seasons it drops a bonus object to find. The objects reach it
// through sharedbarn_main() to learn whether play has begun and to report what the child did.
#pragma once

#include "engine/event.h"
#include "engine/geometry.h"
#include "engine/scene.h"

namespace engine {
class ClipNode;
class Ref;
class Sprite;
}  // namespace engine

class chicken;
class cow;
class straw;

class barn_main : public engine::Layer {
public:
    static engine::Scene* createScene();
    static barn_main* create();
    // The running barn, or null.
    static barn_main* sharedbarn_main();

    ~barn_main() override;
    void onEnter() override;
    void onExit() override;
    bool init() override;
    void onKeyReleased(engine::KeyCode keyCode, engine::Event* event) override;

    // The five set-up steps of init, in this order.
    void createBG();
    void createStraw();
    void createAnimal();
    void createWeb();
    void createEgg();

    void callbackHome(engine::Ref* sender);
    void callbackInfo(engine::Ref* sender);

    // Drop a seasonal bonus object at a random place; it pops in 30 s later.
    void Creategam();
    void CreatePumpkin();

    // ---- Missions, farmer and ending
    void sayBusy();
    void sayMission();
    void nextMission();
    // The farmer pops up and speaks: 1 greeting, 2 praise, 3 cleaning praise, 4 end of the game.
    void saychar(int kind);
    void sayClean();
    void sayend();
    void saynext();
    void clearAllmission();
    void playParticle();
    void playStrawAni();
    void playNestAni();
    void playChicken();

    // ---- What the objects report
    void addPigPoint();
    void playCowAni();
    void setChickpoint();
    void addwebPoint();
    void setEggpoint();

    engine::Size visibleSize;
    chicken* henSprite = nullptr;
    straw* straws[5] = {};
    int pigPoint = 0;
    int webPoint = 0;
    int cowPoint = 0;
    int eggPoint = 0;
    int chickPoint = 0;
    engine::ClipNode* farmer = nullptr;
    int missionNo = 0;
    // The word picture of the latest announcement while it is on screen, else null.
    engine::Sprite* missionWord = nullptr;
    bool gameEnded = false;
    cow* cowSprite = nullptr;
    // Set by the first mission announcement; until then the barn objects refuse every touch.
    bool missionStarted = false;

protected:
    barn_main() = default;

private:
    engine::Vec2 farmerUp() const;
    engine::Vec2 farmerDown() const;
    // Runs `call` on the barn layer after `seconds`, so leaving the barn cancels it.
    void after(float seconds, void (barn_main::*call)());
};
