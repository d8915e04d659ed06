/*
 * Runs the washing game as a layer over the yard. init builds the picture with the sponge and the
 * dirt spots; the spots find the layer through sharedsheep_clean, read scrubbing and raise
 * washedCount, and the sixth one cleaned calls clear. clear starts the praise, whose final step is
 * closeLayer, where the yard is told which sheep was washed. Leaving early by button or key skips
 * that report. onExit clears the shared pointer and the child pointers, so later callers find
 * null.
 */
#include "sheep/sheep_clean.h"

#include <cstdio>
#include <random>
#include <string>

#include "engine/action.h"
#include "engine/audio.h"
#include "engine/clip_node.h"
#include "engine/director.h"
#include "engine/event_dispatcher.h"
#include "engine/event_listener.h"
#include "engine/log.h"
#include "engine/menu.h"
#include "engine/particle_system.h"
#include "engine/platform.h"
#include "engine/settings_store.h"
#include "engine/sprite.h"
#include "engine/texture_cache.h"
#include "sheep/care_layer.h"
#include "sheep/dirt.h"
#include "sheep/sheep_new_main.h"
#include "sheep/sheep_normal.h"
#include "sheep/sponge.h"

namespace {

sheep_clean* liveInstance = nullptr;

// The shines (10) and the back button (12) of care_layer fall between sheep and dirt, and the
// sponge stays above the spots it rubs.
constexpr int kBucketZ = 1;
constexpr int kSheepZ = 5;
constexpr int kDirtZ = 14;
constexpr int kSpongeZ = 15;

}  // namespace

sheep_clean* sheep_clean::create() {
    auto* layer = new sheep_clean();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

sheep_clean* sheep_clean::sharedsheep_clean() {
    return liveInstance;
}

sheep_clean::~sheep_clean() {
    engine::log("sheep_clean::~sheep_clean()");
}

bool sheep_clean::init() {
    if (!engine::Layer::init()) return false;
    if (sheep_new_main* yard = sheep_new_main::sharedsheep_new_main()) sheepNo = yard->selectedNo;
    visibleSize = engine::Director::getInstance()->getVisibleSize();
    liveInstance = this;

    care_layer::startMusicIfSilent();
    scrubbing = false;
    backItem = care_layer::addBackButton(this, visibleSize,
                                         [this](engine::Ref* sender) { callbackHome(sender); });
    // Needs sheepNo and visibleSize, so it comes after both are set.
    createBG();
    washedCount = 0;
    return true;
}

void sheep_clean::createBG() {
    const float w = visibleSize.width;
    const float h = visibleSize.height;

    engine::Sprite* background = engine::Sprite::create("img/sheep_new/barn_sheep_2.png");
    background->setPosition(w / 2, h / 2);
    addChild(background, 0);

    engine::Sprite* bucket = engine::Sprite::create("img/sheep_new/barn_sheep_bg_bucket.png");
    bucket->setPosition(140, 120);
    addChild(bucket, kBucketZ);

    woolSheep =
        care_layer::addBreathingSheep(this, sheepNo, care_layer::kWoolLook, 700, 500,
                                      care_layer::woolSheepPlace(sheepNo, visibleSize), kSheepZ);

    spongeTool = sponge::gameWithName("lwf/sheep_soap/sheep_soap.lwf", 210, 180);
    if (spongeTool) {
        spongeTool->setPosition(150, 180);
        addChild(spongeTool, kSpongeZ);
    }

    // Offsets from the centre of the view: at 1280 by 720 the first spot lies at (570, 360) and
    // the second at (490, 450).
    const engine::Vec2 spots[6] = {
        {w / 2 - 70, h / 2},       {w / 2 - 150, h / 2 + 90}, {w / 2 - 210, h / 2 - 80},
        {w / 2 - 20, h / 2 - 140}, {w / 2 + 20, h / 2 + 130}, {w / 2 + 90, h / 2 - 140},
    };
    // The number of spots must match kSpots in dirt.cpp, which counts to six before it calls
    // clear.
    for (int i = 0; i < 6; ++i) {
        char path[64] = {};
        std::snprintf(path, sizeof path, "img/sheep_new/barn_sheep_obj_dirt0%d.png", i + 1);
        dirt* spot = dirt::gameWithName(path);
        if (!spot) continue;
        spot->setPosition(spots[i]);
        addChild(spot, kDirtZ);
    }
}

void sheep_clean::onEnter() {
    engine::Layer::onEnter();
    care_layer::listenTouchesAndKeys(this);
}

void sheep_clean::onExit() {
    liveInstance = nullptr;
    unscheduleAllCallbacks();
    removeAllChildren();
    spongeTool = nullptr;
    woolSheep = nullptr;
    backItem = nullptr;
    // Comes after the children are removed, since a texture still used by a sprite would stay in
    // the cache.
    engine::Director::getInstance()->getTextureCache()->removeUnusedTextures();
    engine::Layer::onExit();
}

void sheep_clean::onTouchesBegan(const std::vector<engine::Touch*>&, engine::Event*) {}

void sheep_clean::onTouchesMoved(const std::vector<engine::Touch*>& touches, engine::Event*) {
    // The bubbles follow where the finger moves, held sponge or not; they foam at the sponge.
    if (touches.empty() || !spongeTool || !spongeTool->soapParticle || !woolSheep) return;
    // The first touch of the event decides, and the test uses the sheep's bounding box, not its
    // outline.
    const bool overSheep =
        woolSheep->getBoundingBox().containsPoint(touches.front()->getLocation());
    spongeTool->soapParticle->setVisible(overSheep);
}

void sheep_clean::onTouchesEnded(const std::vector<engine::Touch*>&, engine::Event*) {
    // Lifting one finger hides the bubbles even while another is down; the next move over the
    // sheep shows them again.
    if (spongeTool && spongeTool->soapParticle) spongeTool->soapParticle->setVisible(false);
}

void sheep_clean::onKeyReleased(engine::KeyCode keyCode, engine::Event*) {
    if (keyCode != engine::KEY_BACK) return;
    // The yard hears the same key and leaves for the map; busy stays as it is.
    care_layer::closeOnBackKey(this);
}

void sheep_clean::clear() {
    // The praise closes the layer by itself, so the button is disabled to keep a tap from closing
    // it earlier. The Back key still works and ends the praise with the layer.
    if (backItem) backItem->setEnabled(false);
    if (spongeTool) spongeTool->setVisible(false);
    care_layer::praiseAndClose(
        this, [this] { playParticle(); }, [this] { closeLayer(); });
}

void sheep_clean::playParticle() {
    care_layer::blinkShine(this, visibleSize);
}

void sheep_clean::closeLayer() {
    const int washed = sheepNo;
    sheep_new_main* yard = sheep_new_main::sharedsheep_new_main();
    // The yard held the only reference: the layer is gone after this, so only locals are used.
    removeFromParentAndCleanup(true);
    if (!yard) return;
    // ClearSheep runs while the yard is still marked busy; the flag is cleared last.
    yard->ClearSheep(washed);
    yard->busy = false;
}

void sheep_clean::callbackHome(engine::Ref*) {
    care_layer::closeByBackButton(this);
}
