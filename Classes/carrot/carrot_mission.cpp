#include "carrot/carrot_mission.h"

#include <cstdarg>
#include <cstdio>
#include <string>

#include "carrot/carrot_main.h"
#include "carrot/carrot_main_xmas.h"
#include "engine/action.h"
#include "engine/audio.h"
#include "engine/director.h"
#include "engine/log.h"
#include "engine/settings_store.h"
#include "engine/sprite.h"

namespace {

constexpr float kPopInSeconds = 0.3f;
constexpr float kSecondVoiceDelay = 4.5f;

int storedLanguage() {
    return engine::SettingsStore::getInstance()->getIntegerForKey("language");
}

// Voices exist in English and Korean only.
int voiceLanguage() {
    return storedLanguage() == 1 ? 1 : 0;
}

// A path formatted into a fixed buffer, as the asset names are built.
std::string formatted(const char* pattern, ...) __attribute__((format(printf, 1, 2)));
std::string formatted(const char* pattern, ...) {
    char buffer[128];
    va_list args;
    va_start(args, pattern);
    std::vsnprintf(buffer, sizeof buffer, pattern, args);
    va_end(args);
    return buffer;
}

}  // namespace

carrot_mission* carrot_mission::create() {
    return PopupPattern::create<carrot_mission>();
}

carrot_mission::~carrot_mission() {
    engine::log("carrot_mission::~carrot_mission()");
}

bool carrot_mission::init() {
    // No base layer init: the popup has no size of its own and lays out in window coordinates.
    index = 0;
    scene = engine::Director::getInstance()->getRunningScene();
    PopupPattern::listenSwallowing(this);
    return true;
}

void carrot_mission::show() {
    const engine::Size win = engine::Director::getInstance()->getWinSize();

    addChild(engine::LayerColor::create(engine::Color4B(255, 255, 255, 100), win.width, win.height),
             0);

    picture = engine::Sprite::create(
        formatted("img/dudugi/barn_carrot_open_0%d_%d.png", mission, storedLanguage()));
    picture->setPosition(win.width / 2, win.height / 2);
    addChild(picture, 0);
    PopupPattern::popIn(picture, kPopInSeconds);

    engine::AudioEngine::getInstance()->playEffect(
        formatted("snd/carrot/mission_%d_%d.mp3", mission, voiceLanguage()), false, 1.0f, 0.0f,
        1.0f);
    // On the popup: closing it before then cancels the second voice.
    runAction(engine::Sequence::create(engine::DelayTime::create(kSecondVoiceDelay),
                                       engine::CallFunc::create([this] { saymission(); })));

    PopupPattern::attach(this, scene);
}

void carrot_mission::saymission() {
    engine::AudioEngine::getInstance()->playEffect(
        formatted("snd/carrot/mission2_%d_%d.mp3", mission, voiceLanguage()), false, 1.0f, 0.0f,
        1.0f);
}

bool carrot_mission::onTouchBegan(engine::Touch*, engine::Event*) {
    if (carrot_main* game = carrot_main::sharedcarrot_main()) game->sayReady();
    if (carrot_main_xmas* game = carrot_main_xmas::sharedcarrot_main_xmas()) game->sayReady();
    // The popup is gone after this; only the return value is left.
    dismiss();
    return false;
}

void carrot_mission::onTouchMoved(engine::Touch*, engine::Event*) {}

void carrot_mission::onTouchEnded(engine::Touch*, engine::Event*) {}

void carrot_mission::dismiss() {
    creation_.dismiss(this);
}

void carrot_mission::setIndex(int i) {
    index = i;
}

void carrot_mission::onExit() {
    creation_.abandonOnExit(this);
    engine::Layer::onExit();
}
