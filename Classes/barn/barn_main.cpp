/*
 * Builds the barn in init, then runs it on timed actions and on reports from its objects. init
 * places everything and schedules the greeting and the first announcement, which opens the barn to
 * touches. A report raises its counter and, once that is high enough, calls saychar, which praises
 * and schedules nextMission 5 s later; that picks the first unfinished mission, or starts the
 * ending when none is left. gameEnded then silences further praise. Delayed calls run as actions
 * on the layer and the farmer's moves as actions on the farmer, so stopping one set leaves the
 * other alone.
 */
#include "barn/barn_main.h"

#include "barn/barn_common.h"
#include "barn/barrel.h"
#include "barn/chick.h"
#include "barn/chicken.h"
#include "barn/cow.h"
#include "barn/duck.h"
#include "barn/duck_baby.h"
#include "barn/egg.h"
#include "barn/gam.h"
#include "barn/ladder.h"
#include "barn/owl.h"
#include "barn/pig.h"
#include "barn/pumpkin.h"
#include "barn/rooster.h"
#include "barn/straw.h"
#include "barn/web.h"
#include "core/CalendarDate.h"
#include "core/Management.h"
#include "core/SceneChanges.h"
#include "core/popup_info.h"
#include "engine/action.h"
#include "engine/audio.h"
#include "engine/clip_node.h"
#include "engine/director.h"
#include "engine/event_dispatcher.h"
#include "engine/event_listener.h"
#include "engine/log.h"
#include "engine/menu.h"
#include "engine/platform.h"
#include "engine/sprite.h"
#include "engine/texture_cache.h"
#include "front/badge_awards.h"

namespace {

// Set by init and cleared by onExit; it does not own the barn. Whoever asks through
// sharedbarn_main must expect null outside that span.
barn_main* liveInstance = nullptr;

constexpr const char* kPop = "snd/sfx/pop_small.wav";
constexpr const char* kFarmerPop = "snd/sfx/mole.mp3";
constexpr const char* kShine = "img/barn/barn_shine.png";
constexpr const char* kFarmerMovie = "farmer_pop";

// Draw order among the layer's children: the background is at 0, animals and props at 4 to 11. The
// lights therefore hang behind every animal, a shine lies behind what stands at 11, such as the
// ducklings, and a bonus object covers even the farmer.
constexpr int kMenuZ = 12;
constexpr int kFarmerZ = 20;
constexpr int kWordZ = 20;
constexpr int kShineZ = 10;
constexpr int kBonusZ = 100;
constexpr int kLightZ = 1;

// Seconds after init schedules them. The greeting has 4 s before the first mission is announced,
// and a bonus object dropped at 5 s starts to pop in at about 35 s.
constexpr float kGreetingAt = 3.0f;
constexpr float kFirstMissionAt = 7.0f;
constexpr float kBonusDropAt = 5.0f;
constexpr float kBonusPopInAfter = 30.0f;
constexpr float kFarmerRise = 0.25f;
constexpr float kNextMissionAfter = 5.0f;

// Where each mission counts as done for nextMission.
constexpr int kPigsDone = 3;
constexpr int kCowDone = 3;
constexpr int kChicksDone = 3;
constexpr int kWebsDone = 4;
// Counted apart from the praise: with three eggs in, nextMission already treats the mission as
// done, while the praise that schedules nextMission comes with the fourth.
constexpr int kEggsDone = 3;
// From which point on a report brings the farmer's praise.
constexpr int kPigPraise = 3;
constexpr int kWebPraise = 4;
constexpr int kChickPraise = 3;
constexpr int kEggPraise = 4;
constexpr int kCowPraise = 3;

// The announcement voices are "snd/voice/mission_<name>_<voice language>.mp3".
const char* const kMissionNames[] = {"pig", "cow", "chic", "web", "egg"};

// The ending's fourteen sparkles, seconds after it starts.
constexpr float kSparklesAt[] = {0.1f, 0.2f, 0.3f, 0.5f, 0.5f, 0.5f, 0.7f,
                                 1.0f, 1.2f, 1.4f, 1.4f, 1.8f, 1.8f, 2.0f};

// For a non-negative draw the result is 0 to n - 1, so callers add 1 where file names count from
// 1. n must not be 0.
int crandBelow(int n) {
    return engine::platform::crand() % n;
}

// Hands the object back with its own type, so a caller can place it and go on to members such as
// bodyClip in one statement. The object must not be null.
template <class T>
T* place(engine::Node* barn, T* object, const engine::Vec2& at, int z) {
    object->setPosition(at);
    barn->addChild(object, z);
    return object;
}

// The pop-in of a waiting bonus object, after its 30 s wait at scale 0.
engine::FiniteTimeAction* popIn(float overshoot, float undershoot, float rest) {
    // Overshoots, dips below the resting size and settles, 0.65 s in all after the wait: the
    // pumpkin goes to 1.4, then 1.2, then rests at 1.3.
    return engine::Sequence::create(
        engine::DelayTime::create(kBonusPopInAfter), engine::ScaleTo::create(0.35f, overshoot),
        engine::ScaleTo::create(0.15f, undershoot), engine::ScaleTo::create(0.15f, rest));
}

// 1 to 22 December 2016: the barn neither counts the entry nor shows the ad banner.
bool isNoPromotionDay(const CalendarDate& date) {
    return date.year() == 2016 && date.month() == 12 && date.mday() <= 22;
}

}  // namespace

