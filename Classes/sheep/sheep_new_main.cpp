/*
 * Runs the sheep yard: createBG puts up to four sheep in place from their stored stages, and the
 * buttons lead to the jump game, the straw, shearing and washing. selectSheep records the chosen
 * sheep in selectedNo and turns on the button that suits its stage; that button opens a care layer
 * for this sheep through openCareLayer. While such a layer is open, busy makes the yard's buttons
 * and selection do nothing, though the back key still works. setFood, CutSheep and ClearSheep pass
 * an action on to a sheep by its number, and onExit clears the pointers once the children are
 * gone.
 */
#include "sheep/sheep_new_main.h"

#include <cstdio>
#include <random>
#include <string>

#include "barn/gam.h"
#include "barn/pumpkin.h"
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
#include "engine/settings_store.h"
#include "engine/sprite.h"
#include "engine/texture_cache.h"
#include "sheep/sheep_clean.h"
#include "sheep/sheep_cut.h"
#include "sheep/sheeps.h"
#include "sheep/straw_sheep.h"

namespace {

// Valid from init until onExit; it owns nothing.
sheep_new_main* liveInstance = nullptr;

constexpr const char* kTapSound = "snd/sfx/pop_small.wav";
constexpr const char* kMusic = "snd/bgm/bgm_intro.mp3";
constexpr float kMusicVolume = 0.3f;
constexpr const char* kShine = "img/barn/barn_shine.png";

// The straw uses levels 15 to 17, set in createBG, so it lies over the sheep and corner buttons
// but under the care buttons, and the shine at 30 lies over the straw. An opened care layer covers
// them all.
constexpr int kSheepZ = 5;
constexpr int kCornerButtonZ = 12;
constexpr int kCareButtonZ = 25;
constexpr int kShineZ = 30;
constexpr int kCareLayerZ = 100;
constexpr int kBonusZ = 100;
constexpr float kSheepScale = 0.4f;
// The sheep's starting touch box; each then takes the box of its stage.
constexpr int kSheepBox = 400;
// The bonus object is made 5 s after set-up and then waits another 30 s at scale 0, so it first
// shows after about 35 s.
constexpr float kBonusFirstDelay = 5.0f;
constexpr float kBonusWait = 30.0f;
constexpr float kCareLayerDropSeconds = 0.8f;
// Every third entry into the barn or the yard (one count) shows the host's ad banner.
constexpr int kBannerEvery = 3;
constexpr int kSheepGamesEvent = 3;

bool storedFlag(const char* key) {
    return engine::SettingsStore::getInstance()->getBoolForKey(key);
}

void playEffect(const char* path) {
    engine::AudioEngine::getInstance()->playEffect(path, false, 1.0f, 0.0f, 1.0f);
}

// A uniform integer from lo to hi, both included, as the truncated float bounds give them.
int uniform(std::mt19937& generator, float lo, float hi) {
    return engine::platform::uniformBetween(generator, static_cast<int>(lo), static_cast<int>(hi));
}

// 1 to 22 December 2016: no count and no banner.
bool isNoPromotionDay(const CalendarDate& date) {
    return date.year() == 2016 && date.month() == 12 && date.mday() <= 22;
}

// Wraps one picture button in a menu of its own, so that each can have its own position and level.
// A null disabled picture is allowed for buttons that are not switched off. The item is handed out
// through the last parameter because setEnabled is called on the item, not on the returned menu.
engine::Menu* addButton(engine::Node* parent, const char* picture, const char* disabled,
                        const char* name, const engine::Vec2& at, int z,
                        engine::MenuItem::Callback callback,
                        engine::MenuItemImage** item = nullptr) {
    engine::MenuItemImage* button =
        disabled ? engine::MenuItemImage::create(picture, picture, disabled, std::move(callback))
                 : engine::MenuItemImage::create(picture, picture, std::move(callback));
    button->setName(name);
    engine::Menu* menu = engine::Menu::create(button);
    menu->setPosition(at);
    parent->addChild(menu, z);
    if (item) *item = button;
    return menu;
}

// The pop-in of a seasonal bonus object: it waits unseen at scale 0, then overshoots and settles.
void popInLater(engine::Node* bonus, float overshoot, float under, float settled) {
    bonus->setScale(0);
    bonus->runAction(engine::Sequence::create(
        engine::DelayTime::create(kBonusWait), engine::ScaleTo::create(0.35f, overshoot),
        engine::ScaleTo::create(0.15f, under), engine::ScaleTo::create(0.15f, settled)));
}

}  // namespace

