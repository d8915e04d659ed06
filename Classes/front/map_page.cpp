/*
 * Builds the farm map as one layer and hands its shared work to the map_common functions. The init
 * method starts the music, lays out art, greeting, game buttons, farmer and corner buttons in that
 * order, then runs the badge check and the promotion. Input comes in once onEnter has attached the
 * listeners: a tap on the farmer plays a reaction and a joke, and the buttons call short methods
 * that pass on this map's own members and scene functions. The October flag picks music, art,
 * farmer and voices, and is read afresh in several methods, so it must stay the same while a map
 * is up. The onExit method clears the node pointers.
 */
#include "front/map_page.h"

#include <string>

#include "core/CalendarDate.h"
#include "core/Management.h"
#include "core/SceneChanges.h"
#include "engine/audio.h"
#include "engine/clip_node.h"
#include "engine/director.h"
#include "engine/log.h"
#include "engine/menu.h"
#include "engine/platform.h"
#include "engine/sprite.h"
#include "front/badge_awards.h"
#include "front/map_common.h"

namespace {

// A borrowed pointer: init sets it before the art is built and onExit clears it first of all. It
// does not keep the layer alive.
map_page* liveInstance = nullptr;

// The game buttons stand at z 10, between the middle and the front art, so the fence or the grass
// at 11 is drawn over them. The corner buttons at 12 and the farmer at 20 stay in front of both.
constexpr int kArtBackZ = 0;
constexpr int kArtZ = 1;
constexpr int kArtMiddleZ = 2;
constexpr int kArtFrontZ = 11;
constexpr int kFarmerZ = 20;
constexpr float kFarmerScale = 0.8f;

// Language 0 and any unknown number share the default branch, so the popup has a text whatever is
// stored.
const char* exitQuestion(int language) {
    switch (language) {
        case 1:
            return "정말 종료 하시겠습니까?";
        case 2:
            return "要结束游戏程序吗?";
        default:
            return "Are you sure want to exit?";
    }
}

}  // namespace

// If the layer cannot be made the caller still gets a scene, only an empty one, so a null check on
// the result does not tell whether the map is there.
engine::Scene* map_page::createScene() {
    engine::Scene* scene = engine::Scene::create();
    if (map_page* layer = map_page::create()) scene->addChild(layer);
    return scene;
}

