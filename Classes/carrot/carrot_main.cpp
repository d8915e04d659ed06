/*
 * Builds the farm form as a one-layer scene and keeps a file-local pointer to the running game,
 * set and cleared through setLive.
 */
#include "carrot/carrot_main.h"

#include "engine/log.h"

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

// A leaving layer clears the pointer only while it is still its own, so a newer layer's
// registration survives.
void carrot_main::setLive(bool live) {
    if (live)
        liveInstance = this;
    else if (liveInstance == this)
        liveInstance = nullptr;
}
