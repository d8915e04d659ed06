// Stand-in until the scene is built.
#include "front/index_page.h"

#include "engine/director.h"
#include "engine/log.h"
#include "engine/texture_cache.h"

namespace {
index_page* liveInstance = nullptr;
}  // namespace

engine::Scene* index_page::createScene() {
    engine::Scene* scene = engine::Scene::create();
    if (index_page* layer = index_page::create()) scene->addChild(layer);
    return scene;
}

index_page* index_page::create() {
    auto* layer = new index_page();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

index_page* index_page::sharedindex_page() {
    return liveInstance;
}

index_page::~index_page() {
    engine::log("index_page::~index_page()");
}

bool index_page::init() {
    if (!engine::Layer::init()) return false;
    liveInstance = this;
    return true;
}

void index_page::onEnter() {
    engine::Layer::onEnter();
}

void index_page::onExit() {
    liveInstance = nullptr;
    unscheduleAllCallbacks();
    removeAllChildren();
    engine::Director::getInstance()->getTextureCache()->removeUnusedTextures();
    engine::Layer::onExit();
}
