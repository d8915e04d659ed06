// Stand-in until the scene is built.
#include "carrot/carrot_main.h"

#include "engine/director.h"
#include "engine/log.h"
#include "engine/texture_cache.h"

namespace {
carrot_main* liveInstance = nullptr;
}  // namespace

engine::Scene* carrot_main::createScene() {
    engine::Scene* scene = engine::Scene::create();
    if (carrot_main* layer = carrot_main::create()) scene->addChild(layer);
    return scene;
}

carrot_main* carrot_main::create() {
    auto* layer = new carrot_main();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

carrot_main* carrot_main::sharedcarrot_main() {
    return liveInstance;
}

carrot_main::~carrot_main() {
    engine::log("carrot_main::~carrot_main()");
}

bool carrot_main::init() {
    if (!engine::Layer::init()) return false;
    liveInstance = this;
    return true;
}

void carrot_main::onEnter() {
    engine::Layer::onEnter();
}

void carrot_main::onExit() {
    liveInstance = nullptr;
    unscheduleAllCallbacks();
    removeAllChildren();
    engine::Director::getInstance()->getTextureCache()->removeUnusedTextures();
    engine::Layer::onExit();
}