engine::Scene* sheep_new_main::createScene() {
    engine::Scene* scene = engine::Scene::create();
    if (sheep_new_main* layer = sheep_new_main::create()) scene->addChild(layer);
    return scene;
}

sheep_new_main* sheep_new_main::create() {
    auto* layer = new sheep_new_main();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    // init failed before autorelease, so nothing else owns the layer and it is freed here.
    delete layer;
    return nullptr;
}

sheep_new_main* sheep_new_main::sharedsheep_new_main() {
    return liveInstance;
}

sheep_new_main::~sheep_new_main() {
    engine::log("sheep_new_main::~sheep_new_main()");
}

// The size must be known before createBG and the buttons, which are placed by it. liveInstance is
// set only after the base init has succeeded, so a failed set-up leaves no pointer to a deleted
// layer.
bool sheep_new_main::init() {
    if (!engine::Layer::init()) return false;

    visibleSize = engine::Director::getInstance()->getVisibleSize();
    liveInstance = this;
    const float w = visibleSize.width;
    const float h = visibleSize.height;

    // In October the Halloween track gives way to the yard's; otherwise whatever plays goes on.
    engine::AudioEngine* audio = engine::AudioEngine::getInstance();
    if (storedFlag("halloween")) {
        audio->stopBackgroundMusic();
        audio->setBackgroundMusicVolume(kMusicVolume);
        audio->playBackgroundMusic(kMusic, true);
    } else if (!audio->isBackgroundMusicPlaying()) {
        // The volume is set only together with a track started here; a track that was already
        // playing keeps its own.
        audio->setBackgroundMusicVolume(kMusicVolume);
        audio->playBackgroundMusic(kMusic, true);
    }

    createBG();

    addButton(this, "img/btn/bt_back.png", nullptr, "back to map", {50, h - 50}, kCornerButtonZ,
              [this](engine::Ref* sender) { callbackHome(sender); });
    addButton(this, "img/btn/bt_help.png", nullptr, "help", {w - 50, h - 50}, kCornerButtonZ,
              [this](engine::Ref* sender) { callbackInfo(sender); });

    Management* management = Management::sharedManagement();
    management->sendAnalysisEvent(kSheepGamesEvent);

    addButton(this, "img/sheep_new/barn_sheep_bt_01.png", nullptr, "jump game", {w / 2 - 250, 100},
              kCareButtonZ, [this](engine::Ref* sender) { callbackJumpGame(sender); });
    addButton(this, "img/sheep_new/barn_sheep_bt_02.png", nullptr, "straw", {w / 2 - 85, 100},
              kCareButtonZ, [this](engine::Ref* sender) { callbackStraw(sender); });
    addButton(
        this, "img/sheep_new/barn_sheep_bt_03.png", "img/sheep_new/barn_sheep_bt_03_2.png", "shear",
        {w / 2 + 85, 100}, kCareButtonZ, [this](engine::Ref* sender) { callbackCut(sender); },
        &shearButton);
    // addButton has filled in the item by now. Shearing and washing start switched off and wait
    // for selectSheep to report a sheep at stage 3 or 4.
    shearButton->setEnabled(false);
    addButton(
        this, "img/sheep_new/barn_sheep_bt_04.png", "img/sheep_new/barn_sheep_bt_04_2.png", "wash",
        {w / 2 + 250, 100}, kCareButtonZ, [this](engine::Ref* sender) { callbackClean(sender); },
        &washButton);
    washButton->setEnabled(false);

    // Every entry counts twice for the sheep games.
    management->sendAnalysisEvent(kSheepGamesEvent);

    // The two seasonal flags are tested separately, so either bonus, both or none may come. They
    // are actions of the layer, and the back key drops them if they are still waiting.
    if (storedFlag("halloween")) {
        runAction(engine::Sequence::create(engine::DelayTime::create(kBonusFirstDelay),
                                           engine::CallFunc::create([this] { CreatePumpkin(); })));
    }
    if (storedFlag("xmas")) {
        runAction(engine::Sequence::create(engine::DelayTime::create(kBonusFirstDelay),
                                           engine::CallFunc::create([this] { Creategam(); })));
    }

    const CalendarDate today;
    engine::log("------------- %d %d %d", today.year(), today.month(), today.mday());
    if (!isNoPromotionDay(today)) {
        // The count is raised before the test: going from 2 to 3 shows the banner, 4 and 5 do not,
        // 6 does again.
        management->gameEnterCount += 1;
        if (management->gameEnterCount % kBannerEvery == 0) management->showKidozBanner();
    }
    return true;
}

