// Stand-in until the scene is built.
#include "carrot/carrot_main_xmas.h"

#include "engine/director.h"
#include "engine/log.h"
#include "engine/texture_cache.h"

namespace {
carrot_main_xmas* liveInstance = nullptr;
}  // namespace

engine::Scene* carrot_main_xmas::createScene() {
    engine::Scene* scene = engine::Scene::create();
    if (carrot_main_xmas* layer = carrot_main_xmas::create()) scene->addChild(layer);
    return scene;
}

carrot_main_xmas* carrot_main_xmas::create() {
    auto* layer = new carrot_main_xmas();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

carrot_main_xmas* carrot_main_xmas::sharedcarrot_main_xmas() {
    return liveInstance;
}

carrot_main_xmas::~carrot_main_xmas() {
    engine::log("carrot_main_xmas::~carrot_main_xmas()");
}

bool carrot_main_xmas::init() {
    if (!engine::Layer::init()) return false;
    liveInstance = this;
    return true;
}

void carrot_main_xmas::onEnter() {
    engine::Layer::onEnter();
}

void carrot_main_xmas::onExit() {
    liveInstance = nullptr;
    unscheduleAllCallbacks();
    removeAllChildren();
    engine::Director::getInstance()->getTextureCache()->removeUnusedTextures();
    engine::Layer::onExit();
}
