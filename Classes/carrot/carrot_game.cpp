/*
 * Runs a round as a chain of delayed calls on the layer: init draws the pattern and builds the
 * scene, the guide and then the mission popup follow, and the popup's touch calls sayReady, which
 * leads to startGame. From there the frame update scrolls the ground while a timer spawns objects
 * from the pattern's table. A pulled object reports back through famerAni and checkmission, which
 * keep score and wrongCount and set off nightfall or one ending. Pending steps are actions or
 * schedules of the layer, so stopPlay can cancel them together.
 */
#include "carrot/carrot_game.h"

#include <cstdarg>
#include <cstdio>
#include <functional>
#include <random>
#include <string>

#include "carrot/carrot.h"
#include "carrot/carrot_mission.h"
#include "carrot/carrot_result.h"
#include "carrot/carrot_wrong.h"
#include "core/Management.h"
#include "core/SceneChanges.h"
#include "core/popup_info.h"
#include "engine/action.h"
#include "engine/audio.h"
#include "engine/clip_node.h"
#include "engine/director.h"
#include "engine/event_dispatcher.h"
#include "engine/event_listener.h"
#include "engine/label.h"
#include "engine/log.h"
#include "engine/menu.h"
#include "engine/platform.h"
#include "engine/settings_store.h"
#include "engine/sprite.h"
#include "engine/texture_cache.h"
#include "front/badge_awards.h"

namespace {

// One pass of 50 codes per table, read cyclically. Codes 1 to 3 are small objects of type 1 to 3,
// codes 4 to 6 big objects of type code - 3.
// clang-format off
constexpr int kTableLength = 50;
// The row follows the mission: more than half of row 0 is type 1 (codes 1 and 4), of row 1 type 2
// and of row 2 type 3. Keep 50 codes in each row, because a short row would be filled up with code
// 0, which has no kind.
constexpr int kSpawnTables[3][kTableLength] = {
    {1, 1, 3, 1, 4, 3, 1, 2, 4, 1,  4, 3, 2, 4, 1, 3, 3, 1, 4, 2,  2, 4, 1, 5, 5, 4, 4, 6, 6, 1,
     1, 4, 5, 5, 1, 4, 1, 4, 5, 6,  4, 4, 6, 1, 6, 4, 4, 6, 5, 4},
    {2, 2, 1, 2, 5, 3, 2, 5, 1, 3,  2, 3, 2, 2, 1, 5, 2, 3, 2, 1,  5, 2, 4, 5, 5, 6, 5, 6, 6, 5,
     2, 5, 4, 2, 5, 6, 5, 2, 6, 5,  5, 4, 3, 5, 5, 1, 2, 5, 1, 3},
    {3, 3, 1, 3, 6, 2, 3, 6, 4, 3,  3, 6, 1, 2, 3, 1, 3, 6, 1, 3,  3, 2, 3, 6, 3, 4, 5, 6, 6, 1,
     3, 2, 4, 6, 3, 1, 6, 6, 3, 2,  1, 2, 3, 3, 6, 6, 5, 5, 6, 4},
};
// clang-format on

constexpr int kBigCode = 4;
// Serves as object type and as pattern number alike, so the Halloween mission matches its objects
// by plain equality.
constexpr int kHalloweenType = 4;
// The Christmas objects are pictures 5 to 7 of the same series.
constexpr int kChristmasPictureOffset = 4;

constexpr int kButtonZ = 12;
// Below kGroundZ, so the ground strip covers whatever part of an object overlaps it.
constexpr int kObjectZ = 4;
constexpr int kGroundZ = 6;
constexpr int kGuideZ = 20;
constexpr int kBalloonLabelZ = 10;

// This delay and kGuideDelay both count from init, which leaves the guide 4.5 s before the mission
// popup opens.
constexpr float kMissionDelay = 6.0f;
constexpr float kGuideDelay = 1.5f;
constexpr float kGuideMove = 0.25f;
constexpr float kHideGuideDelay = 2.0f;
constexpr float kStartDelay = 4.0f;
constexpr float kSpawnInterval = 2.5f;
constexpr float kEndDelay = 2.0f;
// Pixels per frame, equal to the objects' own 2 px scroll. Change both together, or the objects
// slide over the ground.
constexpr float kGroundStep = 2.0f;
constexpr float kMusicVolume = 0.7f;

constexpr int kWinScore = 20;
// Night falls at 15 or more; a big object can skip 15 by taking the score from 14 to 16.
constexpr int kNightAbove = 14;
constexpr int kLosingWrongPulls = 3;

constexpr const char* kPop = "snd/sfx/pop_small.wav";
constexpr const char* kMole = "snd/sfx/mole.mp3";

engine::AudioEngine* audio() {
    return engine::AudioEngine::getInstance();
}

void playEffect(const std::string& path) {
    audio()->playEffect(path, false, 1.0f, 0.0f, 1.0f);
}

int storedLanguage() {
    return engine::SettingsStore::getInstance()->getIntegerForKey("language");
}

// Voices exist in English and Korean only.
int voiceLanguage() {
    // Language 2 gets voice 0 as well, while pictures are chosen by the stored language itself.
    return storedLanguage() == 1 ? 1 : 0;
}

// A path formatted into a fixed buffer, as the asset names are built.
std::string formatted(const char* pattern, ...) __attribute__((format(printf, 1, 2)));
// Arguments pass through C varargs, so give it ints or C strings, not std::string. A result over
// 127 characters is cut off, not overrun.
std::string formatted(const char* pattern, ...) {
    char buffer[128];
    va_list args;
    va_start(args, pattern);
    std::vsnprintf(buffer, sizeof buffer, pattern, args);
    va_end(args);
    return buffer;
}

// Nothing happens until the result is given to runAction. The callbacks here hold `this`, so run
// them on the layer itself, where stopAllActions can cancel them.
engine::FiniteTimeAction* after(float seconds, std::function<void()> fn) {
    return engine::Sequence::create(engine::DelayTime::create(seconds),
                                    engine::CallFunc::create(std::move(fn)));
}

void loopOn(engine::ClipNode* clip, const std::string& event, const std::string& movie,
            const std::string& label) {
    // The strings are captured as copies because the handler runs long after this call has
    // returned. Event and label need not belong together: a handler can also lead on to a
    // different movement.
    clip->AddEventHandler(
        event, [clip, movie, label](engine::ClipNode::Movie*, engine::ClipNode::Button*) {
            clip->GotoAndPlayMovie(movie, label);
        });
}

}  // namespace