void sheep_new_main::createBG() {
    const float w = visibleSize.width;
    const float h = visibleSize.height;

    engine::Sprite* background = engine::Sprite::create("img/sheep_new/barn_sheep.png");
    background->setPosition(w / 2, h / 2);
    addChild(background, 0);

    struct Place {
        engine::Vec2 at;
        float scaleX;
    };
    // Sheep 3 and 4 stand mirrored, facing the others.
    const Place sheepPlaces[4] = {
        {{w / 2 - 340, h / 2 - 20}, kSheepScale},
        {{w / 2, h / 2 - 50}, kSheepScale},
        {{w / 2 + 290, h / 2 + 60}, -kSheepScale},
        {{w / 2 - 30, h / 2 + 200}, -kSheepScale},
    };
    engine::SettingsStore* store = engine::SettingsStore::getInstance();
    for (int n = 1; n <= 4; ++n) {
        char key[32] = {};
        std::snprintf(key, sizeof key, "sheep_%d_status", n);
        const int stage = store->getIntegerForKey(key);
        // The same look must go into bodyFile here and bodyMovie below, so that the movie played
        // fits the clip that was loaded.
        const int look = sheeps::lookOf(stage);
        sheeps* sheep =
            sheeps::gameWithName(sheeps::bodyFile(n, look).c_str(), kSheepBox, kSheepBox);
        // A sheep that cannot be made leaves its slot in yardSheep null; the code that uses the
        // array tests for that.
        if (!sheep) continue;
        sheep->setPosition(sheepPlaces[n - 1].at);
        // A negative horizontal scale mirrors the picture without changing its size.
        sheep->setScale(sheepPlaces[n - 1].scaleX, kSheepScale);
        yardSheep[n - 1] = sheep;
        // The number runs from 1 to 4 while the array runs from 0 to 3. selectSheep reads it back
        // from the sheep to learn which one was chosen.
        sheep->sheepNo = n;
        sheep->shownStatus = stage;
        addChild(sheep, kSheepZ);
        sheep->setRect(stage);
        sheep->setEmoPosition(stage);

        const std::string movie = sheeps::bodyMovie(n, look);
        sheep->bodyClip->GotoAndPlayMovie(movie, "breath");
        // Starting the movie again at its end event keeps the sheep breathing. The movie name is
        // copied into the handler because the local string ends with this pass of the loop.
        sheep->bodyClip->AddEventHandler(
            "breath_done", [sheep, movie](engine::ClipNode::Movie*, engine::ClipNode::Button*) {
                sheep->bodyClip->GotoAndPlayMovie(movie, "breath");
            });
    }

    struct Straw {
        const char* picture;
        int big;
        engine::Vec2 at;
        int z;
    };
    // The three pictures appear twice each, and the number beside a picture, later given to
    // createBig, always matches the picture's own. The places differ by a few dozen points, so the
    // straws overlap in one heap.
    const Straw strawPlaces[6] = {
        {"img/barn/barn_zip_01.png", 1, {w / 2 - 280, h - 180}, 15},
        {"img/barn/barn_zip_02.png", 2, {w / 2 - 300, h - 150}, 16},
        {"img/barn/barn_zip_03.png", 3, {w / 2 - 340, h - 160}, 17},
        {"img/barn/barn_zip_01.png", 1, {w / 2 - 330, h - 140}, 17},
        {"img/barn/barn_zip_02.png", 2, {w / 2 - 350, h - 180}, 17},
        {"img/barn/barn_zip_03.png", 3, {w / 2 - 320, h - 160}, 17},
    };
    for (int i = 0; i < 6; ++i) {
        straw_sheep* straw = straw_sheep::gameWithName(strawPlaces[i].picture);
        if (!straw) continue;
        straw->setPosition(strawPlaces[i].at);
        // The starting place is kept in the straw as well, apart from its current position.
        straw->homePos = strawPlaces[i].at;
        straw->createBig(strawPlaces[i].big);
        addChild(straw, strawPlaces[i].z);
        straws[i] = straw;
    }
}