// Construction has two steps because init can fail and a constructor has no return value to say
// so. A failed layer has not been handed to autorelease yet, so it is deleted directly; doing both
// would release it twice.
map_page* map_page::create() {
    auto* layer = new map_page();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

map_page* map_page::sharedmap_page() {
    return liveInstance;
}

map_page::~map_page() {
    engine::log("map_page::~map_page()");
}

// The order matters: visibleSize has to be read before createBG and createChar, which compute
// their positions from it. A false result, possible only when the base layer fails, leaves
// liveInstance untouched.
bool map_page::init() {
    if (!engine::Layer::init()) return false;

    liveInstance = this;
    visibleSize = engine::Director::getInstance()->getVisibleSize();

    // In October the Halloween track starts again from the beginning on every entry; otherwise a
    // track still playing from the last scene goes on.
    engine::AudioEngine* audio = engine::AudioEngine::getInstance();
    if (map_common::isHalloween()) {
        audio->setBackgroundMusicVolume(0.6f);
        audio->playBackgroundMusic("snd/bgm/halloween.mp3", true);
    } else if (!audio->isBackgroundMusicPlaying()) {
        // The volume is set only together with a new track, so music carried over from another
        // scene keeps the level it had there.
        audio->setBackgroundMusicVolume(0.3f);
        audio->playBackgroundMusic("snd/bgm/bgm_intro.mp3", true);
    }

    createBG();
    createChar();

    const map_common::CornerButtons corner = map_common::addCornerButtons(
        this, visibleSize, [this](engine::Ref* sender) { callbackInfo(sender); },
        [this](engine::Ref* sender) { callbackBadge(sender); },
        [this](engine::Ref* sender) { callbackHome(sender); });
    // Kept because callbackBadge hands both to openBadges, which stops the pulse and hides the
    // mark.
    badgeItem = corner.badgeItem;
    newBadgeMark = corner.newBadgeMark;

    // Whatever the date.
    checkAllbadge();

    const CalendarDate today;
    map_common::logDate(today);
    // The first visit of a launch takes its turn in the rotation here too, besides the panel
    // createBG has already asked for. If the new count is 4, for example, 4 % 3 is 1 and the
    // banner is added.
    if (!map_common::isNoPromotionDay(today)) map_common::rotatePromotion(this);
    return true;
}

// Nearly every place is an offset from the middle of the visible area, so the picture keeps
// together on other screen sizes. On 1280 by 720 the duck's clip is placed at (640 + 210, 360 -
// 210), which is (850, 150). A picture is placed by its centre but a clip by its top-left corner,
// so the two kinds of offset cannot be compared directly.
void map_page::createBG() {
    const float w = visibleSize.width;
    const float h = visibleSize.height;
    const bool halloween = map_common::isHalloween();

    if (halloween) {
        map_common::addPicture(this, "img/halloween/barn_map-bg.png", {w / 2, h / 2}, kArtBackZ);
        map_common::addPicture(this, "img/halloween/barn_pumpkin.png", {w / 2 - 470, h / 2 - 150},
                               kArtMiddleZ);
        map_common::addPicture(this, "img/halloween/barn_fence.png", {w / 2 + 360, h / 2 - 100},
                               kArtFrontZ);
        map_common::addClip(this, "lwf/halloween/skeleton_tree/skeleton_tree.lwf",
                            {w / 2 - 550, h / 2 + 270}, kArtZ);
        map_common::addClip(this, "lwf/halloween/pumpkin_light/pumpkin_light.lwf",
                            {w / 2 - 460, h / 2 - 30}, kArtZ);
        moleNode = map_common::addClip(this, "lwf/halloween/dudu_ghost/dudu_ghost.lwf",
                                       {w / 2 - 340, h / 2 + 40}, kArtZ);
    } else {
        map_common::addPicture(this, "img/map/barn_map_bg.png", {w / 2, h / 2}, kArtBackZ);
        map_common::addPicture(this, "img/map/barn_map_vege.png", {w / 2 - 440, h / 2 - 150},
                               kArtMiddleZ);
        // The height is a fixed 30 from the bottom, not an offset from the middle, so the grass
        // stays at the lower edge on any screen height.
        map_common::addPicture(this, "img/map/barn_map_bg_grass.png", {w / 2, 30}, kArtFrontZ);
        moleNode =
            map_common::addClip(this, "lwf/dudu3/dudu3.lwf", {w / 2 - 290, h / 2 + 110}, kArtZ);
    }
    pondDuckNode =
        map_common::addClip(this, "lwf/pond_duck/pond_duck.lwf", {w / 2 + 210, h / 2 - 210}, kArtZ);
    chimneyNode =
        map_common::addClip(this, "lwf/chimney/chimney.lwf", {w / 2 - 40, h / 2 + 300}, kArtZ);
    smokeNode = map_common::addClip(this, "lwf/smoke/smoke.lwf", {w / 2 - 40, h / 2 + 410}, kArtZ);

    if (halloween) {
        const char* ghost = "lwf/halloween/lamb_ghost/lamb_ghost.lwf";
        lamb1 = map_common::addClip(this, ghost, {w / 2 + 240, h / 2 - 20}, kArtZ);
        lamb1->setScale(1.0f);
        lamb2 = map_common::addClip(this, ghost, {w / 2 + 370, h / 2 + 10}, kArtZ);
        lamb2->setScale(0.9f);
        lamb3 = map_common::addClip(this, ghost, {w / 2 + 480, h / 2 - 60}, kArtZ);
        lamb3->setScale(-1.0f, 1.0f);
        lamb3->setFlipX(true);
    } else {
        const char* lamb = "lwf/lamb_total/lamb_total.lwf";
        lamb1 = map_common::addClip(this, lamb, {w / 2 + 210, h / 2 - 20}, kArtZ);
        lamb1->setScale(0.5f);
        lamb2 = map_common::addClip(this, lamb, {w / 2 + 330, h / 2 + 10}, kArtZ);
        lamb2->setScale(0.4f);
        lamb3 = map_common::addClip(this, lamb, {w / 2 + 380, h / 2 - 60}, kArtZ);
        lamb3->setScale(0.4f);
        lamb3->setFlipX(true);
    }
    // One set of calls serves lambs and ghosts alike, so a clip put in place of either must have a
    // movie "lamb_total" with the labels "good_breath" and "good_walk".
    map_common::loopLabel(lamb1, "lamb_total", "good_breath");
    map_common::loopLabel(lamb2, "lamb_total", "good_breath");
    map_common::loopLabel(lamb3, "lamb_total", "good_walk");

    // The greeting, chosen now; its voice comes a second later.
    Management* m = Management::sharedManagement();
    if (m->isFirstMapVisit) {
        // The flag goes down now, not when the voice is heard. Leaving within the second cancels
        // the hello, and the next visit still gets a later greeting.
        m->isFirstMapVisit = false;
        map_common::greetAfterOneSecond(this, [this] { sayHello(); });
        // The ad panel of the first visit, whatever the date.
        m->initKidoz();
    } else {
        // The voices go through this class's methods, not straight to map_common, so that a joke
        // drawn in October comes out in the zombie voices of sayJoke.
        map_common::greetLaterVisit(
            this, [this] { saynewBadge(); }, [this] { sayMission(); }, [this] { sayJoke(); });
    }

    map_common::addGameButton(this, {w / 2, h / 2 + 120}, "barn",
                              [this](engine::Ref* sender) { callbackBarn(sender); });
    carrotMenu = map_common::addGameButton(this, {w / 2 - 330, h / 2 - 120}, "carrot field",
                                           [this](engine::Ref* sender) { callbackCarrot(sender); });
    sheepMenu = map_common::addGameButton(this, {w / 2 + 360, h / 2 - 100}, "sheep yard",
                                          [this](engine::Ref* sender) { callbackSheep(sender); });
}

// The ordinary farmer comes complete from addFarmer. The zombie is another clip with other labels,
// so its scale, idle movie and handlers are set up here by hand.
void map_page::createChar() {
    const float w = visibleSize.width;
    if (!map_common::isHalloween()) {
        farmer = map_common::addFarmer(this, {w / 2 - 400, 200});
        return;
    }
    farmer = map_common::addClip(this, "lwf/halloween/farmer_zombie/farmer_zombie.lwf",
                                 {w / 2 - 400, 300}, kFarmerZ);
    farmer->setScale(kFarmerScale);
    farmer->GotoAndPlayMovie("f_zombie", "breathaaa");
    // The handler captures the clip itself instead of reading the farmer member, which onExit sets
    // to null.
    engine::ClipNode* zombie = farmer;
    auto backToIdle = [zombie](engine::ClipNode::Movie*, engine::ClipNode::Button*) {
        zombie->GotoAndPlayMovie("f_zombie", "breathaaa");
    };
    // Restarting on its own end makes the idle movie loop. The other two bring him back after a
    // tap: "arrrgg" ends, "arrrgg_done" starts "breathaaa", and that repeats until the next tap.
    farmer->AddEventHandler("breathaaa_done", backToIdle);
    farmer->AddEventHandler("arrrgg_done", backToIdle);
    farmer->AddEventHandler("erhhh_done", backToIdle);
}

void map_page::onEnter() {
    engine::Layer::onEnter();
    map_common::listenTouchesAndKeys(this);
}

// The node members only borrow children of the map. Since leaveMap removes every child, the
// pointers must not be used afterwards and are set to null. The art is built in init alone, so a
// layer that has left is not filled again by onEnter; coming back takes a new createScene.
void map_page::onExit() {
    liveInstance = nullptr;
    map_common::leaveMap(this);
    moleNode = pondDuckNode = chimneyNode = smokeNode = nullptr;
    lamb1 = lamb2 = lamb3 = nullptr;
    badgeItem = nullptr;
    newBadgeMark = nullptr;
    farmer = nullptr;
    carrotMenu = sheepMenu = nullptr;
    engine::Layer::onExit();
}

// Only the first touch of the list counts, and a null farmer ends the method before any clip is
// used. On a width of 1280 the ordinary box runs from 240 to 440, edges excluded: a tap at (300,
// 100) hits, one at (240, 100) misses.
void map_page::onTouchesBegan(const std::vector<engine::Touch*>& touches, engine::Event*) {
    if (touches.empty() || !farmer) return;
    const engine::Vec2 at = touches.front()->getLocation();
    const float w = visibleSize.width;
    if (!map_common::isHalloween()) {
        if (!map_common::inFarmerBox(at, w / 2 - 400)) return;
        farmer->GotoAndPlayMovie("farmer_pop", "laugh");
        sayJoke();
        return;
    }
    // The zombie's box begins 50 further right than the point where his clip is placed, so the two
    // numbers differ on purpose of position and are changed separately.
    if (!map_common::inFarmerBox(at, w / 2 - 350)) return;
    // An even draw plays "arrrgg", an odd one "erhhh". The voice in sayJoke makes a draw of its
    // own, so movement and voice are not paired.
    if (engine::platform::crand() % 2 == 0)
        farmer->GotoAndPlayMovie("f_zombie", "arrrgg");
    else
        farmer->GotoAndPlayMovie("f_zombie", "erhhh");
    sayJoke();
}

// Empty because the farmer reacts to the press itself; dragging and lifting add nothing.
void map_page::onTouchesMoved(const std::vector<engine::Touch*>&, engine::Event*) {}

void map_page::onTouchesEnded(const std::vector<engine::Touch*>&, engine::Event*) {}

void map_page::onKeyReleased(engine::KeyCode keyCode, engine::Event*) {
    if (keyCode != engine::KEY_BACK) return;
    map_common::askToExit(this, exitQuestion(map_common::pictureLanguage()));
}

void map_page::popup_message_onClickOk(popup_message* popup, int index) {
    map_common::answerExit(popup, index, true);
}

void map_page::popup_message_onClickCancel(popup_message* popup, int index) {
    map_common::answerExit(popup, index, false);
}

void map_page::callbackBarn(engine::Ref*) {
    map_common::takeBarnButton();
}

// The pointer to member tells the shared function which flag of Management to set, and false lets
// the music play on through the change of scene.
void map_page::callbackCarrot(engine::Ref*) {
    map_common::takeGameButton(&Management::isCarrotPlayed, goToCarrot, false);
}

void map_page::callbackSheep(engine::Ref*) {
    map_common::takeGameButton(&Management::isSheepPlayed, goToSheepYard, false);
}

void map_page::callbackInfo(engine::Ref*) {
    map_common::openHelp();
}

void map_page::callbackBadge(engine::Ref*) {
    map_common::openBadges(badgeItem, newBadgeMark);
}

void map_page::callbackHome(engine::Ref*) {
    map_common::goHome();
}

void map_page::sayHello() {
    map_common::sayHello();
}

void map_page::saynewBadge() {
    map_common::saynewBadge();
}

void map_page::sayMission() {
    map_common::sayMission();
}

// Both the farmer's tap and the joke greeting end here. The October branch stops all effects
// itself, as the ordinary joke does inside map_common, so quick taps do not pile voices on each
// other. The remainder plus one gives 1 to 3: a draw of 8 leaves 2 and plays "zombi3.mp3".
void map_page::sayJoke() {
    if (!map_common::isHalloween()) {
        map_common::sayJoke();
        return;
    }
    engine::AudioEngine::getInstance()->stopAllEffects();
    const int n = engine::platform::crand() % 3 + 1;
    map_common::playEffect("snd/voice/zombi" + std::to_string(n) + ".mp3");
}

// The leading colons in the body pick the free function; without them the method would call itself
// without end.
void map_page::checkAllbadge() {
    ::checkAllbadge();
}

void map_page::setChar(int state) {
    map_common::setFarmerState(farmer, state);
}

void map_page::openCroosPopup() {
    map_common::openMakersApps();
}
