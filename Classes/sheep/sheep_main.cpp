// Stand-in until the scene is built.
#include "sheep/sheep_main.h"

#include "engine/director.h"
#include "engine/log.h"
#include "engine/texture_cache.h"

namespace {
sheep_main* liveInstance = nullptr;
}  // namespace

engine::Scene* sheep_main::createScene() {
    engine::Scene* scene = engine::Scene::create();
    if (sheep_main* layer = sheep_main::create()) scene->addChild(layer);
    return scene;
}

sheep_main* sheep_main::create() {
    auto* layer = new sheep_main();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

sheep_main* sheep_main::sharedsheep_main() {
    return liveInstance;
}

sheep_main::~sheep_main() {
    engine::log("sheep_main::~sheep_main()");
}

bool sheep_main::init() {
    if (!engine::Layer::init()) return false;
    liveInstance = this;
    return true;
}

void sheep_main::onEnter() {
    engine::Layer::onEnter();
}

void sheep_main::onExit() {
    liveInstance = nullptr;
    unscheduleAllCallbacks();
    removeAllChildren();
    engine::Director::getInstance()->getTextureCache()->removeUnusedTextures();
    engine::Layer::onExit();
}
