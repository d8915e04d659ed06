// Stand-in until the scene is built.
#include "sheep/sheep_new_main.h"

#include "engine/director.h"
#include "engine/log.h"
#include "engine/texture_cache.h"

namespace {
sheep_new_main* liveInstance = nullptr;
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
    delete layer;
    return nullptr;
}

sheep_new_main* sheep_new_main::sharedsheep_new_main() {
    return liveInstance;
}

sheep_new_main::~sheep_new_main() {
    engine::log("sheep_new_main::~sheep_new_main()");
}

bool sheep_new_main::init() {
    if (!engine::Layer::init()) return false;
    liveInstance = this;
    return true;
}

void sheep_new_main::onEnter() {
    engine::Layer::onEnter();
}

void sheep_new_main::onExit() {
    liveInstance = nullptr;
    unscheduleAllCallbacks();
    removeAllChildren();
    engine::Director::getInstance()->getTextureCache()->removeUnusedTextures();
    engine::Layer::onExit();
}
