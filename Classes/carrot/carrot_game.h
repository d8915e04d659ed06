// carrot_game: the carrot rhythm game, as both of its forms play it. Objects scroll in from the
// right past a pull zone in front of the farmer, and the child taps to pull those of the mission's
// kind: 20 points win, three wrong pulls lose. This class holds the scene's fields, its layout and
// start sequence (guide, mission, ready), the spawning from the pattern's table, the judging and
// the ending; carrot_main (farm) and carrot_main_xmas (Christmas) are its two forms, and differ
// only where `christmas` is asked below.
#pragma once

#include <vector>

#include "engine/event.h"
#include "engine/geometry.h"
#include "engine/scene.h"

namespace engine {
class ClipNode;
class Label;
class Ref;
class Sprite;
class Touch;
}  // namespace engine

class carrot_game : public engine::Layer {
public:
    ~carrot_game() override;
    void onEnter() override;
    void onExit() override;
    // The ground scroll, every frame of play.
    void update(float dt) override;
    bool init() override;
    // The layer itself reacts to no touch: the objects and buttons take them.
    void onTouchesBegan(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
    void onTouchesMoved(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
    void onTouchesEnded(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
    void onKeyReleased(engine::KeyCode keyCode, engine::Event* event) override;

    // ---- Set-up and start sequence
    void createBG();
    void showGuide();
    void hideGuide();
    void setMission();
    // The mission popup's tap: the ready voice, the guide down at 2 s, play at 4 s.
    void sayReady();

    // ---- Play
    void startGame();
    // The spawner, every 2.5 s of play.
    void createCarrot(float dt);
    // Judges one pulled object; called by the object itself.
    void checkmission(int type, int points);
    // The farmer pulls; called by an object when it is pulled, before it is judged.
    void famerAni();
    void balloon();
    void balloon2();
    void changeBG();
    void playowlsound();
    void molefail();
    void sayRight();
    void sayWrong();
    void stopGame();
    void stopGameWrong();

    void callbackHome(engine::Ref* sender);
    void callbackInfo(engine::Ref* sender);

    // Whether this is the Christmas form.
    bool isChristmas() const { return christmas_; }

    engine::Size visibleSize;
    engine::ClipNode* bgClip = nullptr;
    engine::ClipNode* moleClip = nullptr;
    engine::ClipNode* farmerClip = nullptr;
    engine::Sprite* groundA = nullptr;
    engine::Sprite* groundB = nullptr;
    engine::Sprite* nightSky = nullptr;
    engine::Sprite* daySky = nullptr;
    engine::ClipNode* guideFarmerClip = nullptr;
    engine::ClipNode* guideMoleClip = nullptr;
    int score = 0;
    int wrongCount = 0;
    // Position 0 to 49 in the pattern's spawn table.
    int spawnIndex = 0;
    // 1 to 3 (4 the Halloween pattern) on the farm, 5 to 7 at Christmas.
    int pattern = 0;
    engine::Sprite* balloonA = nullptr;
    engine::Sprite* balloonB = nullptr;
    engine::Sprite* balloonC = nullptr;
    engine::Label* balloonLabelA = nullptr;
    engine::Label* balloonLabelB = nullptr;
    engine::Label* balloonLabelC = nullptr;
    // The kind to pull: 0 until the mission is given, then the pattern.
    int mission = 0;
    bool nightStarted = false;

protected:
    explicit carrot_game(bool christmas) : christmas_(christmas) {}
    // The form's live-instance pointer: this from init, null from the exit.
    virtual void setLive(bool live) = 0;

private:
    int drawPattern() const;
    // Whether a pulled object of `type` is of the mission's kind.
    bool isMissionKind(int type) const;
    void leaveForMap();
    engine::ClipNode* addClip(const char* path, const engine::Vec2& at, int z);
    engine::Sprite* addPicture(const char* path, const engine::Vec2& at, int z);
    void createBalloons();
    void showBalloon(engine::Sprite* balloon, engine::Label* label, int value, float wait);
    // The common stops of either end: music, pending calls, spawner and ground.
    void stopPlay();

    const bool christmas_;
    // A win or a loss is due: the game's outcome is counted once, whatever is pulled before its
    // popup opens.
    bool decided_ = false;
};
