/*
 * Builds the Christmas map: winter art, a tree, an ornament waiting to be tapped, sleeping sheep,
 * the farmer and falling in of new snowflakes by a timer. It shares buttons, greeting, promotion
 * and exit question with the farm map through map_common. The first-visit flag ties two methods
 * together: createBG reads it to choose the greeting, and only afterwards does init clear it, so
 * the art has to be built before the promotion steps. Listeners are attached in onEnter, while
 * onExit stops the timers, removes the children and clears the pointers to them.
 */
#include "front/map_xmas.h"

#include <random>
#include <string>

#include "core/CalendarDate.h"
#include "core/Management.h"
#include "core/SceneChanges.h"
#include "engine/action.h"
#include "engine/audio.h"
#include "engine/clip_node.h"
#include "engine/director.h"
#include "engine/log.h"
#include "engine/menu.h"
#include "engine/platform.h"
#include "engine/sprite.h"
#include "front/badge_awards.h"
#include "front/map_common.h"
#include "front/snow.h"
#include "front/xmas_obj.h"
#include "front/xmas_tree.h"

namespace {

// Separate from the farm map's pointer of the same name, since each sits in its own unnamed
// namespace. It is set in init and cleared in onExit, and owns nothing.
map_xmas* liveInstance = nullptr;

// The waiting ornament stands in front of the tree and the mole but behind the game buttons at z
// 10. The front art at 11 covers those buttons, while the corner buttons at 12 and the farmer at
// 20 lie above it.
constexpr int kBackZ = 0;
constexpr int kSheepZ = 1;
constexpr int kTreeZ = 2;
constexpr int kMoleZ = 3;
constexpr int kWaitingOrnamentZ = 5;
constexpr int kFrontZ = 11;
// In front of the buttons and the farmer; only the promotion corner and popups lie above.
constexpr int kSnowZ = 100;

constexpr float kWaitingOrnamentScale = 1.2f;

constexpr const char* kSnowKey = "createSnow";
constexpr float kSnowInterval = 1.0f;
constexpr float kSnowStartY = 900.0f;
constexpr float kSnowSway = 50.0f;
constexpr float kSnowSwaySeconds = 1.5f;

const char* exitQuestion(int language) {
    // Only Korean has its own text here; Chinese players get the English question.
    return language == 1 ? "정말 종료 하시겠습니까?" : "Are you sure want to exit?";
}

}  // namespace

engine::Scene* map_xmas::createScene() {
    engine::Scene* scene = engine::Scene::create();
    if (map_xmas* layer = map_xmas::create()) scene->addChild(layer);
    return scene;
}