void sheep_new_main::onEnter() {
    engine::Layer::onEnter();
    listenToTouchesAllAtOnce();

    listenToKeys();
}

// The banner is taken down here because Management is shared and not part of this layer's
// children. The children go before the pointers are cleared and before the texture purge, so that
// pictures used only by them can be released.
void sheep_new_main::onExit() {
    Management::sharedManagement()->hideKidoz();
    liveInstance = nullptr;
    unscheduleAllCallbacks();
    removeAllChildren();
    washButton = shearButton = nullptr;
    for (straw_sheep*& straw : straws) straw = nullptr;
    for (sheeps*& sheep : yardSheep) sheep = nullptr;
    engine::Director::getInstance()->getTextureCache()->removeUnusedTextures();
    engine::Layer::onExit();
}

void sheep_new_main::onTouchesBegan(const std::vector<engine::Touch*>& touches, engine::Event*) {
    // A touch inside an open care layer is play in that layer, not a touch on the yard's ground:
    // the buttons stay as they were when the layer opened.
    if (touches.empty() || busy) return;
    // Only the first touch is looked at. If it lies on a sheep, the buttons are left for
    // selectSheep to set; on bare ground both care buttons go off. selectedNo is not changed here.
    const engine::Vec2 at = touches.front()->getLocation();
    for (sheeps* sheep : yardSheep)
        if (sheep && sheep->getBoundingBox().containsPoint(at)) return;
    if (shearButton) shearButton->setEnabled(false);
    if (washButton) washButton->setEnabled(false);
}

void sheep_new_main::onTouchesMoved(const std::vector<engine::Touch*>&, engine::Event*) {}

void sheep_new_main::onTouchesEnded(const std::vector<engine::Touch*>&, engine::Event*) {}

void sheep_new_main::onKeyReleased(engine::KeyCode keyCode, engine::Event*) {
    if (keyCode != engine::KEY_BACK) return;
    // Busy or not: an open care layer hears the same key and closes itself.
    engine::AudioEngine* audio = engine::AudioEngine::getInstance();
    // The old sounds stop before the tap sound starts, or it would be cut off with them. Stopping
    // the actions also drops a waiting bonus or a row of shines still running.
    audio->stopAllEffects();
    audio->stopBackgroundMusic();
    playEffect(kTapSound);
    stopAllActions();
    unscheduleAllCallbacks();
    goToMapOfSeason();
}