carrot_game::~carrot_game() = default;

bool carrot_game::init() {
    if (!engine::Layer::init()) return false;

    // Done here and not in the constructor, where the virtual call could not reach the form's
    // override.
    setLive(true);
    // Must be set before createBG, which places everything by it.
    visibleSize = engine::Director::getInstance()->getVisibleSize();
    const float w = visibleSize.width;
    const float h = visibleSize.height;

    score = 0;
    wrongCount = 0;
    spawnIndex = 0;
    nightStarted = false;
    decided_ = false;
    pattern = drawPattern();

    // The map's track stops now; the game's own starts only with play.
    audio()->stopBackgroundMusic();

    createBG();

    addChild(engine::singleButton("img/btn/bt_back.png", "back to map", {70, h - 65},
                                  [this](engine::Ref* sender) { callbackHome(sender); }),
             kButtonZ);
    addChild(engine::singleButton("img/btn/bt_help.png", "help", {w - 70, h - 65},
                                  [this](engine::Ref* sender) { callbackInfo(sender); }),
             kButtonZ);

    runAction(after(kMissionDelay, [this] { setMission(); }));

    Management::sharedManagement()->sendAnalysisEvent(2);
    return true;
}

// The Christmas form draws 5 to 7 evenly and ignores the Halloween flag; the farm draws 1 to 3
// evenly outside that season.
int carrot_game::drawPattern() const {
    std::mt19937 generator(engine::platform::deviceSeed());
    int drawn = 0;
    if (christmas_) {
        drawn = std::uniform_int_distribution<int>(5, 7)(generator);
    } else if (!engine::SettingsStore::getInstance()->getBoolForKey("halloween")) {
        return std::uniform_int_distribution<int>(1, 3)(generator);
    } else {
        // In October every third-kind object comes as the Halloween object, so a third-kind
        // mission could never be won: that draw gives the Halloween mission as well.
        drawn = std::uniform_int_distribution<int>(1, 20)(generator);
        // Of 20 equally likely draws, 1 and 2 stay as they are and 3 to 20 become 4, so the
        // Halloween mission comes 18 times in 20.
        if (drawn >= 3) drawn = kHalloweenType;
    }
    engine::log("pattern [%d]", drawn);
    return drawn;
}

