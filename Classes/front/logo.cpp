#include "front/logo.h"

#include "core/Management.h"
#include "core/SceneChanges.h"
#include "engine/action.h"
#include "engine/audio.h"
#include "engine/director.h"
#include "engine/log.h"
#include "engine/texture_cache.h"

namespace {
constexpr float kShowSeconds = 3.5f;
constexpr float kSoundDelay = 0.2f;
// The clip's stage is 1400 points wide; it hangs from the top of the 768-point design screen.
constexpr float kClipHalfWidth = 700.0f;
constexpr float kDesignTop = 768.0f;
}  // namespace

engine::Scene* logo::createScene() {
    engine::Scene* scene = engine::Scene::create();
    if (logo* layer = logo::create()) scene->addChild(layer);
    return scene;
}

logo* logo::create() {
    auto* layer = new logo();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

logo::~logo() {
    engine::log("logo::~logo()");
}

bool logo::init() {
    if (!engine::Layer::init()) return false;
    visibleSize = engine::Director::getInstance()->getVisibleSize();
    createBG();
    // Both timers are actions on the layer, so they stand still while the app is in the
    // background and go on with the time left when it returns.
    runAction(engine::Sequence::create(engine::DelayTime::create(kShowSeconds),
                                       engine::CallFunc::create([this] { gotoNext(); })));
    runAction(engine::Sequence::create(engine::DelayTime::create(kSoundDelay),
                                       engine::CallFunc::create([this] { sayTxt(); })));
    // The logo runs once per launch, so the host hears of the start once per launch.
    Management::sharedManagement()->sendAnalysisEventAndroidStart();
    return true;
}

void logo::createBG() {
    auto* bg = engine::LayerColor::create(engine::Color4B(255, 255, 255, 255), visibleSize.width,
                                          visibleSize.height);
    bg->setPosition(0, 0);
    addChild(bg, 0);

    clipNode = engine::ClipNode::create("lwf/quillmoth_logo_line/quillmoth_logo_line.lwf");
    if (clipNode) {
        clipNode->setPosition(visibleSize.width / 2 - kClipHalfWidth, kDesignTop);
        addChild(clipNode, 1);
    }
}

void logo::gotoNext() {
    goToIntro();
}

void logo::sayTxt() {
    engine::AudioEngine::getInstance()->playEffect("snd/logo.mp3", false, 1.0f, 0.0f, 1.0f);
}

void logo::onEnter() {
    engine::Layer::onEnter();
}

void logo::onExit() {
    unscheduleAllCallbacks();
    removeAllChildren();
    clipNode = nullptr;
    engine::Director::getInstance()->getTextureCache()->removeUnusedTextures();
    engine::Layer::onExit();
}