// The music is left playing here, unlike in callbackHome.
void sheep_new_main::callbackJumpGame(engine::Ref*) {
    if (busy) return;
    playEffect(kTapSound);
    goToSheepJump();
}

void sheep_new_main::callbackStraw(engine::Ref*) {
    if (busy) return;
    playEffect(kTapSound);
    // Brings the whole heap into view at once: each straw is made visible first and then fades in
    // over 1 s.
    for (straw_sheep* straw : straws) {
        if (!straw) continue;
        straw->setVisible(true);
        straw->runAction(engine::FadeIn::create(1.0f));
    }
    // Builds a fresh wait and call each time, since one action object cannot serve at several
    // places in a sequence. The five shines come at about 0.1, 0.2, 0.3, 0.4 and 0.5 s.
    auto shine = [this] {
        return engine::Sequence::create(engine::DelayTime::create(0.1f),
                                        engine::CallFunc::create([this] { playParticle(); }));
    };
    runAction(engine::Sequence::create(shine(), shine(), shine(), shine(), shine(),
                                       engine::DelayTime::create(0.1f)));
}

namespace {

// The washing and shearing layers open the same way: they drop in from above over the yard, for
// the selected sheep, and keep the yard busy until they close.
template <class CareLayer>
void openCareLayer(sheep_new_main* yard) {
    // A second finger on the ground can clear the selection while the yard, which looks only at
    // the first touch, leaves the button on: with no sheep selected there is nothing to care for.
    if (yard->busy || yard->selectedNo < 1 || yard->selectedNo > 4) return;
    // Set before the layer is made, so that no second care layer can open meanwhile, and taken
    // back if the layer cannot be made; otherwise the yard would stay locked.
    yard->busy = true;
    playEffect(kTapSound);
    CareLayer* layer = CareLayer::create();
    if (!layer) {
        yard->busy = false;
        return;
    }
    // The layer starts one screen height up, just out of view, and falls to the origin with a
    // bounce. sheepNo is given before addChild but after create, so the layer's own init cannot
    // rely on it.
    layer->setPosition(0, yard->visibleSize.height);
    layer->sheepNo = yard->selectedNo;
    yard->addChild(layer, kCareLayerZ);
    layer->runAction(
        engine::EaseBounceOut::create(engine::MoveTo::create(kCareLayerDropSeconds, {0, 0})));
}

}  // namespace

void sheep_new_main::callbackCut(engine::Ref*) {
    openCareLayer<sheep_cut>(this);
}

void sheep_new_main::callbackClean(engine::Ref*) {
    openCareLayer<sheep_clean>(this);
}

void sheep_new_main::callbackInfo(engine::Ref*) {
    if (busy) return;
    playEffect(kTapSound);
    popup_info* help = popup_info::create();
    if (!help) return;
    char picture[96] = {};
    // The number at the end of the picture's name is the stored language as it stands; language 1
    // gives barn_sheep_popup_1.png.
    std::snprintf(picture, sizeof picture, "img/sheep_new/barn_sheep_popup_%d.png",
                  engine::SettingsStore::getInstance()->getIntegerForKey("language"));
    help->imagePath = picture;
    // The yard's help does not pause: the sheep go on ageing while it is open.
    help->pauseFlag = 0;
    help->show();
}

// Does nothing while a care layer is open, whereas the back key leaves the yard in any case.
void sheep_new_main::callbackHome(engine::Ref*) {
    if (busy) return;
    engine::AudioEngine* audio = engine::AudioEngine::getInstance();
    audio->stopBackgroundMusic();
    audio->stopAllEffects();
    playEffect(kTapSound);
    goToMapOfSeason();
}