// The returned pointer is good while the clip is a child of the layer; onExit clears the fields
// that keep one.
engine::ClipNode* carrot_game::addClip(const char* path, const engine::Vec2& at, int z) {
    engine::ClipNode* clip = engine::ClipNode::create(path);
    clip->setPosition(at);
    addChild(clip, z);
    return clip;
}

engine::Sprite* carrot_game::addPicture(const char* path, const engine::Vec2& at, int z) {
    engine::Sprite* picture = engine::Sprite::create(path);
    picture->setPosition(at);
    addChild(picture, z);
    return picture;
}

void carrot_game::createBG() {
    const float w = visibleSize.width;
    const float h = visibleSize.height;

    runAction(after(kGuideDelay, [this] { showGuide(); }));

    bgClip = addClip("lwf/carrot_bg_1400/carrot_bg_1400.lwf", {0, 768}, 2);
    bgClip->GotoAndPlayMovie("carrot_bg", "2");
    // The night sky lies hidden under the day sky from the start, so changeBG only has to fade the
    // upper one out.
    nightSky = addPicture("img/dudugi/6barn_carrot_bg_05.png", {w / 2, h / 2}, 0);
    daySky = addPicture("img/dudugi/barn_carrot_bg_05.png", {w / 2, h / 2}, 1);
    addPicture("img/dudugi/barn_carrot_bg_01.png", {w / 2, h / 2 - 270}, 2);
    // A has to exist before B, whose position is worked out from A's width.
    groundA = addPicture("img/dudugi/barn_carrot_bg_03.png", {w / 2, h / 2 - 345}, kGroundZ);
    // Joined to A's right edge with 2 px of overlap, so no seam shows while they scroll.
    groundB = addPicture("img/dudugi/barn_carrot_bg_03.png",
                         {w / 2 + groundA->getContentSize().width - 2, h / 2 - 345}, kGroundZ);

    moleClip = addClip("lwf/dudu_total/dudu_total.lwf", {0, 260}, 3);
    loopOn(moleClip, "du_breath_done", "dudu_total", "du_breath");
    // After a failure the mole falls back to breathing by itself, so molefail needs no follow-up
    // call.
    loopOn(moleClip, "du_fail_done", "dudu_total", "du_breath");

    // One "poke" plays out as poke, pull, walk through these handlers, while breath and walk
    // repeat until another movement is asked for.
    farmerClip = addClip("lwf/famer_pick/famer_pick.lwf", {150, 380}, 7);
    loopOn(farmerClip, "breath_done", "rhythm_farmer", "breath");
    loopOn(farmerClip, "walk_done", "rhythm_farmer", "walk");
    loopOn(farmerClip, "poke_done", "rhythm_farmer", "pull");
    loopOn(farmerClip, "pull_done", "rhythm_farmer", "walk");

    createBalloons();
}

void carrot_game::createBalloons() {
    struct Place {
        engine::Sprite** balloon;
        engine::Label** label;
        engine::Vec2 at;
        int z;
    };
    // A shows a one-point pull; B and C show the two steps of a two-point pull, with C 160 px
    // higher. A and B can share a place because a pull uses one or the other.
    const Place places[] = {
        {&balloonA, &balloonLabelA, {80, 260}, 10},
        {&balloonB, &balloonLabelB, {80, 260}, 11},
        {&balloonC, &balloonLabelC, {80, 420}, 12},
    };
    for (const Place& place : places) {
        engine::Sprite* balloon = engine::Sprite::create("img/dudugi/barn_carrot_bg_04.png");
        // Anchored at the bottom centre, the balloon grows upward from a fixed point; at scale 0
        // it stays invisible until showBalloon.
        balloon->setAnchorPoint({0.5f, 0.0f});
        balloon->setPosition(place.at);
        balloon->setScale(0);
        addChild(balloon, place.z);

        engine::Label* label =
            engine::Label::createWithCharMap("img/dudugi/barn_carrot_obj_num.png", 42, 58, '0');
        label->setString("0");
        label->setAnchorPoint({0.5f, 0.5f});
        label->setPosition(58, 75);
        // As a child of the balloon the label scales with it, and its z counts only inside the
        // balloon.
        balloon->addChild(label, kBalloonLabelZ);

        *place.balloon = balloon;
        *place.label = label;
    }
}

