// Stand-in until the scene is built.
#include "barn/barn_main.h"

#include "engine/director.h"
#include "engine/log.h"
#include "engine/texture_cache.h"

namespace {
barn_main* liveInstance = nullptr;
}  // namespace

engine::Scene* barn_main::createScene() {
    engine::Scene* scene = engine::Scene::create();
    if (barn_main* layer = barn_main::create()) scene->addChild(layer);
    return scene;
}

barn_main* barn_main::create() {
    auto* layer = new barn_main();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

barn_main* barn_main::sharedbarn_main() {
    return liveInstance;
}

barn_main::~barn_main() {
    engine::log("barn_main::~barn_main()");
}

bool barn_main::init() {
    if (!engine::Layer::init()) return false;
    liveInstance = this;
    return true;
}

void barn_main::onEnter() {
    engine::Layer::onEnter();
}

void barn_main::onExit() {
    liveInstance = nullptr;
    unscheduleAllCallbacks();
    removeAllChildren();
    engine::Director::getInstance()->getTextureCache()->removeUnusedTextures();
    engine::Layer::onExit();
}