// A null sheep counts as number 0, which openCareLayer refuses. While busy the call returns before
// selectedNo changes, so the selection stays as it was when the care layer opened. For sheep 2 at
// stage 3, selectedNo becomes 2 and only shearing is on; pressing it opens a sheep_cut layer with
// sheepNo 2.
void sheep_new_main::selectSheep(sheeps* sheep, int stage) {
    const int number = sheep ? sheep->sheepNo : 0;
    engine::log("selectSheep [%d]][%d]", number, stage);
    if (busy) return;
    if (stage <= 2) {
        washButton->setEnabled(false);
        shearButton->setEnabled(false);
    }
    selectedNo = number;
    if (stage == 3) {
        washButton->setEnabled(false);
        shearButton->setEnabled(true);
    } else if (stage == 4) {
        washButton->setEnabled(true);
        shearButton->setEnabled(false);
    }
}

// The number counts from 1, so sheep 1 is found at index 0. Numbers outside 1 to 4 and sheep that
// were not made are ignored; CutSheep and ClearSheep keep the same rule.
void sheep_new_main::setFood(int n) {
    if (n >= 1 && n <= 4 && yardSheep[n - 1]) yardSheep[n - 1]->setFood();
}

void sheep_new_main::CutSheep(int n) {
    if (n >= 1 && n <= 4 && yardSheep[n - 1]) yardSheep[n - 1]->setcut();
}

void sheep_new_main::ClearSheep(int n) {
    if (n >= 1 && n <= 4 && yardSheep[n - 1]) yardSheep[n - 1]->setclean();
}

void sheep_new_main::Creategam() {
    gam* bonus = gam::gameWithName("img/xmas/barn_wood.png", 100, 100);
    if (!bonus) return;
    std::mt19937 generator(engine::platform::deviceSeed());
    // The margins keep the object off the edges: on a screen of 1000 by 700, x lies from 100 to
    // 900 and y from 100 to 500. The lower bound must not pass the upper, so the screen has to be
    // at least 200 wide and 300 high.
    const int x = uniform(generator, 100, visibleSize.width - 100);
    const int y = uniform(generator, 100, visibleSize.height - 200);
    bonus->setPosition(static_cast<float>(x), static_cast<float>(y));
    addChild(bonus, kBonusZ);
    popInLater(bonus, 1.1f, 0.9f, 1.0f);
}

void sheep_new_main::CreatePumpkin() {
    pumpkin* bonus = pumpkin::gameWithName("img/pumpkin.png", 90, 80);
    if (!bonus) return;
    std::mt19937 generator(engine::platform::deviceSeed());
    const int x = uniform(generator, 100, visibleSize.width - 100);
    // The lower margin is 250 here, which keeps the pumpkin above the row of care buttons at
    // height 100. The screen must be at least 450 high for the range to hold.
    const int y = uniform(generator, 250, visibleSize.height - 200);
    bonus->setPosition(static_cast<float>(x), static_cast<float>(y));
    addChild(bonus, kBonusZ);
    popInLater(bonus, 1.4f, 1.2f, 1.3f);
}

void sheep_new_main::playParticle() {
    engine::log("asdasd");
    const float w = visibleSize.width;
    const float h = visibleSize.height;
    std::mt19937 generator(engine::platform::deviceSeed());
    // The ranges enclose the places of the straw heap, x from w / 2 - 350 to w / 2 - 280 and y
    // from h - 180 to h - 140, with room around it.
    const int x = uniform(generator, w / 2 - 380, w / 2 - 220);
    const int y = uniform(generator, h - 250, h - 80);
    engine::Sprite* shine = engine::Sprite::create(kShine);
    shine->setPosition(static_cast<float>(x), static_cast<float>(y));
    shine->setScale(2.0f);
    addChild(shine, kShineZ);
    // Each shine lasts half a second and then removes itself, so repeated presses of the straw
    // button do not pile up sprites in the yard.
    shine->runAction(engine::Sequence::create(
        engine::FadeIn::create(0.3f), engine::FadeOut::create(0.2f), engine::RemoveSelf::create()));
}