void carrot_game::onEnter() {
    engine::Layer::onEnter();
    listenToTouchesAllAtOnce();

    listenToKeys();
}

void carrot_game::onExit() {
    // Cleared first, so that whatever looks up the running game while the children are removed
    // finds none.
    setLive(false);
    unscheduleAllCallbacks();
    removeAllChildren();
    // These pointed at the children just removed. They are built from init alone, so a layer that
    // has left would come back empty.
    bgClip = moleClip = farmerClip = guideFarmerClip = guideMoleClip = nullptr;
    groundA = groundB = nightSky = daySky = nullptr;
    balloonA = balloonB = balloonC = nullptr;
    balloonLabelA = balloonLabelB = balloonLabelC = nullptr;
    // Has to follow removeAllChildren: until then the sprites still hold their textures.
    engine::Director::getInstance()->getTextureCache()->removeUnusedTextures();
    engine::Layer::onExit();
}

void carrot_game::onTouchesBegan(const std::vector<engine::Touch*>&, engine::Event*) {}

void carrot_game::onTouchesMoved(const std::vector<engine::Touch*>&, engine::Event*) {}

void carrot_game::onTouchesEnded(const std::vector<engine::Touch*>&, engine::Event*) {}

void carrot_game::onKeyReleased(engine::KeyCode keyCode, engine::Event*) {
    if (keyCode != engine::KEY_BACK) return;
    audio()->stopAllEffects();
    audio()->stopBackgroundMusic();
    // Played after stopAllEffects, which would otherwise silence it.
    playEffect(kPop);
    // Drops the steps still waiting, so no mission popup or game start comes up while the scene is
    // changing.
    stopAllActions();
    unscheduleAllCallbacks();
    leaveForMap();
}

void carrot_game::callbackHome(engine::Ref*) {
    audio()->stopAllEffects();
    playEffect(kPop);
    audio()->stopBackgroundMusic();
    leaveForMap();
}

void carrot_game::callbackInfo(engine::Ref*) {
    playEffect(kPop);
    popup_info* help = popup_info::create();
    if (!help) return;
    // The picture is chosen before show(), and by stored language, so Chinese has its own here.
    help->imagePath = formatted("img/dudugi/barn_carrot_popup_%d.png", storedLanguage());
    help->pauseFlag = 1;
    help->show();
}

void carrot_game::leaveForMap() {
    // Each form has its own map, whatever the season flag says now.
    if (christmas_)
        goToXmasMap();
    else
        goToFarmMap();
}

void carrot_game::showGuide() {
    const float w = visibleSize.width;
    playEffect(kMole);

    // Both clips start below the screen and slide up to y 250 and 140 in a quarter of a second.
    guideFarmerClip = addClip("lwf/farmer_pop/farmer_pop.lwf", {w / 2 + 50, -250}, kGuideZ);
    guideMoleClip = addClip("lwf/dudu_open/dudu_open.lwf", {w / 2 + 300, -160}, kGuideZ);
    guideMoleClip->GotoAndPlayMovie("dudu_open", "du_gogo");
    guideFarmerClip->GotoAndPlayMovie("farmer_pop", "fork");
    loopOn(guideMoleClip, "du_gogo_done", "dudu_open", "du_gogo");
    loopOn(guideFarmerClip, "fork_done", "farmer_pop", "fork");

    playEffect(formatted("snd/carrot/carrotintro_%d.mp3", voiceLanguage()));

    guideMoleClip->runAction(engine::MoveTo::create(kGuideMove, {w / 2 + 300, 140}));
    guideFarmerClip->runAction(engine::MoveTo::create(kGuideMove, {w / 2 + 50, 250}));
}

void carrot_game::setMission() {
    playEffect(kMole);
    // Until now mission is 0, which matches no object type.
    mission = pattern;
    carrot_mission* popup = carrot_mission::create();
    if (!popup) return;
    // show() builds its picture and voice paths from this, so it must come first: mission 4 in
    // language 1 opens "barn_carrot_open_04_1.png". The game then waits, with play not scheduled
    // until the popup's touch calls sayReady.
    popup->mission = mission;
    popup->show();
}

