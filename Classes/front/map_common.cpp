/*
 * Holds what the map screens have in common, as free functions that work on the map node handed to
 * them. A map builds itself from the add functions, picks a spoken greeting, and forwards its
 * button taps, exit question and clean-up to the functions further down. Nothing is kept here
 * between calls: shared state lives in the settings store (language, season, "badge_new") and in
 * the Management singleton (popup flag, played flags, visit count). Clips, sprites and buttons
 * become children of the map, so the pointers returned are valid only until leaveMap empties it.
 */
#include "front/map_common.h"

#include <cstdarg>
#include <cstdio>
#include <utility>

#include "core/CalendarDate.h"
#include "core/Management.h"
#include "core/SceneChanges.h"
#include "core/popup_info.h"
#include "core/popup_message.h"
#include "engine/action.h"
#include "engine/audio.h"
#include "engine/clip_node.h"
#include "engine/director.h"
#include "engine/event_dispatcher.h"
#include "engine/event_listener.h"
#include "engine/log.h"
#include "engine/platform.h"
#include "engine/scene.h"
#include "engine/settings_store.h"
#include "engine/sprite.h"
#include "engine/texture_cache.h"
#include "front/popup_badge.h"
#include "parents/lexiboo_banner.h"
#include "parents/shop_detail.h"
#include "parents/shop_icn.h"

