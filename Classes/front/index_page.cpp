/*
 * Builds the title screen as one layer that is its own touch, key and popup listener. init reads
 * the stored season flags, starts music, lays out art and buttons, and parks the parents' page off
 * screen; the button callbacks then either slide that page in or ask for the next scene. The
 * parentsOpen flag joins these paths: while it is set, the start and parents buttons do nothing.
 * onExit undoes what init built, so a layer that has left the stage has no children and is not
 * meant to be entered again without a new init.
 */
#include "front/index_page.h"

#include <algorithm>
#include <random>
#include <string>

#include "core/Management.h"
#include "core/SceneChanges.h"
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
#include "front/snow.h"
#include "parents/apps_layer.h"
#include "parents/parents.h"

namespace {

// A plain pointer that owns nothing: init sets it and onExit clears it, so code that asks for the
// page must be ready for null.
index_page* liveInstance = nullptr;

constexpr const char* kPopSound = "snd/sfx/pop_small.wav";
constexpr float kVoiceDelay = 2.0f;
constexpr float kSlideSeconds = 0.15f;
constexpr float kSnowInterval = 1.0f;
// The name under which init schedules the repeating snow callback.
constexpr const char* kSnowKey = "createSnow";
// The flakes start above the top of the 768-point design screen.
constexpr float kSnowStartY = 900.0f;
constexpr float kSnowSway = 50.0f;
constexpr float kSnowSwaySeconds = 1.5f;
constexpr int kSnowZ = 50;
// The eyes look at most this far sideways and up or down, and glance back with a little overshoot.
constexpr float kEyeMaxDx = 10.0f;
constexpr float kEyeMaxDy = 4.0f;
constexpr float kEyeLookSeconds = 0.15f;
constexpr float kEyeBackSeconds = 0.35f;
// Half the distance between the eyes, and below it their height over the screen's centre. init
// places the eyes by these two and onTouchesEnded sends them back by the same two, so they have
// one resting place.
constexpr float kEyeApart = 28.0f;
constexpr float kEyeAbove = 82.0f;
// The character clips are 1024 points wide and hang from their top-left corner.
constexpr float kClipHalfWidth = 512.0f;

bool storedBool(const char* key) {
    return engine::SettingsStore::getInstance()->getBoolForKey(key);
}

int storedLanguage() {
    return engine::SettingsStore::getInstance()->getIntegerForKey("language");
}

void playPop() {
    engine::AudioEngine::getInstance()->playEffect(kPopSound, false, 1.0f, 0.0f, 1.0f);
}

// Any stored language other than 1 or 2 gets the English text, so the result is never null.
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

// If the layer can't be made, the scene is still returned, only empty.
engine::Scene* index_page::createScene() {
    engine::Scene* scene = engine::Scene::create();
    if (index_page* layer = index_page::create()) scene->addChild(layer);
    return scene;
}

// Two-step creation: init can fail, which a constructor could not report. On success the layer is
// autoreleased, so the caller must add it to a parent to keep it; on failure it is deleted here
// and null returned.
index_page* index_page::create() {
    auto* layer = new index_page();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

index_page* index_page::sharedindex_page() {
    return liveInstance;
}

index_page::~index_page() {
    engine::log("index_page::~index_page()");
}

bool index_page::init() {
    if (!engine::Layer::init()) return false;

    liveInstance = this;
    visibleSize = engine::Director::getInstance()->getVisibleSize();
    toyShown = false;
    parentsOpen = false;
    const float w = visibleSize.width;
    const float h = visibleSize.height;
    const bool xmas = storedBool("xmas");

    // A track that already plays (a map's, on the way back) goes on unchanged.
    engine::AudioEngine* audio = engine::AudioEngine::getInstance();
    if (!audio->isBackgroundMusicPlaying()) {
        // Halloween is asked first, but only for the music. With both season flags set, the
        // Halloween track plays over the Christmas art, since the pictures below look at xmas
        // alone.
        if (storedBool("halloween")) {
            audio->setBackgroundMusicVolume(0.6f);
            audio->playBackgroundMusic("snd/bgm/halloween.mp3", true);
        } else if (xmas) {
            audio->setBackgroundMusicVolume(0.6f);
            audio->playBackgroundMusic("snd/bgm/xmas.mp3", true);
        } else {
            audio->setBackgroundMusicVolume(0.3f);
            audio->playBackgroundMusic("snd/bgm/bgm_intro.mp3", true);
        }
    }

    createBG();

    parentsPage = parents::create();
    // Parked exactly one screen height up, so it is out of view but ready to slide. Its z of 100
    // puts it over everything else the layer adds, the snow at 50 included.
    if (parentsPage) {
        parentsPage->setPosition(0, h);
        addChild(parentsPage, 100);
    }

    runAction(engine::Sequence::create(engine::DelayTime::create(kVoiceDelay),
                                       engine::CallFunc::create([this] { saytxt(); })));

    auto start = [this](engine::Ref* sender) { callbackStart(sender); };
    if (xmas) {
        // singleButton hands the item back through its last argument. The item, not the menu
        // around it, is needed so that the play picture can be attached to the button itself.
        engine::MenuItemImage* startItem = nullptr;
        addChild(engine::singleButton("img/xmas/barn_index_bt_start.png", "start",
                                      {w / 2, h / 2 - 53}, start, &startItem),
                 12);
        const engine::Size item = startItem->getContentSize();
        engine::Sprite* play = engine::Sprite::create("img/xmas/barn_index_bt_play.png");
        // Its own name, not the button's: one "start" on the button is enough.
        play->setName("play");
        // Measured from the item's own corner because the picture is its child: centred on the
        // button and 20 points higher.
        play->setPosition(item.width / 2, item.height / 2 + 20);
        startItem->addChild(play, 1);
        play->runAction(engine::RepeatForever::create(engine::Sequence::create(
            engine::ScaleTo::create(0.35f, 1.05f), engine::ScaleTo::create(0.35f, 1.0f))));

        // At z 20 the eyes lie over the character at 1 and the start button at 12, but under the
        // snow.
        leftEye = engine::Sprite::create("img/xmas/barn_index_obj_eye.png");
        leftEye->setPosition(w / 2 - kEyeApart, h / 2 + kEyeAbove);
        addChild(leftEye, 20);
        rightEye = engine::Sprite::create("img/xmas/barn_index_obj_eye.png");
        rightEye->setPosition(w / 2 + kEyeApart, h / 2 + kEyeAbove);
        addChild(rightEye, 20);

        // The clip hangs from its left edge, so half its width is taken off to centre it: on a
        // 1024-point screen x is 0, on a 1366-point one 171.
        characterNode = engine::ClipNode::create("lwf/xmas/index_cha_christ/index_cha_christ.lwf");
        characterNode->setPosition(w / 2 - kClipHalfWidth, 300);
        characterNode->setScale(1.0f);
        addChild(characterNode, 1);

        // One flake a second, from this branch only; onExit ends it with unscheduleAllCallbacks.
        schedule([this](float dt) { createSnow(dt); }, kSnowInterval, kSnowKey);
    } else {
        addChild(engine::singleButton("img/index_page/barn_index_button_mac.png", "start",
                                      {w / 2, h / 2 - 53}, start),
                 12);
        characterNode = engine::ClipNode::create("lwf/index_character/index_character.lwf");
        characterNode->setPosition(w / 2 - kClipHalfWidth, 200);
        characterNode->setScale(1.0f);
        addChild(characterNode, 1);
    }

    addChild(
        engine::singleButton("img/index_page/parents_bt.png", "for parents", {w - 130, h - 107},
                             [this](engine::Ref* sender) { callbackParents(sender); }),
        12);

    // Without the apps layer the page is still complete, so a null here does not make init fail.
    if (apps_layer* apps = apps_layer::create()) {
        apps->setPosition(0, 0);
        addChild(apps, 10);
    }
    return true;
}

void index_page::createBG() {
    const char* picture =
        storedBool("xmas") ? "img/xmas/barn_index_bg.png" : "img/index_page/barn_front_bg.png";
    engine::Sprite* bg = engine::Sprite::create(picture);
    bg->setPosition(visibleSize.width / 2, visibleSize.height / 2);
    addChild(bg, 0);
}

void index_page::onEnter() {
    engine::Layer::onEnter();
    listenToTouchesAllAtOnce();

    listenToKeys();
}

void index_page::onExit() {
    // The order below matters: callbacks stop first so that none runs on a half-emptied layer,
    // then the children go, and their pointers are nulled because they would dangle.
    liveInstance = nullptr;
    // The open state is two flags that change together; a page leaving open takes both with it, or
    // the maps' game buttons and the next title's apps button would stay silent.
    if (parentsOpen) {
        parentsOpen = false;
        Management::sharedManagement()->isPopupShown = false;
    }
    unscheduleAllCallbacks();
    removeAllChildren();
    characterNode = nullptr;
    parentsPage = nullptr;
    leftEye = rightEye = nullptr;
    // Comes after removeAllChildren, since the title's textures only count as unused once the
    // sprites holding them are gone.
    engine::Director::getInstance()->getTextureCache()->removeUnusedTextures();
    engine::Layer::onExit();
}

void index_page::callbackStart(engine::Ref*) {
    if (parentsOpen) return;
    playPop();
    goToMapOfSeason();
}

void index_page::callbackParents(engine::Ref*) {
    // Once a scene change is asked for, the page is leaving: a page opened now would leave with it
    // and keep the popup flag set on every scene after.
    if (parentsOpen || engine::Director::getInstance()->hasPendingScene()) return;
    // Set before the slide begins, so a second tap during the 0.15 seconds of movement is already
    // refused by the test above.
    parentsOpen = true;
    playPop();
    showParents();
}

void index_page::showParents() {
    if (!parentsPage) return;
    // Built at each opening and taken down again by hideParents, so the two calls belong together.
    parentsPage->createScroll();
    // Opened again while it still slides up: the new slide replaces the old, which would add up.
    parentsPage->stopAllActions();
    parentsPage->runAction(engine::MoveTo::create(kSlideSeconds, {0, 0}));
}

void index_page::hideParents() {
    if (!parentsPage) return;
    parentsPage->removeScroll();
    parentsPage->stopAllActions();
    // The target is the place where init parked the page, ready for the next showParents.
    parentsPage->runAction(engine::MoveTo::create(kSlideSeconds, {0, visibleSize.height}));
}

void index_page::saytxt() {
    // The title voice has two variants, 1 for language 1 and 0 for all others, so language 2 plays
    // title_0.mp3.
    const std::string voice =
        "snd/voice/title_" + std::to_string(storedLanguage() == 1 ? 1 : 0) + ".mp3";
    engine::AudioEngine::getInstance()->playEffect(voice, false, 1.0f, 0.0f, 1.0f);
}

void index_page::createSnow(float) {
    // A fresh generator per flake, seeded from the device.
    std::mt19937 generator(engine::platform::deviceSeed());
    // Both ends are included: a width of 1024 gives x from 0 to 1024.
    std::uniform_int_distribution<int> across(0, static_cast<int>(visibleSize.width));
    const int x = across(generator);

    snow* flake = nullptr;
    // A remainder of 0 out of 0, 1 and 2 makes a big flake, about one in three. The result is kept
    // because the scale below depends on it too.
    const bool big = engine::platform::crand() % 3 == 0;
    if (big) {
        flake = snow::gameWithName("lwf/xmas/index_snow02/index_snow02.lwf", 100, 100);
    } else {
        flake = snow::gameWithName("lwf/xmas/index_snow01/index_snow01.lwf", 70, 70);
    }
    if (!flake) return;
    flake->setPosition(static_cast<float>(x), kSnowStartY);
    addChild(flake, kSnowZ);
    if (!big) flake->setScale(0.7f);
    // This action only sways the flake: 50 points left, then 50 back, so every three-second round
    // ends at the x it began with. Unequal steps would make the flake drift sideways.
    flake->runAction(engine::RepeatForever::create(
        engine::Sequence::create(engine::MoveBy::create(kSnowSwaySeconds, {-kSnowSway, 0}),
                                 engine::MoveBy::create(kSnowSwaySeconds, {kSnowSway, 0}))));
}

void index_page::onTouchesBegan(const std::vector<engine::Touch*>& touches, engine::Event*) {
    // The eyes exist only if init ran with the Christmas flag set, so the pointers are tested as
    // well as the stored flag. The empty test guards front() below.
    if (!storedBool("xmas") || !leftEye || !rightEye || touches.empty()) return;
    // One glance at a time: a touch while the eyes move or glance back is ignored.
    if (leftEye->getNumberOfRunningActions() > 0) return;

    const engine::Vec2 at = touches.front()->getLocation();
    // Sideways the distance from the screen's centre is halved, then limited. With a width of
    // 1024, a touch at x 530 gives 9, and one at x 600 gives 44, cut to 10. The vertical distance
    // is not halved and stops at 4.
    const float dx = std::clamp((at.x - visibleSize.width / 2) / 2, -kEyeMaxDx, kEyeMaxDx);
    const float dy = std::clamp(at.y - leftEye->getPositionY(), -kEyeMaxDy, kEyeMaxDy);
    // Both eyes get the same offset, so they stay 56 points apart while they look.
    leftEye->runAction(engine::MoveBy::create(kEyeLookSeconds, {dx, dy}));
    rightEye->runAction(engine::MoveBy::create(kEyeLookSeconds, {dx, dy}));
}

void index_page::onTouchesMoved(const std::vector<engine::Touch*>&, engine::Event*) {}

void index_page::onTouchesEnded(const std::vector<engine::Touch*>&, engine::Event*) {
    if (!storedBool("xmas") || !leftEye || !rightEye) return;
    const float w = visibleSize.width;
    const float h = visibleSize.height;
    // Stopping first lets a short tap cut the look off halfway. The way back is a MoveTo to a
    // fixed point, not a MoveBy, so an unfinished look leaves no offset behind.
    leftEye->stopAllActions();
    leftEye->runAction(engine::EaseBackInOut::create(
        engine::MoveTo::create(kEyeBackSeconds, {w / 2 - kEyeApart, h / 2 + kEyeAbove})));
    rightEye->stopAllActions();
    rightEye->runAction(engine::EaseBackInOut::create(
        engine::MoveTo::create(kEyeBackSeconds, {w / 2 + kEyeApart, h / 2 + kEyeAbove})));
}

void index_page::onKeyReleased(engine::KeyCode keyCode, engine::Event*) {
    if (keyCode != engine::KEY_BACK) return;
    // Each press asks once more: the questions stack and are answered one by one.
    popup_message* question = popup_message::create();
    if (!question) return;
    question->setIndex(2);
    question->setMesasge(exitQuestion(storedLanguage()));
    question->setDelegate(this);
    question->show();
}

// The index is not looked at: the exit question is the only popup this page opens with itself as
// delegate, so OK always means leaving.
void index_page::popup_message_onClickOk(popup_message* popup, int) {
    playPop();
    popup->dismiss();
    engine::Director::getInstance()->end();
}

void index_page::popup_message_onClickCancel(popup_message* popup, int) {
    playPop();
    popup->dismiss();
}

// Goes to the farm map whatever the season, unlike callbackStart, which lets the season choose.
void index_page::callbackTouch(engine::Ref*) {
    if (parentsOpen) return;
    playPop();
    goToFarmMap();
}

void index_page::callbackToy(engine::Ref* sender) {
    if (parentsOpen) return;
    playPop();
    // The tapped item removes itself, so it can be used only once. A sender that is not a node is
    // left alone, and the cast gives null for a null sender too.
    if (auto* item = dynamic_cast<engine::Node*>(sender)) item->removeFromParentAndCleanup(true);
    if (toyNode) {
        toyNode->setVisible(true);
        toyNode->GotoAndPlayMovie("toy_comming", "soon");
        toyShown = true;
    }
}

void index_page::callbackToy2(engine::Ref*) {
    playPop();
    goToFarmMap();
}
