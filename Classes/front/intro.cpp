/*
 * Runs a splash whose whole course is fixed in init: the white page and the clip are laid out,
 * then two independent timers on the layer lead to the voice and to the title scene. Touches are
 * listened for from onEnter but reach empty handlers, so nothing changes that course. onExit
 * empties the layer before unused textures are dropped.
 */
#include "front/intro.h"

#include "core/SceneChanges.h"
#include "engine/action.h"
#include "engine/audio.h"
#include "engine/director.h"
#include "engine/event_dispatcher.h"
#include "engine/event_listener.h"
#include "engine/log.h"
#include "engine/texture_cache.h"

namespace {
constexpr float kShowSeconds = 3.5f;
constexpr float kVoiceDelay = 1.0f;
// The clip's stage is 1024 points wide; it hangs from the top of the 768-point design screen.
constexpr float kClipHalfWidth = 512.0f;
constexpr float kDesignTop = 768.0f;
}  // namespace

engine::Scene* intro::createScene() {
    engine::Scene* scene = engine::Scene::create();
    if (intro* layer = intro::create()) scene->addChild(layer);
    return scene;
}

// Until init succeeds the object belongs to this function, which deletes it on failure. After
// autorelease the caller must add it to a parent to keep it.
intro* intro::create() {
    auto* layer = new intro();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

intro::~intro() {
    engine::log("intro::~intro()");
}

bool intro::init() {
    if (!engine::Layer::init()) return false;
    visibleSize = engine::Director::getInstance()->getVisibleSize();
    createBG();
    // Actions on the layer: they start counting when the layer enters and pause with the loop.
    runAction(engine::Sequence::create(engine::DelayTime::create(kShowSeconds),
                                       engine::CallFunc::create([this] { gotoNext(); })));
    // The voice starts 1.0 s in, which leaves it 2.5 s before the scene changes at 3.5 s.
    runAction(engine::Sequence::create(engine::DelayTime::create(kVoiceDelay),
                                       engine::CallFunc::create([this] { saytxt(); })));
    return true;
}

void intro::createBG() {
    auto* bg = engine::LayerColor::create(engine::Color4B(255, 255, 255, 255), visibleSize.width,
                                          visibleSize.height);
    bg->setPosition(0, 0);
    addChild(bg, 0);

    clipNode = engine::ClipNode::create("lwf/logo_ani/logo_ani.lwf");
    // Without a clip the page stays white, and the timers still carry it on to the title.
    if (clipNode) {
        clipNode->setPosition(visibleSize.width / 2 - kClipHalfWidth, kDesignTop);
        clipNode->setScale(1.0f);
        addChild(clipNode, 1);
    }
}

void intro::gotoNext() {
    goToTitle();
}

void intro::saytxt() {
    engine::AudioEngine::getInstance()->playEffect("snd/voice/brand.mp3", false, 1.0f, 0.0f, 1.0f);
}

void intro::onEnter() {
    engine::Layer::onEnter();
    listenToTouchesAllAtOnce();
}

void intro::onExit() {
    unscheduleAllCallbacks();
    // Children go first, because textures they still hold would count as used; clipNode would then
    // dangle, so it is cleared.
    removeAllChildren();
    clipNode = nullptr;
    engine::Director::getInstance()->getTextureCache()->removeUnusedTextures();
    engine::Layer::onExit();
}

void intro::onTouchesBegan(const std::vector<engine::Touch*>&, engine::Event*) {}

void intro::onTouchesMoved(const std::vector<engine::Touch*>&, engine::Event*) {}

void intro::onTouchesEnded(const std::vector<engine::Touch*>&, engine::Event*) {}