namespace map_common {

namespace {

constexpr const char* kPopSound = "snd/sfx/pop_small.wav";
constexpr const char* kGameButton = "img/btn/touch.png";
// The z values of this group form one stack: game buttons, corner buttons, the new-badge mark, the
// farmer, and far above them the promotion.
constexpr int kGameButtonZ = 10;
constexpr int kCornerButtonZ = 12;
constexpr int kNewMarkZ = 15;
constexpr int kFarmerZ = 20;
constexpr int kPromotionZ = 990;
constexpr float kFarmerScale = 0.8f;
constexpr float kFarmerBoxWidth = 200.0f;
constexpr float kFarmerBoxTop = 180.0f;
constexpr float kGreetingWait = 1.0f;

engine::SettingsStore* store() {
    return engine::SettingsStore::getInstance();
}

// A formatted asset path or text (they are all short).
std::string format(const char* pattern, ...) __attribute__((format(printf, 1, 2)));
// Text beyond 127 characters would be cut off by vsnprintf, not overrun the buffer. The format
// attribute on the declaration lets the compiler check the arguments against the pattern.
std::string format(const char* pattern, ...) {
    char text[128];
    va_list args;
    va_start(args, pattern);
    std::vsnprintf(text, sizeof text, pattern, args);
    va_end(args);
    return text;
}

// The next value of the game's rand, reduced to 0 .. n - 1.
int randBelow(int n) {
    return engine::platform::crand() % n;
}

}  // namespace

int pictureLanguage() {
    return store()->getIntegerForKey("language");
}

// Narrower than pictureLanguage: language 2 keeps its own pictures but gets voice 0. Voice paths
// must use this number and picture paths the other.
int voiceLanguage() {
    return pictureLanguage() == 1 ? 1 : 0;
}

bool isHalloween() {
    return store()->getBoolForKey("halloween");
}

void playEffect(const std::string& path) {
    engine::AudioEngine::getInstance()->playEffect(path, false, 1.0f, 0.0f, 1.0f);
}

void playPop() {
    playEffect(kPopSound);
}

// The map owns the picture; the returned pointer is only for later changes such as hiding it.
engine::Sprite* addPicture(engine::Node* map, const std::string& path, const engine::Vec2& at,
                           int z) {
    engine::Sprite* picture = engine::Sprite::create(path);
    picture->setPosition(at);
    map->addChild(picture, z);
    return picture;
}

engine::ClipNode* addClip(engine::Node* map, const std::string& path, const engine::Vec2& at,
                          int z) {
    engine::ClipNode* clip = engine::ClipNode::create(path);
    clip->setPosition(at);
    map->addChild(clip, z);
    return clip;
}

// Relies on the clip raising "<label>_done" at the end of a label: for "breath" the handler waits
// for "breath_done" and starts "breath" again. The strings are captured by value because the
// parameters are references that may be gone by then.
void loopLabel(engine::ClipNode* clip, const std::string& movie, const std::string& label) {
    clip->GotoAndPlayMovie(movie, label);
    // The handler lives as long as the clip, which owns it: the raw pointer cannot outlive it.
    clip->AddEventHandler(
        label + "_done", [clip, movie, label](engine::ClipNode::Movie*, engine::ClipNode::Button*) {
            clip->GotoAndPlayMovie(movie, label);
        });
}

engine::Menu* addGameButton(engine::Node* map, const engine::Vec2& at, const std::string& name,
                            engine::MenuItem::Callback callback) {
    engine::MenuItemImage* item = nullptr;
    engine::Menu* menu = engine::singleButton(kGameButton, name, at, std::move(callback), &item);
    // The button pulses between 0.55 and 0.6 of its picture's size, half a second a round. It
    // starts at its set scale and shrinks to 0.55 in the first step.
    item->runAction(engine::RepeatForever::create(engine::Sequence::create(
        engine::ScaleTo::create(0.3f, 0.55f), engine::ScaleTo::create(0.2f, 0.6f))));
    map->addChild(menu, kGameButtonZ);
    return menu;
}

CornerButtons addCornerButtons(engine::Node* map, const engine::Size& visible,
                               engine::MenuItem::Callback help, engine::MenuItem::Callback badge,
                               engine::MenuItem::Callback home) {
    const float w = visible.width;
    const float h = visible.height;
    CornerButtons corner;
    map->addChild(
        engine::singleButton("img/btn/bt_help.png", "help", {w - 70, h - 65}, std::move(help)),
        kCornerButtonZ);
    map->addChild(engine::singleButton("img/badge/bt_badge.png", "badges", {w - 190, h - 65},
                                       std::move(badge), &corner.badgeItem),
                  kCornerButtonZ);
    // Made even when there is no new badge, and then just hidden, so the caller always gets a mark
    // that it can pass to openBadges.
    corner.newBadgeMark =
        addPicture(map, format("img/badge/barn_bad_bt00_%d.png", pictureLanguage()),
                   {w - 155, h - 150}, kNewMarkZ);
    map->addChild(
        engine::singleButton("img/btn/bt_back.png", "title page", {70, h - 65}, std::move(home)),
        kCornerButtonZ);

    // Read once, while the map is being built. A later change of "badge_new" does not reach these
    // buttons by itself; openBadges resets them by hand.
    if (store()->getIntegerForKey("badge_new") == 1) {
        corner.badgeItem->runAction(engine::RepeatForever::create(engine::Sequence::create(
            engine::ScaleTo::create(0.3f, 1.1f), engine::ScaleTo::create(0.2f, 1.0f))));
        corner.newBadgeMark->setVisible(true);
    } else {
        corner.newBadgeMark->setVisible(false);
    }
    return corner;
}

// The farmer idles in "breath", and each other movement handled here falls back to it when done.
// Whoever starts "laugh", "good" or "ohno" therefore need not stop it.
engine::ClipNode* addFarmer(engine::Node* map, const engine::Vec2& at) {
    engine::ClipNode* farmer = addClip(map, "lwf/farmer_pop/farmer_pop.lwf", at, kFarmerZ);
    farmer->setScale(kFarmerScale);
    farmer->GotoAndPlayMovie("farmer_pop", "breath");
    // Makes one handler per event, with an optional log line. Only the pointer to the text is
    // captured, so it must outlive the clip, as the string literals below do.
    auto backToIdle = [farmer](const char* logged) {
        return [farmer, logged](engine::ClipNode::Movie*, engine::ClipNode::Button*) {
            if (logged) engine::logText(logged);
            farmer->GotoAndPlayMovie("farmer_pop", "breath");
        };
    };
    farmer->AddEventHandler("breath_done", backToIdle(nullptr));
    farmer->AddEventHandler("laugh_done", backToIdle(nullptr));
    farmer->AddEventHandler("good_done", backToIdle("good_done"));
    farmer->AddEventHandler("ohno_done", backToIdle("ohno_done"));
    return farmer;
}

// The edges themselves are outside: with left at 100, x 101 to 299 hits and 300 does not. There is
// no lower limit for y, as the box reaches down to the screen's bottom.
bool inFarmerBox(const engine::Vec2& at, float left) {
    return at.x > left && at.x < left + kFarmerBoxWidth && at.y < kFarmerBoxTop;
}

// Takes 1 for idle and 2 for laughing; any other state leaves the current movement running. A null
// farmer is accepted.
void setFarmerState(engine::ClipNode* farmer, int state) {
    if (!farmer) return;
    if (state == 1)
        farmer->GotoAndPlayMovie("farmer_pop", "breath");
    else if (state == 2)
        farmer->GotoAndPlayMovie("farmer_pop", "laugh");
}

// A new badge comes before everything else. Otherwise, while at least one of the three games is
// unplayed, a coin toss decides between a mission hint and a joke; with all three played it is
// always a joke, and no random number is drawn.
Greeting laterGreeting() {
    if (store()->getIntegerForKey("badge_new") == 1) return Greeting::NewBadge;
    const Management* m = Management::sharedManagement();
    if (!m->isBarnPlayed || !m->isCarrotPlayed || !m->isSheepPlayed)
        return engine::platform::crand() % 2 == 0 ? Greeting::Mission : Greeting::Joke;
    return Greeting::Joke;
}

void greetAfterOneSecond(engine::Node* map, std::function<void()> voice) {
    map->runAction(engine::Sequence::create(engine::DelayTime::create(kGreetingWait),
                                            engine::CallFunc::create(std::move(voice))));
}

// The greeting is chosen at once and only its voice waits, so a badge flag that changes within
// that second no longer alters the choice.
void greetLaterVisit(engine::Node* map, std::function<void()> saynewBadge,
                     std::function<void()> sayMission, std::function<void()> sayJoke) {
    switch (laterGreeting()) {
        case Greeting::NewBadge:
            greetAfterOneSecond(map, std::move(saynewBadge));
            break;
        case Greeting::Mission:
            greetAfterOneSecond(map, std::move(sayMission));
            break;
        case Greeting::Joke:
            greetAfterOneSecond(map, std::move(sayJoke));
            break;
    }
}

void sayHello() {
    const int n = randBelow(5);
    playEffect(format("snd/voice/hello_%d_%d.mp3", n, voiceLanguage()));
}

void saynewBadge() {
    playEffect(format("snd/voice/badge_new_%d.mp3", voiceLanguage()));
}

void sayMission() {
    // Two draws, in this order: the mission, then the version of its hint.
    const int mission = randBelow(3) + 1;
    // For example, draws of 5 and 3 give mission 5 % 3 + 1 = 3 and version 3 % 2 + 1 = 2, so the
    // file begins with map_mission_3_2.
    const int version = randBelow(2) + 1;
    playEffect(format("snd/voice/map_mission_%d_%d_%d.mp3", mission, version, voiceLanguage()));
}

void sayJoke() {
    // Silences any voice still speaking, so that the joke is not told over it; background music is
    // not an effect and goes on.
    engine::AudioEngine::getInstance()->stopAllEffects();
    const int n = randBelow(4);
    playEffect(format("snd/voice/joke_%d_%d.mp3", n, voiceLanguage()));
}

void takeBarnButton() {
    Management* m = Management::sharedManagement();
    // Tested before anything else, so under an open popup the barn button makes no sound, while
    // takeGameButton still pops.
    if (m->isPopupShown) return;
    m->isBarnPlayed = true;
    engine::AudioEngine::getInstance()->stopAllEffects();
    playPop();
    goToBarn();
}

// The game is named by two arguments: which played flag of Management to set, and which scene
// change to run. The flag is set before leaving, so laterGreeting sees it on the next visit.
void takeGameButton(bool Management::*taken, void (*go)(), bool stopMusic) {
    playPop();
    Management* m = Management::sharedManagement();
    if (m->isPopupShown) return;
    m->*taken = true;
    engine::AudioEngine* audio = engine::AudioEngine::getInstance();
    audio->stopAllEffects();
    // Played a second time because stopAllEffects has just cut off the first pop.
    playPop();
    if (stopMusic) audio->stopBackgroundMusic();
    go();
}

void openHelp() {
    playPop();
    popup_info* help = popup_info::create();
    if (!help) return;
    help->imagePath = format("img/map/barn_map_popup_%d.png", pictureLanguage());
    // pauseFlag stays 0: the map keeps running under its help.
    help->show();
}

void openBadges(engine::MenuItemImage* badgeItem, engine::Sprite* newBadgeMark) {
    // Must come before the pop and the voice below, which it would otherwise silence.
    engine::AudioEngine::getInstance()->stopAllEffects();
    playPop();
    playEffect(format("snd/voice/badge_%d.mp3", voiceLanguage()));

    if (popup_badge* badges = popup_badge::create()) badges->show();

    if (badgeItem) {
        // The pulse may be stopped anywhere between 1.0 and 1.1, so the size is put back by hand.
        badgeItem->stopAllActions();
        badgeItem->setScale(1.0f);
    }
    // Cleared and flushed even if the popup could not be made. From here on laterGreeting stops
    // announcing a new badge, and the next map is built with a still button and a hidden mark.
    store()->setIntegerForKey("badge_new", 0);
    store()->flush();
    if (newBadgeMark) newBadgeMark->setVisible(false);
    Management::sharedManagement()->sendAnalysisEvent(5);
}

void goHome() {
    engine::AudioEngine::getInstance()->stopAllEffects();
    playPop();
    goToTitle();
}

void openMakersApps() {
    if (shop_detail* panel = shop_detail::create()) panel->show();
}

// True from 1 to 22 December 2016, both included; the 23rd is already false.
bool isNoPromotionDay(const CalendarDate& date) {
    return date.year() == 2016 && date.month() == 12 && date.mday() <= 22;
}

void rotatePromotion(engine::Node* map) {
    Management* m = Management::sharedManagement();
    // Raised before it is used, so the visits take turns: a count of 3 shows the icon, 4 the
    // banner, 5 calls showKidoz, and 6 the icon again. If a panel can't be made, that visit has no
    // promotion and the turn is used up.
    m->mapVisitCount += 1;
    switch (m->mapVisitCount % 3) {
        case 0:
            if (shop_icn* icon = shop_icn::create()) {
                icon->setPosition(0, 0);
                map->addChild(icon, kPromotionZ);
            }
            break;
        case 1:
            if (lexiboo_banner* banner = lexiboo_banner::create()) {
                banner->setPosition(0, 0);
                map->addChild(banner, kPromotionZ);
            }
            break;
        default:
            m->showKidoz();
            break;
    }
}

void logDate(const CalendarDate& date) {
    engine::log("------------- %d %d %d", date.year(), date.month(), date.mday());
}

void askToExit(popup_message_Delegate* map, const std::string& text) {
    // Each Back key asks once more: the questions stack and are answered one by one.
    popup_message* question = popup_message::create();
    if (!question) return;
    // The number that answerExit compares with. Both must change together, or OK would close the
    // question without ending the game.
    question->setIndex(2);
    question->setMesasge(text);
    question->setDelegate(map);
    question->show();
}

// Serves both answers: the popup is dismissed either way, and the game ends only for OK on the
// popup with index 2. Other popups of the same map can thus share this handler.
void answerExit(popup_message* popup, int index, bool ok) {
    playPop();
    popup->dismiss();
    if (ok && index == 2) engine::Director::getInstance()->end();
}

void listenTouchesAndKeys(engine::Layer* map) {
    map->listenToTouchesAllAtOnce();
    map->listenToKeys();
}

void leaveMap(engine::Layer* map) {
    // Called on every leave, whichever promotion this visit had, so that one opened by
    // rotatePromotion does not stay over the next scene.
    Management::sharedManagement()->hideKidoz();
    map->unscheduleAllCallbacks();
    map->removeAllChildren();
    // Last, because the map's textures are released only when no child uses them any more. After
    // this call the map must not touch its stored clip or sprite pointers.
    engine::Director::getInstance()->getTextureCache()->removeUnusedTextures();
}

}  // namespace map_common
