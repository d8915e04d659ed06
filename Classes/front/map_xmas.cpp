// Stand-in until the scene is built.
#include "front/map_xmas.h"

#include "engine/director.h"
#include "engine/log.h"
#include "engine/texture_cache.h"

namespace {
map_xmas* liveInstance = nullptr;
}  // namespace

engine::Scene* map_xmas::createScene() {
    engine::Scene* scene = engine::Scene::create();
    if (map_xmas* layer = map_xmas::create()) scene->addChild(layer);
    return scene;
}

map_xmas* map_xmas::create() {
    auto* layer = new map_xmas();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

map_xmas* map_xmas::sharedmap_xmas() {
    return liveInstance;
}

map_xmas::~map_xmas() {
    engine::log("map_xmas::~map_xmas()");
}

bool map_xmas::init() {
    if (!engine::Layer::init()) return false;
    liveInstance = this;
    return true;
}

void map_xmas::onEnter() {
    engine::Layer::onEnter();
}

void map_xmas::onExit() {
    liveInstance = nullptr;
    unscheduleAllCallbacks();
    removeAllChildren();
    engine::Director::getInstance()->getTextureCache()->removeUnusedTextures();
    engine::Layer::onExit();
}
