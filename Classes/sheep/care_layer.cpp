/*
 * Works on the layer handed in and keeps no state between calls. A finished game goes through
 * praiseAndClose, which queues the caller's shine and close callbacks as one action sequence on
 * the layer; blinkShine draws one such shine. An unfinished game leaves through closeByBackButton
 * or closeOnBackKey, which take the layer away themselves.
 */
#include "sheep/care_layer.h"

#include <cstdio>
#include <random>
#include <string>
#include <utility>

#include "engine/action.h"
#include "engine/audio.h"
#include "engine/clip_node.h"
#include "engine/director.h"
#include "engine/event_dispatcher.h"
#include "engine/event_listener.h"
#include "engine/platform.h"
#include "engine/scene.h"
#include "engine/settings_store.h"
#include "engine/sprite.h"
#include "sheep/sheep_new_main.h"
#include "sheep/sheep_normal.h"
#include "sheep/sheeps.h"

namespace care_layer {

namespace {
constexpr const char* kTapSound = "snd/sfx/pop_small.wav";
// Above the shines at 10, so a shine cannot cover the button.
constexpr int kBackButtonZ = 12;
constexpr int kShineZ = 10;

void playEffect(const std::string& path) {
    engine::AudioEngine::getInstance()->playEffect(path, false, 1.0f, 0.0f, 1.0f);
}

// Both bounds lose their fraction before the draw, so the result is a whole point.
int uniform(std::mt19937& generator, float lo, float hi) {
    return engine::platform::uniformBetween(generator, static_cast<int>(lo), static_cast<int>(hi));
}
}  // namespace

void startMusicIfSilent() {
    engine::AudioEngine* audio = engine::AudioEngine::getInstance();
    // Music already playing keeps its own volume too; 0.3 is set only when the intro starts.
    if (audio->isBackgroundMusicPlaying()) return;
    audio->setBackgroundMusicVolume(0.3f);
    audio->playBackgroundMusic("snd/bgm/bgm_intro.mp3", true);
}

engine::MenuItemImage* addBackButton(engine::Layer* layer, const engine::Size& visible,
                                     engine::MenuItem::Callback callback) {
    // singleButton returns the node to add, while the button itself comes out through &item.
    engine::MenuItemImage* item = nullptr;
    layer->addChild(engine::singleButton("img/btn/bt_back.png", "back to yard",
                                         {50, visible.height - 50}, std::move(callback), &item),
                    kBackButtonZ);
    return item;
}

// On a 960 by 640 screen sheep 1 stands at (480, 370) and any other at (520, 400).
engine::Vec2 woolSheepPlace(int sheepNo, const engine::Size& visible) {
    if (sheepNo == 1) return {visible.width / 2, visible.height / 2 + 50};
    return {visible.width / 2 + 40, visible.height / 2 + 80};
}

sheep_normal* addBreathingSheep(engine::Layer* layer, int sheepNo, int look, int width, int height,
                                const engine::Vec2& at, int z) {
    sheep_normal* sheep =
        sheep_normal::gameWithName(sheeps::bodyFile(sheepNo, look).c_str(), width, height);
    // Without a sheep nothing is added to the layer, and the caller must expect null.
    if (!sheep) return nullptr;
    sheep->setPosition(at);
    layer->addChild(sheep, z);
    const std::string movie = sheeps::bodyMovie(sheepNo, look);
    engine::ClipNode* body = sheep->bodyClip;
    body->GotoAndPlayMovie(movie, "breath");
    // Restarting the label at its end makes the loop. The handler copies movie because the local
    // string is gone by the time it runs.
    body->AddEventHandler("breath_done",
                          [body, movie](engine::ClipNode::Movie*, engine::ClipNode::Button*) {
                              body->GotoAndPlayMovie(movie, "breath");
                          });
    return sheep;
}

void listenTouchesAndKeys(engine::Layer* layer) {
    layer->listenToTouchesAllAtOnce();
    layer->listenToKeys();
}

void closeByBackButton(engine::Layer* layer) {
    if (sheep_new_main* yard = sheep_new_main::sharedsheep_new_main()) yard->busy = false;
    // Before the pop: the other way round, the pop would be cut off too.
    engine::AudioEngine::getInstance()->stopAllEffects();
    playEffect(kTapSound);
    layer->removeFromParentAndCleanup(true);
}

void closeOnBackKey(engine::Layer* layer) {
    engine::AudioEngine::getInstance()->stopAllEffects();
    playEffect(kTapSound);
    // Drops a praise sequence still waiting, so its close callback cannot run after the key.
    layer->stopAllActions();
    layer->unscheduleAllCallbacks();
    layer->removeFromParentAndCleanup(true);
}

void praiseAndClose(engine::Layer* layer, std::function<void()> shine,
                    std::function<void()> close) {
    // A draw of 5 gives 5 % 3 + 1 = 3, so language 1 plays good_3_1.mp3 and any other
    // good_3_0.mp3.
    const int n = engine::platform::crand() % 3 + 1;
    const int voice =
        engine::SettingsStore::getInstance()->getIntegerForKey("language") == 1 ? 1 : 0;
    char path[64] = {};
    std::snprintf(path, sizeof path, "snd/voice/good_%d_%d.mp3", n, voice);
    playEffect(path);
    playEffect("snd/sfx/success.mp3");

    std::vector<engine::FiniteTimeAction*> steps;
    // The shines come at 0.1, 0.3, 0.4, 0.6, 0.7, 0.9, 1.0 and 1.2 s; with the 2.0 s wait after
    // them, close runs at 3.2 s.
    for (int i = 0; i < 8; ++i) {
        steps.push_back(engine::DelayTime::create(i % 2 == 0 ? 0.1f : 0.2f));
        steps.push_back(engine::CallFunc::create(shine));
    }
    steps.push_back(engine::DelayTime::create(2.0f));
    steps.push_back(engine::CallFunc::create(std::move(close)));
    layer->runAction(engine::Sequence::create(steps));
}

void blinkShine(engine::Layer* layer, const engine::Size& visible) {
    std::mt19937 generator(engine::platform::deviceSeed());
    // On a 960 by 640 screen x falls between 130 and 830 and y between 70 and 570.
    const int x = uniform(generator, visible.width / 2 - 350, visible.width / 2 + 350);
    const int y = uniform(generator, visible.height / 2 - 250, visible.height / 2 + 250);
    engine::Sprite* shine = engine::Sprite::create("img/barn/barn_shine.png");
    shine->setPosition(static_cast<float>(x), static_cast<float>(y));
    shine->setScale(2.0f);
    shine->setOpacity(255);
    layer->addChild(shine, kShineZ);
    // The fades add up to 2.2 s, after which the sprite removes itself, so callers need not keep
    // track of it.
    shine->runAction(engine::Sequence::create(
        engine::FadeIn::create(0.3f), engine::FadeOut::create(0.2f), engine::FadeIn::create(0.4f),
        engine::FadeOut::create(0.5f), engine::FadeIn::create(0.4f), engine::FadeOut::create(0.4f),
        engine::RemoveSelf::create()));
}

}  // namespace care_layer
