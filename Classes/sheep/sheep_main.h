// sheep_main: the sheep-jumping game. Ten sheep stand in a pen; a walk tick, faster as time passes
// and sheep leave, sends one at random hopping toward the top-left corner and out, and the child
// taps them back. A clock counts the seconds until the last has left: that is the score, the
// longest is kept as the record, and the totals earn badges 1 to 4. A farmer and his dog pop up to
// greet, to cheer a record and to comment on a sheep that left.
#pragma once

#include <vector>

#include "engine/event.h"
#include "engine/geometry.h"
#include "engine/scene.h"

namespace engine {
class ClipNode;
class Label;
class Ref;
class Touch;
}  // namespace engine

class sheep_kind;

class sheep_main : public engine::Layer {
public:
    static constexpr int kSheepCount = 10;

    static engine::Scene* createScene();
    static sheep_main* create();
    // The running game, or null.
    static sheep_main* sharedsheep_main();

    ~sheep_main() override;
    void onEnter() override;
    void onExit() override;
    bool init() override;
    void onTouchesBegan(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
    void onTouchesMoved(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
    void onTouchesEnded(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
    void onKeyReleased(engine::KeyCode keyCode, engine::Event* event) override;

    // A sheep has left the screen (each reports once); the last one ends the game.
    void setMinusSheep();
    // 1.5 s after set-up: the farmer's greeting.
    void sayStart();
    // 7 s after set-up: the clock and the walk tick start.
    void GameStart();
    // The clock, every second.
    void updateTimer(float dt);
    // The walk tick: a random sheep is asked to hop.
    void walkSheep(float dt);
    // The farmer and dog pop up: 1 greeting, 2 the record reached, 4 a sheep left. Ignored while
    // they are up.
    void showTuppel(int mode);
    void hideTuppel();
    // The count of sheep still in the pen, spoken unless the farmer is up.
    void sayNum();
    void dogSound();
    void callbackHome(engine::Ref* sender);
    void callbackInfo(engine::Ref* sender);
    void createBG();
    void createSheep();
    // Sets walkInterval and restarts the walk tick with it: the next hop request comes one new
    // period after the change.
    void setWalkInterval(float seconds);

    engine::Size visibleSize;
    int sheepLeft = 0;
    sheep_kind* sheepList[kSheepCount] = {};
    float walkInterval = 0;
    engine::ClipNode* farmerNode = nullptr;
    engine::ClipNode* dogNode = nullptr;
    engine::Label* timerLabel = nullptr;
    // Whole seconds since the clock started: the score.
    int elapsedSeconds = 0;
    // 1 while the farmer and dog are up.
    int farmerShown = 0;

protected:
    sheep_main() = default;

private:
    // The last sheep has left: the clock stops, the result popup opens, the record and totals are
    // stored and badges 1 to 4 tested.
    void endGame();
    // Set once the player has asked to leave: a sheep leaving in the frames before the scene goes
    // no longer counts, so an abandoned game stores nothing.
    bool leaving_ = false;
};