engine::Scene* barn_main::createScene() {
    engine::Scene* scene = engine::Scene::create();
    // If the layer cannot be made, the caller still gets a scene, only an empty one.
    if (barn_main* layer = barn_main::create()) scene->addChild(layer);
    return scene;
}

// A layer whose init fails is deleted here and never handed out. One that succeeds goes to the
// autorelease pool, so the caller has to add it to a node to keep it.
barn_main* barn_main::create() {
    auto* layer = new barn_main();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

barn_main* barn_main::sharedbarn_main() {
    return liveInstance;
}

barn_main::~barn_main() {
    engine::log("barn_main::~barn_main()");
}

bool barn_main::init() {
    if (!engine::Layer::init()) return false;

    // Set only once the base layer is ready, so a failed init leaves no pointer to a deleted barn,
    // and before the objects are made, so they can already find it.
    liveInstance = this;
    // Must come before the create steps and farmerDown, which compute every position from it.
    visibleSize = engine::Director::getInstance()->getVisibleSize();
    const float w = visibleSize.width;
    const float h = visibleSize.height;

    // Every visit starts over: nothing of the missions is stored.
    missionStarted = false;
    gameEnded = false;
    pigPoint = webPoint = cowPoint = eggPoint = chickPoint = 0;
    // The first sayMission runs straight from a timer without nextMission, so the number has to be
    // valid already: the visit opens with the pigs.
    missionNo = 1;

    engine::AudioEngine* audio = engine::AudioEngine::getInstance();
    audio->setBackgroundMusicVolume(0.6f);
    audio->playBackgroundMusic("snd/bgm/bgm_barn.mp3", true);

    createBG();
    createStraw();
    createAnimal();
    createWeb();
    createEgg();

    // The farmer starts below the screen and stays there until a greeting, a praise or an
    // announcement brings him up.
    farmer = engine::ClipNode::create("lwf/farmer_pop/farmer_pop.lwf");
    farmer->setPosition(farmerDown());
    addChild(farmer, kFarmerZ);
    farmer->GotoAndPlayMovie(kFarmerMovie, "breath");
    // The handler captures this local pointer and not the member, which onExit sets to null.
    engine::ClipNode* clip = farmer;
    auto idle = [clip](engine::ClipNode::Movie*, engine::ClipNode::Button*) {
        clip->GotoAndPlayMovie(kFarmerMovie, "breath");
    };
    // Breathing restarts itself each time it ends, and a laugh falls back into it, so the farmer
    // never freezes on a last frame.
    farmer->AddEventHandler("breath_done", idle);
    farmer->AddEventHandler("laugh_done", idle);

    after(kGreetingAt, &barn_main::sayBusy);
    after(kFirstMissionAt, &barn_main::sayMission);

    addChild(engine::singleButton("img/btn/bt_back.png", "back to map", {70, h - 65},
                                  [this](engine::Ref* sender) { callbackHome(sender); }),
             kMenuZ);
    addChild(engine::singleButton("img/btn/bt_help.png", "help", {w - 70, h - 65},
                                  [this](engine::Ref* sender) { callbackInfo(sender); }),
             kMenuZ);

    Management* management = Management::sharedManagement();
    management->sendAnalysisEvent(1);

    // The two seasons are tested apart: with both keys set, both bonus objects are dropped.
    if (barn_common::storedBool("halloween")) after(kBonusDropAt, &barn_main::CreatePumpkin);
    if (barn_common::storedBool("xmas")) after(kBonusDropAt, &barn_main::Creategam);

    const CalendarDate today;
    engine::log("------------- %d %d %d", today.year(), today.month(), today.mday());
    if (!isNoPromotionDay(today)) {
        // One count with the sheep yard: every third entry into either shows the banner.
        management->gameEnterCount += 1;
        if (management->gameEnterCount % 3 == 0) management->showKidozBanner();
    }
    return true;
}

void barn_main::createBG() {
    const float w = visibleSize.width;
    const float h = visibleSize.height;
    engine::Sprite* bg = engine::Sprite::create("img/barn/barn_bg_01.png");
    place(this, bg, {w / 2, h / 2}, 0);

    // Two barrels stand side by side and the third rests on them, centred between and 67 higher
    // (-153 against -220).
    const char* barrelPicture = "img/barn/barn_obj_barrel.png";
    place(this, barrel::gameWithName(barrelPicture), {w / 2 - 370, h / 2 - 220}, 9);
    place(this, barrel::gameWithName(barrelPicture), {w / 2 - 420, h / 2 - 220}, 9);
    place(this, barrel::gameWithName(barrelPicture), {w / 2 - 397, h / 2 - 153}, 9);
    place(this, ladder::gameWithName("img/barn/barn_obj_radder.png"), {w / 2 - 100, h / 2 + 20}, 8);
}

void barn_main::createStraw() {
    const float w = visibleSize.width;
    const float h = visibleSize.height;
    struct Pile {
        int picture;
        engine::Vec2 at;
    };
    // The order matters: playStrawAni moves the piles with index 0 to 2, so a pile put in front of
    // these changes which ones give the hint.
    const Pile piles[5] = {{1, {w / 2 + 330, h / 2 - 190}},
                           {2, {w / 2 + 360, h / 2 - 200}},
                           {1, {w / 2 + 360, h / 2 - 180}},
                           {2, {w / 2 + 390, h / 2 - 240}},
                           {3, {w / 2 + 330, h / 2 - 220}}};
    for (int i = 0; i < 5; ++i) {
        // The picture number serves twice, in the file name (2 gives barn_zip_02.png) and in
        // createBig below, so both always refer to the same picture.
        straw* pile = straw::gameWithName(
            barn_common::format("img/barn/barn_zip_%02d.png", piles[i].picture).c_str());
        pile->setPosition(piles[i].at);
        pile->createBig(piles[i].picture);
        addChild(pile, 7);
        straws[i] = pile;
    }
}

void barn_main::createAnimal() {
    const float w = visibleSize.width;
    const float h = visibleSize.height;

    rooster* crowing =
        place(this, rooster::gameWithName("lwf/chicken2_total/chicken2_total.lwf", 190, 175),
              {w / 2 + 470, h / 2 + 180}, 6);
    crowing->bodyClip->GotoAndPlayMovie("chicken_02", "breath");

    // Kept in a member, unlike the rooster, because playChicken animates her whenever a chick
    // comes home.
    henSprite =
        place(this, chicken::gameWithName("lwf/chicken1_total/chicken1_total.lwf", 230, 180),
              {w / 2 - 350, h / 2 + 210}, 4);
    henSprite->bodyClip->GotoAndPlayMovie("chicken_01", "breath");

    const char* chickClip = "lwf/chick_total/chick_total.lwf";
    const engine::Vec2 byTheHen[] = {{w / 2 - 250, h / 2 + 170},
                                     {w / 2 - 350, h / 2 + 160},
                                     {w / 2 - 400, h / 2 + 150},
                                     {w / 2 - 460, h / 2 + 180}};
    for (const engine::Vec2& at : byTheHen) {
        chick* bird = place(this, chick::gameWithName(chickClip, 40, 70), at, 5);
        bird->bodyClip->GotoAndPlayMovie("chick_01", "breath");
    }

    // Kept for playCowAni, which makes her chew when she is fed.
    cowSprite = place(this, cow::gameWithName("lwf/cow_total/cow_total.lwf", 150, 120),
                      {w / 2 - 230, h / 2 + 5}, 4);
    cowSprite->bodyClip->GotoAndPlayMovie("cow_01", "breath");

    struct Pig {
        int type;
        engine::Vec2 at;
    };
    const Pig pigs[] = {{1, {w / 2 + 125, h / 2 - 5}},
                        {2, {w / 2 + 204, h / 2 - 45}},
                        {2, {w / 2 + 260, h / 2 - 45}}};
    // Type, clip file and movie name belong together: type 1 takes pig1_total with movie pig_01,
    // type 2 takes pig2_total with pig_02. A new type needs its own case in both choices.
    for (const Pig& p : pigs) {
        pig* swine = p.type == 1 ? pig::gameWithName("lwf/pig1_total/pig1_total.lwf", 130, 100)
                                 : pig::gameWithName("lwf/pig2_total/pig2_total.lwf", 80, 70);
        swine->pigType = p.type;
        place(this, swine, p.at, 4);
        swine->bodyClip->GotoAndPlayMovie(p.type == 1 ? "pig_01" : "pig_02", "poo");
    }

    duck* mother = place(this, duck::gameWithName("lwf/duck1_total/duck1_total.lwf", 150, 230),
                         {w / 2 - 150, h / 2 - 200}, 9);
    mother->bodyClip->GotoAndPlayMovie("duck_01", "breath");

    const engine::Vec2 ducklings[] = {{w / 2 - 240, h / 2 - 300},
                                      {w / 2 - 160, h / 2 - 290},
                                      {w / 2 - 30, h / 2 - 305},
                                      {w / 2 - 80, h / 2 - 300}};
    for (const engine::Vec2& at : ducklings) {
        duck_baby* little =
            place(this, duck_baby::gameWithName("lwf/duck2_total/duck2_total.lwf", 50, 73), at, 11);
        little->bodyClip->GotoAndPlayMovie("duck_02", "breath");
    }

    struct Lost {
        engine::Vec2 at;
        int z;
    };
    // Three lost chicks, as many as kChicksDone asks for; change both together. The two at z 10
    // stand behind the ducklings, which are at 11.
    const Lost lost[] = {{{w / 2 - 200, h / 2 - 310}, 10},
                         {{w / 2 - 60, h / 2 - 305}, 10},
                         {{w / 2 - 110, h / 2 - 300}, 11}};
    for (const Lost& l : lost) {
        chick* bird = chick::gameWithName(chickClip, 40, 70);
        bird->isLost = 1;
        place(this, bird, l.at, l.z);
        bird->bodyClip->GotoAndPlayMovie("chick_01", "breath");
    }

    const bool xmas = barn_common::storedBool("xmas");
    // Both owl clips are driven by the same movie name, owl_01, so only the file changes with the
    // season.
    owl* nightBird = place(
        this,
        owl::gameWithName(xmas ? "lwf/owl_c_total/owl_c_total.lwf" : "lwf/owl_total/owl_total.lwf",
                          100, 130),
        {w / 2, h / 2 + 240}, 11);
    nightBird->bodyClip->GotoAndPlayMovie("owl_01", "breath");

    // Everything below is Christmas decoration; an animal added after this line would appear only
    // in that season.
    if (!xmas) return;
    const engine::Vec2 lights[] = {
        {w / 2 + 130, h - 50}, {w / 2 - 120, h - 50}, {w / 2 - 370, h - 50}};
    for (const engine::Vec2& at : lights) {
        engine::ClipNode* light =
            engine::ClipNode::create("lwf/barn_chistmas_light/barn_chistmas_light.lwf");
        place(this, light, at, kLightZ);
        light->GotoAndPlayMovie("barn_light", "spark");
        // The spark loops by restarting itself. The pointer is captured by value, since the loop
        // variable is gone long before the first spark ends.
        light->AddEventHandler("spark_done",
                               [light](engine::ClipNode::Movie*, engine::ClipNode::Button*) {
                                   light->GotoAndPlayMovie("barn_light", "spark");
                               });
    }
}

void barn_main::createWeb() {
    const float w = visibleSize.width;
    const float h = visibleSize.height;
    // Four cobwebs, matching kWebsDone and kWebPraise: every one has to be reported before the
    // mission is done.
    const engine::Vec2 webs[] = {{w / 2 + 45, h / 2 + 80},
                                 {w / 2 + 270, h / 2 + 88},
                                 {w / 2 - 300, h / 2 + 278},
                                 {w / 2 - 210, h / 2 + 122}};
    for (int i = 0; i < 4; ++i) {
        const std::string picture = barn_common::format("img/barn/barn_obj_spider_%02d.png", i + 1);
        place(this, web::gameWithName(picture.c_str(), 0, 0), webs[i], 5);
    }
}

void barn_main::createEgg() {
    const float w = visibleSize.width;
    const float h = visibleSize.height;
    struct Egg {
        engine::Vec2 at;
        int z;
    };
    const Egg eggs[] = {{{w / 2 - 160, h / 2 - 240}, 5},
                        {{w / 2 - 370, h / 2 - 230}, 6},
                        {{w / 2 - 100, h / 2 - 70}, 6},
                        {{w / 2 + 370, h / 2 - 180}, 6}};
    // The egg's number, 1 to 4, goes both into the picture name (barn_egg_01_2.png for the first)
    // and to the egg itself.
    for (int i = 0; i < 4; ++i) {
        const std::string picture = barn_common::format("img/barn/barn_egg_%02d_2.png", i + 1);
        place(this, egg::gameWithName(picture.c_str(), i + 1), eggs[i].at, eggs[i].z);
    }
}

void barn_main::onEnter() {
    engine::Layer::onEnter();
    listenToKeys();
}

void barn_main::onExit() {
    Management::sharedManagement()->hideKidoz();
    // Cleared before the children are removed, so an object that asks for the barn while it goes
    // gets null and not a half-dismantled scene.
    liveInstance = nullptr;
    unscheduleAllCallbacks();
    removeAllChildren();
    // These pointed to children just removed; setting them to null keeps the tests in playChicken,
    // playCowAni and playStrawAni meaningful.
    henSprite = nullptr;
    cowSprite = nullptr;
    farmer = nullptr;
    missionWord = nullptr;
    for (straw*& pile : straws) pile = nullptr;
    // Comes after the children are removed, because a texture still held by a sprite does not
    // count as unused.
    engine::Director::getInstance()->getTextureCache()->removeUnusedTextures();
    engine::Layer::onExit();
}

void barn_main::onKeyReleased(engine::KeyCode keyCode, engine::Event*) {
    if (keyCode != engine::KEY_BACK) return;
    engine::AudioEngine* audio = engine::AudioEngine::getInstance();
    // The old sounds stop first, so the pop played next is not cut off with them.
    audio->stopAllEffects();
    audio->stopBackgroundMusic();
    barn_common::playEffect(kPop);
    // The pending greeting, announcement and bonus drop must not come after the child has left.
    stopAllActions();
    unscheduleAllCallbacks();
    goToMapOfSeason();
}

void barn_main::callbackHome(engine::Ref*) {
    engine::AudioEngine* audio = engine::AudioEngine::getInstance();
    audio->stopAllEffects();
    // The pop comes after both stops here too, so it stays audible.
    audio->stopBackgroundMusic();
    barn_common::playEffect(kPop);
    goToMapOfSeason();
}

void barn_main::callbackInfo(engine::Ref*) {
    barn_common::playEffect(kPop);
    popup_info* help = popup_info::create();
    if (!help) return;
    // The help is a picture with its text drawn in, so it follows the picture language: Korean
    // loads barn_barn_popup_1.png.
    help->imagePath =
        barn_common::format("img/barn/barn_barn_popup_%d.png", barn_common::pictureLanguage());
    // The barn freezes half a second after its help opens, until the help closes.
    help->pauseFlag = 1;
    help->show();
}

void barn_main::Creategam() {
    gam* bonus = gam::gameWithName("img/xmas/barn_wood.png", 100, 100);
    if (!bonus) return;
    // Keeps 100 from the left, right and bottom edges and 200 from the top. On a 1280 by 720 view,
    // x falls in 100 to 1180 and y in 100 to 520.
    bonus->setPosition(barn_common::randomPlace(100, static_cast<int>(visibleSize.width - 100), 100,
                                                static_cast<int>(visibleSize.height - 200)));
    addChild(bonus, kBonusZ);
    bonus->setScale(0);
    bonus->runAction(popIn(1.1f, 0.9f, 1.0f));
}

void barn_main::CreatePumpkin() {
    pumpkin* bonus = pumpkin::gameWithName("img/pumpkin.png", 90, 80);
    if (!bonus) return;
    bonus->setPosition(barn_common::randomPlace(100, static_cast<int>(visibleSize.width - 100), 100,
                                                static_cast<int>(visibleSize.height - 200)));
    addChild(bonus, kBonusZ);
    // Scale 0 hides the pumpkin during the 30 s wait that popIn begins with.
    bonus->setScale(0);
    bonus->runAction(popIn(1.4f, 1.2f, 1.3f));
}

// ---- Missions, farmer and ending

engine::Vec2 barn_main::farmerUp() const {
    // x follows the width of the view but y is fixed, so every rise or fall covers 500 units
    // whatever the screen height.
    return {visibleSize.width / 2 + 200, 250};
}

engine::Vec2 barn_main::farmerDown() const {
    return {visibleSize.width / 2 + 200, -250};
}

// The delay is an action on the layer itself. The farmer's stopAllActions therefore never cancels
// a scheduled call, while stopAllActions on the layer drops all pending ones at once.
void barn_main::after(float seconds, void (barn_main::*call)()) {
    runAction(
        engine::Sequence::create(engine::DelayTime::create(seconds),
                                 engine::CallFunc::create([this, call] { (this->*call)(); })));
}

// A form of saychar(1) without a parameter, because after accepts only methods that take none.
void barn_main::sayBusy() {
    saychar(1);
}

void barn_main::saychar(int kind) {
    // Once the ending has begun, a late report neither speaks nor schedules another nextMission.
    if (gameEnded) return;
    barn_common::playEffect(kFarmerPop);
    const int voice = barn_common::voiceLanguage();
    switch (kind) {
        case 1:
            // Ends a rise or fall still under way, so that two moves do not pull the farmer in
            // different directions. After the greeting he stays up until sayMission lowers him.
            farmer->stopAllActions();
            farmer->runAction(engine::MoveTo::create(kFarmerRise, farmerUp()));
            barn_common::playEffect(
                barn_common::format("snd/voice/barn_hello_%d_%d.mp3", crandBelow(4) + 1, voice));
            break;
        case 2:
        case 3:
            farmer->stopAllActions();
            farmer->runAction(engine::MoveTo::create(kFarmerRise, farmerUp()));
            // The laugh_done handler set in init returns him to breathing.
            farmer->GotoAndPlayMovie(kFarmerMovie, "laugh");
            if (kind == 2)
                barn_common::playEffect(
                    barn_common::format("snd/voice/good_%d_%d.mp3", crandBelow(3) + 1, voice));
            else
                sayClean();
            // Every praise schedules its own call: two praises 1 s apart bring two nextMission
            // calls 1 s apart.
            after(kNextMissionAfter, &barn_main::nextMission);
            break;
        case 4:
            farmer->stopAllActions();
            farmer->runAction(engine::MoveTo::create(kFarmerRise, farmerUp()));
            farmer->GotoAndPlayMovie(kFarmerMovie, "laugh");
            sayend();
            // Set last, because the test at the top would otherwise refuse the ending itself. From
            // here on a second ending is refused as well.
            gameEnded = true;
            break;
        default:
            break;
    }
}

void barn_main::sayClean() {
    barn_common::playEffect(barn_common::format("snd/voice/clean_%d_%d.mp3", crandBelow(2) + 1,
                                                barn_common::voiceLanguage()));
}

void barn_main::sayend() {
    barn_common::playEffect(
        barn_common::format("snd/voice/end_%d.mp3", barn_common::voiceLanguage()));
}

void barn_main::sayMission() {
    // Opens the barn: until this line has run once, barn_common::missionStarted() is false and
    // objects refuse touches. Later announcements set it again without effect.
    missionStarted = true;
    barn_common::playEffect(kFarmerPop);

    // Added to whatever the farmer is doing: a praise's rise is not cut short.
    farmer->runAction(engine::Sequence::create(engine::MoveTo::create(kFarmerRise, farmerUp()),
                                               engine::DelayTime::create(4.0f),
                                               engine::MoveTo::create(kFarmerRise, farmerDown())));
    farmer->GotoAndPlayMovie(kFarmerMovie, "breath");
    // Guards the index into kMissionNames, which has five entries for missions 1 to 5: mission 3
    // in Korean plays mission_chic_1.mp3.
    if (missionNo >= 1 && missionNo <= 5)
        barn_common::playEffect(barn_common::format("snd/voice/mission_%s_%d.mp3",
                                                    kMissionNames[missionNo - 1],
                                                    barn_common::voiceLanguage()));

    // Hints that follow the spoken task: the straw moves 6 s into the cow mission, and the nest
    // sparkles 5 s into the egg mission.
    if (missionNo == 2) after(6.0f, &barn_main::playStrawAni);
    if (missionNo == 5) after(5.0f, &barn_main::playNestAni);

    const float w = visibleSize.width;
    const float h = visibleSize.height;
    // The written word uses the picture language and the voice above the voice language, so a
    // Chinese child reads Chinese but hears English.
    engine::Sprite* word = engine::Sprite::create(barn_common::format(
        "img/barn/barn_word_%d_%d.png", missionNo, barn_common::pictureLanguage()));
    word->setPosition(w / 2 - 50, h / 2 - 270);
    addChild(word, kWordZ);
    word->setScale(0);
    missionWord = word;
    // An earlier word still on screen finishes its own run.
    word->runAction(engine::Sequence::create(
        engine::ScaleTo::create(0.15f, 1.15f), engine::ScaleTo::create(0.15f, 1.0f),
        engine::DelayTime::create(4.0f), engine::ScaleTo::create(0.15f, 0.0f),
        engine::CallFunc::create([this, word] {
            // Only the latest word may clear the member. If word 1 finishes while word 2 is
            // already showing, missionWord points to word 2 and must stay.
            if (missionWord == word) missionWord = nullptr;
        }),
        engine::RemoveSelf::create()));
}

void barn_main::nextMission() {
    if (gameEnded) return;
    int next = 0;
    // The fixed order decides, not the mission last announced, since a child may work ahead. With
    // pigs 3, cow 0 and chicks 3 the next mission is 2; once the cow has 3, the chicks are skipped
    // and 4 follows.
    if (pigPoint < kPigsDone)
        next = 1;
    else if (cowPoint < kCowDone)
        next = 2;
    else if (chickPoint < kChicksDone)
        next = 3;
    else if (webPoint < kWebsDone)
        next = 4;
    else if (eggPoint < kEggsDone)
        next = 5;
    // 0 means that every counter has reached its mark.
    if (next == 0) {
        clearAllmission();
        return;
    }
    missionNo = next;
    sayMission();
}

void barn_main::addPigPoint() {
    pigPoint += 1;
    // Drawn on every call, also below the praise.
    const int r = crandBelow(2);
    // Scrubbing is cleaning, so either the general or the cleaning praise fits. Every report from
    // the third on praises again.
    if (pigPoint >= kPigPraise) saychar(r == 0 ? 2 : 3);
}

void barn_main::addwebPoint() {
    webPoint += 1;
    const int r = crandBelow(2);
    // Works like the pigs, but the praise starts with the fourth cobweb.
    if (webPoint >= kWebPraise) saychar(r == 0 ? 2 : 3);
}

void barn_main::setChickpoint() {
    chickPoint += 1;
    if (chickPoint >= kChickPraise) saychar(2);
    // The hen answers every chick, including the first two, which bring no praise.
    playChicken();
}

void barn_main::setEggpoint() {
    eggPoint += 1;
    if (eggPoint >= kEggPraise) saychar(2);
}

void barn_main::playCowAni() {
    // Not kept in the cow's soundId: her next tap does not cut this moo.
    barn_common::playEffect("snd/animal/cow.mp3");
    if (cowSprite) cowSprite->bodyClip->GotoAndPlayMovie("cow_01", "chew");
    cowPoint += 1;
    // The first two feedings of a visit count for the mission alone.
    if (cowPoint < kCowPraise) return;
    saychar(2);
    // Reached by each feeding from the third on. It does not depend on saychar, which may return
    // early once the game has ended.
    countBadge(10);
}

void barn_main::playChicken() {
    // The sound plays even when no hen is there to move.
    barn_common::playEffect("snd/animal/chicken.mp3");
    if (henSprite) henSprite->bodyClip->GotoAndPlayMovie("chicken_01", "googoo");
}

void barn_main::playStrawAni() {
    for (int i = 0; i < 3; ++i)
        if (straws[i]) straws[i]->playAni();
}

void barn_main::playNestAni() {
    const float w = visibleSize.width;
    const float h = visibleSize.height;
    // Two shines of different size and rhythm, lasting 2.2 s and 2.4 s, so they do not blink in
    // step. Both lists have eight durations and end faded out, so the removal does not show.
    engine::Sprite* first = engine::Sprite::create(kShine);
    first->setPosition(w / 2 + 170, h / 2 + 170);
    addChild(first, kShineZ);
    first->runAction(engine::Sequence::create(
        barn_common::blink({0.3f, 0.2f, 0.3f, 0.2f, 0.4f, 0.1f, 0.5f, 0.2f}),
        engine::RemoveSelf::create()));

    engine::Sprite* second = engine::Sprite::create(kShine);
    second->setPosition(w / 2 + 230, h / 2 + 190);
    second->setScale(1.3f);
    addChild(second, kShineZ);
    second->runAction(engine::Sequence::create(
        barn_common::blink({0.4f, 0.1f, 0.5f, 0.2f, 0.4f, 0.1f, 0.5f, 0.2f}),
        engine::RemoveSelf::create()));
}

void barn_main::clearAllmission() {
    barn_common::playEffect("snd/sfx/success.mp3");
    // Sets gameEnded, so a nextMission still pending from an earlier praise returns at once and
    // cannot start the ending again.
    saychar(4);
    after(4.0f, &barn_main::saynext);
    // Each entry gets a timer of its own, and equal times give sparkles together: three appear at
    // 0.5 s. The last starts at 2.0 s and blinks for 2.2 s, just past the farewell at 4 s.
    for (float at : kSparklesAt) after(at, &barn_main::playParticle);
}

void barn_main::playParticle() {
    // Unlike a bonus object, a sparkle may lie right at the edge, since nobody has to touch it.
    const engine::Vec2 at = barn_common::randomPlace(0, static_cast<int>(visibleSize.width), 0,
                                                     static_cast<int>(visibleSize.height));
    engine::Sprite* sparkle = engine::Sprite::create(kShine);
    sparkle->setPosition(at);
    sparkle->setScale(2.0f);
    addChild(sparkle, kShineZ);
    sparkle->runAction(engine::Sequence::create(
        barn_common::blink({0.3f, 0.2f, 0.4f, 0.5f, 0.4f, 0.4f}), engine::RemoveSelf::create()));
}

void barn_main::saynext() {
    // The farewell: it comes after the ending has begun, so it does not test gameEnded.
    barn_common::playEffect(barn_common::format("snd/voice/ending_%d_%d.mp3", crandBelow(2) + 1,
                                                barn_common::voiceLanguage()));
    farmer->stopAllActions();
    // The farmer stays for 2.5 s of the farewell and then sinks in 0.4 s, slower than his usual
    // 0.25 s. He is gone about 6.9 s after the ending began.
    farmer->runAction(engine::Sequence::create(engine::DelayTime::create(2.5f),
                                               engine::MoveTo::create(0.4f, farmerDown())));
    farmer->GotoAndPlayMovie(kFarmerMovie, "laugh");
}