void carrot_game::sayReady() {
    // Cuts the mission voices short.
    audio()->stopAllEffects();
    playEffect(formatted("snd/carrot/ready_%d.mp3", voiceLanguage()));
    // Both delays count from the same moment: the guide is down at 2.25 s, and the farmer breathes
    // until play begins at 4 s.
    runAction(after(kHideGuideDelay, [this] { hideGuide(); }));
    runAction(after(kStartDelay, [this] { startGame(); }));
}

void carrot_game::hideGuide() {
    const float w = visibleSize.width;
    farmerClip->GotoAndPlayMovie("rhythm_farmer", "breath");
    moleClip->GotoAndPlayMovie("dudu_total", "du_breath");
    playEffect(kMole);
    // They stay in the scene below the edge, still looping.
    if (guideMoleClip)
        guideMoleClip->runAction(engine::MoveTo::create(kGuideMove, {w / 2 + 300, -160}));
    if (guideFarmerClip)
        guideFarmerClip->runAction(engine::MoveTo::create(kGuideMove, {w / 2 + 50, -250}));
}

void carrot_game::startGame() {
    engine::logText(christmas_ ? "carrot_main_xmas::startGame()" : "carrot_main::startGame()");
    // Turns on the per-frame update; the ground stands still before this.
    scheduleUpdate();
    schedule([this](float dt) { createCarrot(dt); }, kSpawnInterval, "createCarrot");
    audio()->setBackgroundMusicVolume(kMusicVolume);
    audio()->playBackgroundMusic("snd/bgm/bgm_carrot.mp3", true);
    farmerClip->GotoAndPlayMovie("rhythm_farmer", "walk");
}

void carrot_game::createCarrot(float) {
    // Christmas patterns 5 to 7 map to rows 0 to 2, farm patterns 1 to 3 likewise, and the
    // Halloween pattern 4 shares row 2 with pattern 3.
    const int table = christmas_ ? pattern - 5 : (pattern > 3 ? 3 : pattern) - 1;
    if (table < 0 || table > 2) return;
    const int code = kSpawnTables[table][spawnIndex];

    const bool big = code >= kBigCode;
    // Code 5, for example, is a big object of type 2.
    int type = big ? code - 3 : code;
    // Read at every spawn: the season can turn during a game.
    if (!christmas_ && engine::SettingsStore::getInstance()->getBoolForKey("halloween")) {
        // Codes 3 to 6 all turn into type 4, big or small, and codes 1 and 2 stay. In this season
        // missions 1 and 2 therefore score with small objects only.
        if (big || code == 3) type = kHalloweenType;
    }

    // Only the picture is shifted at Christmas: code 5 keeps type 2 but shows
    // "barn_carrot_obj_06_2.png". isMissionKind adds the same offset when judging.
    const int pictureNumber = christmas_ ? type + kChristmasPictureOffset : type;
    const std::string picture = formatted(
        big ? "img/dudugi/barn_carrot_obj_0%d_2.png" : "img/dudugi/barn_carrot_obj_0%d.png",
        pictureNumber);

    carrot* object = carrot::gameWithName(picture.c_str());
    if (object) {
        const float w = visibleSize.width;
        const float h = visibleSize.height;
        object->setPosition(w + 100, christmas_ ? h / 2 - 290 : h / 2 - 320);
        // Kind and type are set before addChild, so the object is complete when it enters the
        // scene.
        object->isBig = big ? 1 : 0;
        object->objType = type;
        addChild(object, kObjectZ);
    }

    // Moves on even if no object could be made, and wraps from 49 to 0.
    spawnIndex = (spawnIndex + 1) % kTableLength;
}

void carrot_game::update(float) {
    const float w = visibleSize.width;
    // A strip whose centre has passed -w is moved behind the other one. With B at 300 and strips
    // 1400 px wide, A lands at 300 + 1400 - 2 = 1698. A strip must be narrower than twice the
    // view, or it would jump while still visible.
    if (groundA->getPositionX() < -w)
        groundA->setPositionX(groundB->getPositionX() + groundB->getContentSize().width - 2);
    if (groundB->getPositionX() < -w)
        groundB->setPositionX(groundA->getPositionX() + groundA->getContentSize().width - 2);
    // Both strips move by the same step after the wrap, which keeps their 2 px overlap constant.
    groundA->setPositionX(groundA->getPositionX() - kGroundStep);
    groundB->setPositionX(groundB->getPositionX() - kGroundStep);
}

