/*
 * Runs the sheep-jumping game from set-up to result. init builds the pen and queues a greeting and
 * then GameStart, which starts two scheduled ticks: the clock in updateTimer and the hop requests
 * in walkSheep. Sheep that have left report back through setMinusSheep, which lowers sheepLeft,
 * shortens the walk period at certain counts and calls endGame at zero. showTuppel and hideTuppel
 * share farmerShown, so no count is spoken and no second pop-up starts while the farmer is up.
 * Both ways out set leaving_ first, and onExit drops the children together with the members that
 * point to them.
 */
#include "sheep/sheep_main.h"

#include <string>
#include <utility>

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
#include "sheep/countDown.h"
#include "sheep/popup_sheep.h"
#include "sheep/sheep_kind.h"

namespace {

// Set in init and cleared in onExit. It is a plain pointer and does not keep the layer alive.
sheep_main* liveInstance = nullptr;

constexpr const char* kPop = "snd/sfx/pop_small.wav";
constexpr const char* kMusic = "snd/bgm/bgm_sheep.mp3";
constexpr float kMusicVolume = 0.4f;
constexpr const char* kClockFont = "img/sheep/sheep_result_font.png";
constexpr const char* kSheepClip = "lwf/lamb_total/lamb_total.lwf";
// Names of the two scheduled callbacks. They are separate so that the walk tick can be restarted
// with a new period, or the clock stopped at the end, without touching the other one.
constexpr const char* kTimerKey = "updateTimer";
constexpr const char* kWalkKey = "walkSheep";

// Drawing order from back to front: the clock's digits lie over their frame, which shares the
// background's level, and the farmer and dog cover even the buttons.
constexpr int kBackgroundZ = 0;
constexpr int kSheepZ = 5;
constexpr int kClockZ = 10;
constexpr int kButtonZ = 12;
constexpr int kTuppelZ = 20;

constexpr float kFirstWalkInterval = 0.4f;
// Both delays count from init, so the ticks start 5.5 s after the greeting is asked for.
constexpr float kGreetDelay = 1.5f;
constexpr float kStartDelay = 7.0f;

engine::SettingsStore* store() {
    return engine::SettingsStore::getInstance();
}

engine::AudioEngine* audio() {
    return engine::AudioEngine::getInstance();
}

void playEffect(const std::string& path) {
    audio()->playEffect(path, false, 1.0f, 0.0f, 1.0f);
}

// Pictures take the stored language as it is; voices exist in English and Korean only.
int pictureLanguage() {
    return store()->getIntegerForKey("language");
}

// Only a stored language of 1 gives "1"; any other value falls back to "0". With language 2,
// voice("sheep_start") is snd/sheep/sheep_start_0.mp3, while the help picture still uses 2.
std::string voiceLanguage() {
    return pictureLanguage() == 1 ? "1" : "0";
}

std::string voice(const std::string& name) {
    return "snd/sheep/" + name + "_" + voiceLanguage() + ".mp3";
}

}  // namespace

// A layer that fails to set up leaves an empty scene, not a null one.
engine::Scene* sheep_main::createScene() {
    engine::Scene* scene = engine::Scene::create();
    if (sheep_main* layer = sheep_main::create()) scene->addChild(layer);
    return scene;
}

