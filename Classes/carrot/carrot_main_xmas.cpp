/*
 * Builds the Christmas form as a one-layer scene and tracks the running game in its own file-local
 * pointer, separate from the farm's.
 */
#include "carrot/carrot_main_xmas.h"

#include "engine/log.h"

namespace {
carrot_main_xmas* liveInstance = nullptr;
}  // namespace

engine::Scene* carrot_main_xmas::createScene() {
    engine::Scene* scene = engine::Scene::create();
    if (carrot_main_xmas* layer = carrot_main_xmas::create()) scene->addChild(layer);
    return scene;
}

// A layer whose init fails is deleted here and null returned; createScene then hands back a scene
// with no layer in it.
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

void carrot_main_xmas::setLive(bool live) {
    if (live)
        liveInstance = this;
    else if (liveInstance == this)
        liveInstance = nullptr;
}
