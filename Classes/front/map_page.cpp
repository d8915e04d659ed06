// Stand-in until the scene is built.
#include "front/map_page.h"

#include "engine/director.h"
#include "engine/log.h"
#include "engine/texture_cache.h"

namespace {
map_page* liveInstance = nullptr;
}  // namespace

engine::Scene* map_page::createScene() {
    engine::Scene* scene = engine::Scene::create();
    if (map_page* layer = map_page::create()) scene->addChild(layer);
    return scene;
}

map_page* map_page::create() {
    auto* layer = new map_page();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

map_page* map_page::sharedmap_page() {
    return liveInstance;
}

map_page::~map_page() {
    engine::log("map_page::~map_page()");
}

bool map_page::init() {
    if (!engine::Layer::init()) return false;
    liveInstance = this;
    return true;
}

void map_page::onEnter() {
    engine::Layer::onEnter();
}

void map_page::onExit() {
    liveInstance = nullptr;
    unscheduleAllCallbacks();
    removeAllChildren();
    engine::Director::getInstance()->getTextureCache()->removeUnusedTextures();
    engine::Layer::onExit();
}