// The caller receives a layer it does not own, or null when init fails; in that case the
// half-built layer is deleted here, before autorelease could claim it.
map_xmas* map_xmas::create() {
    auto* layer = new map_xmas();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

map_xmas* map_xmas::sharedmap_xmas() {
    return liveInstance;
}

map_xmas::~map_xmas() {
    engine::log("map_xmas::~map_xmas()");
}

bool map_xmas::init() {
    if (!engine::Layer::init()) return false;

    liveInstance = this;
    visibleSize = engine::Director::getInstance()->getVisibleSize();

    // A track still playing from the last scene goes on.
    engine::AudioEngine* audio = engine::AudioEngine::getInstance();
    // Unlike the farm map there is no October case, and the volume is touched only when the track
    // is started here.
    if (!audio->isBackgroundMusicPlaying()) {
        audio->setBackgroundMusicVolume(0.6f);
        audio->playBackgroundMusic("snd/bgm/xmas.mp3", true);
    }

    // Has to come before the promotion steps further down: they clear isFirstMapVisit, and a
    // greeting chosen after that would never be the hello.
    createBG();
    createChar();

    const map_common::CornerButtons corner = map_common::addCornerButtons(
        this, visibleSize, [this](engine::Ref* sender) { callbackInfo(sender); },
        [this](engine::Ref* sender) { callbackBadge(sender); },
        [this](engine::Ref* sender) { callbackHome(sender); });
    badgeItem = corner.badgeItem;
    newBadgeMark = corner.newBadgeMark;

    // Whatever the date.
    checkAllbadge();

    const CalendarDate today;
    map_common::logDate(today);
    // On the fixed days the first-visit flag stays set too, so every visit there says hello.
    if (map_common::isNoPromotionDay(today)) return true;
    Management* m = Management::sharedManagement();
    // The flag lives in Management and is shared with the farm map, so whichever map opens first
    // in a launch uses it up. From the next visit on the rotation runs: a new count of 6 gives 6 %
    // 3 = 0, the icon.
    if (m->isFirstMapVisit) {
        // The first map of this launch shows the ad panel and takes no part in the rotation.
        m->initKidoz();
        engine::log("0- --- - - - - - - - - - - - - - -");
        m->isFirstMapVisit = false;
        return true;
    }
    map_common::rotatePromotion(this);
    return true;
}

void map_xmas::createBG() {
    const float w = visibleSize.width;
    const float h = visibleSize.height;

    map_common::addPicture(this, "img/xmas/barn_map_bg01.png", {w / 2, h / 2}, kBackZ);
    // Centred like the background but drawn in front of tree, sheep and game buttons, so these
    // show only where the picture is transparent.
    map_common::addPicture(this, "img/xmas/barn_map_bg00.png", {w / 2, h / 2}, kFrontZ);

    tree = xmas_tree::xmas_treeeWithName("img/xmas/barn_map_tree.png", 245, 420);
    // Without a tree the rest of the map is still built and the member stays null.
    if (tree) {
        tree->setPosition(w / 2 - 360, h / 2 + 30);
        addChild(tree, kTreeZ);
        tree->readData();
    }

    // A won ornament waits until it is tapped; leaving first shows it again next time.
    const int pending = Management::sharedManagement()->pendingOrnament;
    if (pending > 0) {
        const std::string picture = waitingOrnamentPicture(pending);
        // A number without a picture is logged and passed over, so a wrong stored value costs the
        // ornament and not the map.
        if (picture.empty()) {
            engine::log("map_xmas::createBG waiting ornament %d, no such ornament: not shown",
                        pending);
        } else if (xmas_obj* ornament = xmas_obj::xmas_objeWithName(picture.c_str(), 60, 50)) {
            ornament->setPosition(w / 2 - 315, h / 2 - 70);
            ornament->setScale(kWaitingOrnamentScale);
            // The picture alone does not say which ornament it is, so the number goes with the
            // object.
            ornament->ornamentNo = pending;
            addChild(ornament, kWaitingOrnamentZ);
        }
    }

    moleNode =
        map_common::addClip(this, "lwf/xmas/dudu/dudu.lwf", {w / 2 - 380, h / 2 - 70}, kMoleZ);
    const char* sleeping = "lwf/xmas/map_sheep_sleep01/map_sheep_sleep01.lwf";
    nappingSheep1 = map_common::addClip(this, sleeping, {w / 2 + 250, h / 2 - 50}, kSheepZ);
    nappingSheep1->setScale(0.7f);
    nappingSheep2 = map_common::addClip(this, sleeping, {w / 2 + 560, h / 2 - 30}, kSheepZ);
    // The negative x scale mirrors the sheep, so it faces the other way from nappingSheep1, which
    // plays the same clip.
    nappingSheep2->setScale(-0.8f, 0.8f);
    nappingSheep3 = map_common::addClip(this, "lwf/xmas/map_sheep_sleep02/map_sheep_sleep02.lwf",
                                        {w / 2 + 350, h / 2 - 70}, kSheepZ);
    nappingSheep3->setScale(0.9f, 0.9f);

    // A local variable is enough: the map holds the clip as a child, loopLabel keeps it moving,
    // and no other method needs it.
    engine::ClipNode* lamb = map_common::addClip(this, "lwf/lamb_total/lamb_total.lwf",
                                                 {w / 2 + 330, h / 2 + 50}, kSheepZ);
    lamb->setScale(0.7f);
    lamb->setFlipX(true);
    map_common::loopLabel(lamb, "lamb_total", "good_breath");

    // The greeting, chosen now; its voice comes a second later. The first visit leaves its flag
    // to the promotion steps of init.
    if (Management::sharedManagement()->isFirstMapVisit) {
        map_common::greetAfterOneSecond(this, [this] { sayHello(); });
    } else {
        // Chosen at once but spoken later, so a badge flag that changes within that second no
        // longer alters the greeting.
        map_common::greetLaterVisit(
            this, [this] { saynewBadge(); }, [this] { sayMission(); }, [this] { sayJoke(); });
    }

    map_common::addGameButton(this, {w / 2, h / 2 + 120}, "barn",
                              [this](engine::Ref* sender) { callbackBarn(sender); });
    carrotMenu = map_common::addGameButton(this, {w / 2 - 360, h / 2 + 50}, "carrot field",
                                           [this](engine::Ref* sender) { callbackCarrot(sender); });
    sheepMenu = map_common::addGameButton(this, {w / 2 + 400, h / 2 - 70}, "sheep yard",
                                          [this](engine::Ref* sender) { callbackSheep(sender); });

    // One call of createSnow each second until leaveMap stops the timers on exit. The lambda holds
    // a bare pointer to the map, so the timer must not outlast it.
    schedule([this](float dt) { createSnow(dt); }, kSnowInterval, kSnowKey);
}

// The ordinary farmer in every case, with no look at the October flag. The offset of 500 is
// repeated in onTouchesBegan for the tap box, so moving him means changing both.
void map_xmas::createChar() {
    farmer = map_common::addFarmer(this, {visibleSize.width / 2 - 500, 200});
}

void map_xmas::createSnow(float) {
    // A fresh generator per flake, seeded from the device.
    std::mt19937 generator(engine::platform::deviceSeed());
    // Both ends are included: on a width of 1280 a flake can start at any whole x from 0 to 1280.
    // A fraction in the width is cut off by the cast.
    std::uniform_int_distribution<int> across(0, static_cast<int>(visibleSize.width));
    const int x = across(generator);

    // Multiples of 3 give the big flake, about one in three: a draw of 6 is big, 7 and 8 are
    // small. The choice also decides the scale further down, so clip and scale stay matched.
    const bool big = engine::platform::crand() % 3 == 0;
    snow* flake = big ? snow::gameWithName("lwf/xmas/index_snow02/index_snow02.lwf", 100, 100)
                      : snow::gameWithName("lwf/xmas/index_snow01/index_snow01.lwf", 70, 70);
    // A flake that could not be made is simply left out, and the timer tries again a second later.
    if (!flake) return;
    flake->setPosition(static_cast<float>(x), kSnowStartY);
    addChild(flake, kSnowZ);
    flake->setScale(big ? 0.8f : 0.5f);
    // The two moves are relative and cancel out, so the flake sways without drifting. One that
    // starts at x 600 is at 550 after 1.5 s and back at 600 after 3 s. Both moves have a y of 0,
    // so they leave its height alone.
    flake->runAction(engine::RepeatForever::create(
        engine::Sequence::create(engine::MoveBy::create(kSnowSwaySeconds, {-kSnowSway, 0}),
                                 engine::MoveBy::create(kSnowSwaySeconds, {kSnowSway, 0}))));
}

void map_xmas::onEnter() {
    engine::Layer::onEnter();
    map_common::listenTouchesAndKeys(this);
}

// The tree, the sheep and the farmer go with the other children in leaveMap, so their pointers are
// cleared straight after. Snowflakes and the waiting ornament have no member here and need no
// clearing.
void map_xmas::onExit() {
    liveInstance = nullptr;
    map_common::leaveMap(this);
    moleNode = nappingSheep1 = nappingSheep2 = nappingSheep3 = nullptr;
    badgeItem = nullptr;
    newBadgeMark = nullptr;
    farmer = nullptr;
    carrotMenu = sheepMenu = nullptr;
    tree = nullptr;
    engine::Layer::onExit();
}

// With a width of 1280 the box lies between 140 and 340 and below 180. Only the first touch is
// tested. The laugh returns to breathing through the handlers that addFarmer set.
void map_xmas::onTouchesBegan(const std::vector<engine::Touch*>& touches, engine::Event*) {
    if (touches.empty() || !farmer) return;
    if (!map_common::inFarmerBox(touches.front()->getLocation(), visibleSize.width / 2 - 500))
        return;
    farmer->GotoAndPlayMovie("farmer_pop", "laugh");
    sayJoke();
}

// Nothing to do on a drag or a lift, since the tap is answered on the press.
void map_xmas::onTouchesMoved(const std::vector<engine::Touch*>&, engine::Event*) {}

void map_xmas::onTouchesEnded(const std::vector<engine::Touch*>&, engine::Event*) {}

// Other keys are ignored. The answer to the question comes back through the two popup methods that
// follow.
void map_xmas::onKeyReleased(engine::KeyCode keyCode, engine::Event*) {
    if (keyCode != engine::KEY_BACK) return;
    map_common::askToExit(this, exitQuestion(map_common::pictureLanguage()));
}

void map_xmas::popup_message_onClickOk(popup_message* popup, int index) {
    map_common::answerExit(popup, index, true);
}

void map_xmas::popup_message_onClickCancel(popup_message* popup, int index) {
    map_common::answerExit(popup, index, false);
}

void map_xmas::callbackBarn(engine::Ref*) {
    map_common::takeBarnButton();
}

// The scene is the Christmas one, but the flag is the same as on the farm map, so a carrot game
// taken from either map counts for the greeting on both.
void map_xmas::callbackCarrot(engine::Ref*) {
    map_common::takeGameButton(&Management::isCarrotPlayed, goToCarrotXmas, false);
}

void map_xmas::callbackSheep(engine::Ref*) {
    // The yard plays the intro music; the Christmas track stops here.
    map_common::takeGameButton(&Management::isSheepPlayed, goToSheepYard, true);
}

void map_xmas::callbackInfo(engine::Ref*) {
    map_common::openHelp();
}

void map_xmas::callbackBadge(engine::Ref*) {
    map_common::openBadges(badgeItem, newBadgeMark);
}

void map_xmas::callbackHome(engine::Ref*) {
    map_common::goHome();
}

void map_xmas::sayHello() {
    map_common::sayHello();
}

void map_xmas::saynewBadge() {
    map_common::saynewBadge();
}

void map_xmas::sayMission() {
    map_common::sayMission();
}

// Used by the farmer's tap and the joke greeting alike; the October voices of the farm map have no
// part here.
void map_xmas::sayJoke() {
    map_common::sayJoke();
}

// The colons in the body are needed: a plain call would find this method first and never end.
void map_xmas::checkAllbadge() {
    ::checkAllbadge();
}

void map_xmas::setChar(int state) {
    map_common::setFarmerState(farmer, state);
}

void map_xmas::openCroosPopup() {
    map_common::openMakersApps();
}