// The layer belongs to the autorelease pool only once init has succeeded, so a failed one has to
// be deleted here. A caller that wants to keep the result must add it to a parent.
sheep_main* sheep_main::create() {
    auto* layer = new sheep_main();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

sheep_main* sheep_main::sharedsheep_main() {
    return liveInstance;
}

sheep_main::~sheep_main() {
    engine::log("sheep_main::~sheep_main()");
}

// visibleSize has to be read before createBG and createSheep, which place everything relative to
// it. A failed base init returns before the stored values, the music or liveInstance are touched.
bool sheep_main::init() {
    if (!engine::Layer::init()) return false;

    // Playing here calms every yard sheep.
    for (int n = 1; n <= 4; ++n)
        store()->setIntegerForKey(("sheep_" + std::to_string(n) + "_stress").c_str(), 0);
    store()->flush();

    visibleSize = engine::Director::getInstance()->getVisibleSize();
    liveInstance = this;

    audio()->setBackgroundMusicVolume(kMusicVolume);
    audio()->playBackgroundMusic(kMusic, true);

    walkInterval = kFirstWalkInterval;
    elapsedSeconds = 0;
    farmerShown = 0;
    leaving_ = false;

    createBG();

    const float w = visibleSize.width;
    const float h = visibleSize.height;
    addChild(engine::singleButton("img/btn/bt_back.png", "back to yard", {50, h - 50},
                                  [this](engine::Ref* sender) { callbackHome(sender); }),
             kButtonZ);
    addChild(engine::singleButton("img/btn/bt_help.png", "help", {w - 50, h - 50},
                                  [this](engine::Ref* sender) { callbackInfo(sender); }),
             kButtonZ);

    createSheep();

    // Both waits are actions on the layer, so stopAllActions in onKeyReleased drops them if the
    // player leaves before they end.
    runAction(engine::Sequence::create(engine::DelayTime::create(kGreetDelay),
                                       engine::CallFunc::create([this] { sayStart(); })));
    runAction(engine::Sequence::create(engine::DelayTime::create(kStartDelay),
                                       engine::CallFunc::create([this] { GameStart(); })));

    Management::sharedManagement()->sendAnalysisEvent(3);
    return true;
}

void sheep_main::createBG() {
    const float w = visibleSize.width;
    const float h = visibleSize.height;

    engine::Sprite* bg = engine::Sprite::create("img/sheep/barn_sheep_bg.png");
    bg->setPosition(w / 2, h / 2);
    addChild(bg, kBackgroundZ);

    // Both wait below the bottom edge until they pop up.
    farmerNode = engine::ClipNode::create("lwf/farmer_pop/farmer_pop.lwf");
    farmerNode->setPosition(w / 2 - 430, -250);
    addChild(farmerNode, kTuppelZ);
    // Builds the handler for a farmer movie that should linger: the pair stays up 2 s after the
    // movie's end event. The wait runs on the layer, not on farmerNode, so moving or stopping the
    // farmer does not cancel it.
    auto hideLater = [this](const char* eventName) {
        return [this, eventName](engine::ClipNode::Movie*, engine::ClipNode::Button*) {
            engine::logText(eventName);
            runAction(engine::Sequence::create(engine::DelayTime::create(2.0f),
                                               engine::CallFunc::create([this] { hideTuppel(); })));
        };
    };
    farmerNode->AddEventHandler("laugh_done", hideLater("laugh_done"));
    farmerNode->AddEventHandler("ohno_done", hideLater("ohno_done"));
    farmerNode->AddEventHandler("good_done",
                                [this](engine::ClipNode::Movie*, engine::ClipNode::Button*) {
                                    engine::logText("good_done");
                                    hideTuppel();
                                });

    dogNode = engine::ClipNode::create("lwf/lamb_dog/lamb_dog.lwf");
    dogNode->setPosition(w / 2 - 200, -160);
    addChild(dogNode, kTuppelZ);
    dogNode->GotoAndPlayMovie("sheep_dog", "dog_shake");
    engine::ClipNode* dog = dogNode;
    // Starting the movie again at each end event is what keeps the dog shaking.
    dogNode->AddEventHandler("dog_shake_done",
                             [dog](engine::ClipNode::Movie*, engine::ClipNode::Button*) {
                                 dog->GotoAndPlayMovie("sheep_dog", "dog_shake");
                             });

    engine::Sprite* frame = engine::Sprite::create("img/sheep/barn_sheep_timer.png");
    frame->setPosition(w / 2 + 340, h / 2 - 310);
    addChild(frame, kBackgroundZ);

    // The sheet is cut into cells of 37 by 46, the first of them for '0', and a character finds
    // its cell by its code: '3' takes the fourth. Text for this label must therefore use
    // characters from '0' upward that the sheet holds.
    timerLabel = engine::Label::createWithCharMap(kClockFont, 37, 46, '0');
    timerLabel->setString(countDown::format_time(0));
    timerLabel->setAnchorPoint({0.5f, 0.5f});
    timerLabel->setPosition(w / 2 + 338, h / 2 - 310);
    addChild(timerLabel, kClockZ);
}

void sheep_main::createSheep() {
    const float w = visibleSize.width;
    const float h = visibleSize.height;
    const engine::Vec2 places[kSheepCount] = {
        {w / 2, h / 2},
        {w / 2, h / 2 - 200},
        {w / 2 - 200, h / 2 - 270},
        {w / 2 + 250, h / 2 + 230},
        {w / 2 + 150, h / 2 - 130},
        {w / 2 - 220, h / 2 + 10},
        {w / 2 + 320, h / 2 + 20},
        {w / 2 + 340, h / 2 - 140},
        {w / 2 + 30, h / 2 + 210},
        {w / 2 + 100, h / 2 + 120},
    };
    sheepLeft = kSheepCount;
    for (int i = 0; i < kSheepCount; ++i) {
        sheep_kind* sheep = sheep_kind::gameWithName(kSheepClip, 170, 170);
        sheepList[i] = sheep;
        // The slot stays null when a sheep cannot be made, which is why walkSheep tests it before
        // use.
        if (!sheep) continue;
        sheep->setPosition(places[i]);
        addChild(sheep, kSheepZ);
        sheep->bodyClip->GotoAndPlayMovie("lamb_total", "good_breath");
    }
}

void sheep_main::onEnter() {
    engine::Layer::onEnter();
    listenToTouchesAllAtOnce();

    listenToKeys();
}

// The callbacks stop first, because updateTimer uses timerLabel without a null test. Removing the
// children comes before the texture purge, so that pictures only they used can be counted as
// unused.
void sheep_main::onExit() {
    liveInstance = nullptr;
    unscheduleAllCallbacks();
    removeAllChildren();
    for (sheep_kind*& sheep : sheepList) sheep = nullptr;
    farmerNode = nullptr;
    dogNode = nullptr;
    timerLabel = nullptr;
    engine::Director::getInstance()->getTextureCache()->removeUnusedTextures();
    engine::Layer::onExit();
}

void sheep_main::onTouchesBegan(const std::vector<engine::Touch*>& touches, engine::Event*) {
    // The sheep take their own taps.
    for (std::size_t i = 0; i < touches.size(); ++i) engine::log("sheep_main::onTouchesBegan");
}

void sheep_main::onTouchesMoved(const std::vector<engine::Touch*>&, engine::Event*) {}

void sheep_main::onTouchesEnded(const std::vector<engine::Touch*>&, engine::Event*) {}

void sheep_main::onKeyReleased(engine::KeyCode keyCode, engine::Event*) {
    if (keyCode != engine::KEY_BACK) return;
    leaving_ = true;
    // The effects are stopped before the pop is played; the other way round the pop would be cut
    // off too.
    audio()->stopAllEffects();
    audio()->stopBackgroundMusic();
    playEffect(kPop);
    stopAllActions();
    unscheduleAllCallbacks();
    // The ordinary map, whatever the season.
    goToFarmMap();
}

// Unlike the back key, this leaves the clock and walk tick running until onExit; in between,
// leaving_ keeps a departing sheep from counting.
void sheep_main::callbackHome(engine::Ref*) {
    leaving_ = true;
    audio()->stopBackgroundMusic();
    audio()->stopAllEffects();
    playEffect(kPop);
    goToSheepYard();
}

void sheep_main::callbackInfo(engine::Ref*) {
    playEffect(kPop);
    popup_info* help = popup_info::create();
    if (!help) return;
    // The picture and the pause flag are filled in before show opens the popup.
    help->imagePath = "img/sheep/barn_sheep_popup_" + std::to_string(pictureLanguage()) + ".png";
    // The game stands still while its help is open.
    help->pauseFlag = 1;
    help->show();
}

void sheep_main::sayStart() {
    showTuppel(1);
}

void sheep_main::GameStart() {
    schedule([this](float dt) { updateTimer(dt); }, 1.0f, kTimerKey);
    schedule([this](float dt) { walkSheep(dt); }, walkInterval, kWalkKey);
}

// The old tick is removed first, so the wait starts afresh. Calls that came faster than the period
// would keep the tick from ever firing; the clock's calls come 1 s apart, which leaves room for
// three ticks of 0.3 s.
void sheep_main::setWalkInterval(float seconds) {
    walkInterval = seconds;
    unschedule(kWalkKey);
    schedule([this](float dt) { walkSheep(dt); }, walkInterval, kWalkKey);
}

// Counts calls instead of adding up the time passed, so the score stays a whole number and grows
// by one per tick even when a tick comes late.
void sheep_main::updateTimer(float) {
    elapsedSeconds += 1;
    timerLabel->setString(countDown::format_time(elapsedSeconds));
    // A record of 0 is never reached: the clock shows 1 at its first tick.
    if (elapsedSeconds == store()->getIntegerForKey("record")) showTuppel(2);
    // Run again every second while they hold, so they override a period a leaving sheep set.
    if (elapsedSeconds > 60 && sheepLeft > 4) setWalkInterval(0.3f);
    // Comes after the 0.3 s test on purpose of order: from second 121 on the shorter period wins,
    // however many sheep are left.
    if (elapsedSeconds > 120) setWalkInterval(0.1f);
}

void sheep_main::walkSheep(float) {
    // A sheep that is hopping, moving back or gone ignores the request: the tick passes.
    const int i = engine::platform::crand() % kSheepCount;
    if (sheepList[i]) sheepList[i]->playJump();
}

// Counts without a test of their own keep the current period. From ten sheep, the fourth to leave
// makes the count 6 and the period 0.3 s, the fifth 0.2 s, the ninth 0.1 s. At zero endGame runs,
// and the tests after it match nothing.
void sheep_main::setMinusSheep() {
    if (leaving_) return;
    sheepLeft -= 1;
    if (sheepLeft == 0) endGame();

    if (sheepLeft == 6) setWalkInterval(0.3f);
    if (sheepLeft == 5) setWalkInterval(0.2f);
    if (sheepLeft == 1) setWalkInterval(0.1f);

    if (sheepLeft > 0) {
        // An even draw speaks the count and an odd one brings up the farmer; both are dropped
        // while he is already up.
        if (engine::platform::crand() % 2 == 0)
            sayNum();
        else
            showTuppel(4);
    }
    engine::log("sheepcnt [%d]", sheepLeft);
}

void sheep_main::endGame() {
    // The walk tick goes on, with nothing left to move.
    unschedule(kTimerKey);
    // A score of 125 s gives 2 minutes and 5 seconds.
    const int minutes = (elapsedSeconds % 3600) / 60;
    const int seconds = elapsedSeconds % 60;

    popup_sheep* result = popup_sheep::create();
    // Compared before the new value is stored, and strictly: with a record of 90, a game of 90 s
    // is a normal result and one of 91 s a new record, although the farmer already cheers at 90.
    const bool newRecord = store()->getIntegerForKey("record") < elapsedSeconds;
    if (newRecord) {
        store()->setIntegerForKey("record", elapsedSeconds);
        store()->flush();
        playEffect(voice("sheep_new"));
    } else {
        playEffect(voice("sheep_normal"));
    }
    // The popup may be missing; the record above and the totals below are stored all the same.
    if (result) {
        result->isNewRecord = newRecord;
        result->minutes = minutes;
        result->seconds = seconds;
        result->show();
    }

    // The totals, badges 1 to 4 on them, and one flush.
    countSheepJumpGame(elapsedSeconds);
}

// With six sheep left and language 1 the file is snd/sheep/num_6_1.mp3. The one caller passes here
// only with sheep left, so the number runs from 9 down to 1.
void sheep_main::sayNum() {
    if (farmerShown == 1) return;
    playEffect("snd/sheep/num_" + std::to_string(sheepLeft) + "_" + voiceLanguage() + ".mp3");
}

// farmerShown goes up here and comes down in hideTuppel, which the end events registered in
// createBG lead to. Until then further calls return at once, so a comment that comes too early is
// lost, not queued.
void sheep_main::showTuppel(int mode) {
    if (farmerShown == 1) return;
    farmerShown = 1;
    playEffect("snd/sfx/mole.mp3");

    const float w = visibleSize.width;
    // A retreat still under way stops here, and both come up again.
    dogNode->stopAllActions();
    farmerNode->stopAllActions();
    dogNode->runAction(engine::MoveTo::create(0.25f, {w / 2 - 200, 140}));
    farmerNode->runAction(engine::MoveTo::create(0.25f, {w / 2 - 430, 250}));

    switch (mode) {
        case 1:
            farmerNode->GotoAndPlayMovie("farmer_pop", "ohno");
            playEffect(voice("sheep_start"));
            break;
        case 2:
            farmerNode->GotoAndPlayMovie("farmer_pop", "laugh");
            playEffect(voice("sheep_new"));
            break;
        case 4: {
            farmerNode->GotoAndPlayMovie("farmer_pop", "ohno");
            // Picks one of five spoken comments, numbered 1 to 5.
            const int n = engine::platform::crand() % 5 + 1;
            playEffect(voice("sheep_txt_" + std::to_string(n)));
            break;
        }
        default:
            break;
    }

    // The bark comes 2.5 s after the pop-up starts. It is an action of the layer, so stopping the
    // dog's own actions does not silence it.
    runAction(engine::Sequence::create(engine::DelayTime::create(2.5f),
                                       engine::CallFunc::create([this] { dogSound(); })));
}

void sheep_main::hideTuppel() {
    // Cleared at once, although the pair needs 0.7 s of waiting and 0.5 s of moving to be gone. A
    // new pop-up may start within those 1.2 s, which is why showTuppel stops both nodes first.
    farmerShown = 0;
    const float w = visibleSize.width;
    farmerNode->runAction(engine::Sequence::create(
        engine::DelayTime::create(0.7f), engine::MoveTo::create(0.5f, {w / 2 - 430, -250})));
    dogNode->runAction(engine::Sequence::create(engine::DelayTime::create(0.7f),
                                                engine::MoveTo::create(0.5f, {w / 2 - 200, -160})));
}

void sheep_main::dogSound() {
    playEffect("snd/animal/dog" + std::to_string(engine::platform::crand() % 2 + 1) + ".mp3");
}