bool carrot_game::isMissionKind(int type) const {
    // At Christmas, type 2 gives 2 + 4 = 6 and so fits mission 6.
    return christmas_ ? type + kChristmasPictureOffset == mission : type == mission;
}

void carrot_game::famerAni() {
    playEffect("snd/sfx/hit1.mp3");
    playEffect("snd/carrot/power.mp3");
    farmerClip->GotoAndPlayMovie("rhythm_farmer", "poke");
}

// A right pull adds its points; a wrong one costs no score and counts as one wrong pull, whatever
// its size.
void carrot_game::checkmission(int type, int points) {
    if (isMissionKind(type)) {
        score += points;
        engine::log("_mission ok [%d]", score);
        if (points == 1)
            balloon();
        else
            balloon2();
        runAction(after(1.0f, [this] { sayRight(); }));

        // The flag makes night fall once, though later right pulls also pass the score test.
        if (score > kNightAbove && !nightStarted) {
            nightStarted = true;
            runAction(after(1.0f, [this] { changeBG(); }));
            runAction(after(2.5f, [this] { playowlsound(); }));
        }
        // The score can go from 19 to 21, hence >=. Pulls made during the 2 s before the popup
        // still count and show balloons, but decided_ keeps them from starting a second ending or
        // badge count.
        if (score >= kWinScore && !decided_) {
            decided_ = true;
            runAction(after(kEndDelay, [this] { stopGame(); }));
            countBadge(11);
        }
        return;
    }

    engine::logText("_mission wrong");
    ++wrongCount;
    runAction(after(1.0f, [this] { molefail(); }));
    runAction(after(1.2f, [this] { sayWrong(); }));
    // A third wrong pull after the win is decided changes nothing, and neither does reaching 20
    // after the loss.
    if (wrongCount == kLosingWrongPulls && !decided_) {
        decided_ = true;
        runAction(after(kEndDelay, [this] { stopGameWrong(); }));
        countBadge(12);
    }
}

void carrot_game::showBalloon(engine::Sprite* balloon, engine::Label* label, int value,
                              float wait) {
    // The number changes at once but is seen only when the balloon grows after `wait`. With a wait
    // of 1 s the whole show takes 2.2 s.
    label->setString(std::to_string(value));
    // Runs on the balloon and not on the layer, so stopPlay does not cut the last score short.
    balloon->runAction(engine::Sequence::create(
        engine::DelayTime::create(wait), engine::ScaleTo::create(0.4f, 1.1f),
        engine::ScaleTo::create(0.15f, 1.0f), engine::DelayTime::create(0.5f),
        engine::ScaleTo::create(0.15f, 0.0f)));
}

void carrot_game::balloon() {
    showBalloon(balloonA, balloonLabelA, score, 1.0f);
}

// Expects the score to include both points already: going from 7 to 9, B shows 8 and C shows 9.
void carrot_game::balloon2() {
    // The two points of a big object count up on two balloons, the upper one 0.4 s later.
    showBalloon(balloonB, balloonLabelB, score - 1, 1.0f);
    showBalloon(balloonC, balloonLabelC, score, 1.4f);
}

void carrot_game::changeBG() {
    bgClip->GotoAndPlayMovie("carrot_bg", "dton");
    daySky->runAction(engine::FadeOut::create(1.0f));
}

void carrot_game::playowlsound() {
    playEffect("snd/sfx/owl.mp3");
}

void carrot_game::molefail() {
    moleClip->GotoAndPlayMovie("dudu_total", "du_fail");
}

void carrot_game::sayRight() {
    playEffect("snd/carrot/right.mp3");
}

void carrot_game::sayWrong() {
    playEffect("snd/carrot/wrong.mp3");
}

// Effects are left to finish; only the music is stopped.
void carrot_game::stopPlay() {
    audio()->stopBackgroundMusic();
    // Every call still pending goes: voices, nightfall, and any other end.
    stopAllActions();
    unscheduleAllCallbacks();
}

void carrot_game::stopGame() {
    stopPlay();
    carrot_result* popup = carrot_result::create();
    if (!popup) return;
    // Handed over before show(), so the win popup knows the kind that was pulled; the loss popup
    // is given none.
    popup->mission = mission;
    popup->show();
}

void carrot_game::stopGameWrong() {
    stopPlay();
    if (carrot_wrong* popup = carrot_wrong::create()) popup->show();
}
