/*
 * Builds a button and a hidden waiting screen in init(), then switches between the two by
 * visibility. A tap on the button passes a guard and goes on to Management without touching the
 * waiting screen; openWeb() and callBackclose() are the pair that swap the two. The layer serves
 * one stay on stage: onExit() strips the children and onEnter() does not rebuild them, so a new
 * visit needs a new layer.
 */
#include "parents/apps_layer.h"

#include <string>

#include "core/Management.h"
#include "engine/activity_indicator.h"
#include "engine/audio.h"
#include "engine/director.h"
#include "engine/label.h"
#include "engine/log.h"
#include "engine/menu.h"
#include "engine/texture_cache.h"

namespace {

// Not an owning reference: set in init() and cleared in onExit(), so it is null once the layer has
// left the stage.
apps_layer* liveInstance = nullptr;

constexpr const char* kPopSound = "snd/sfx/pop_small.wav";

void playPop() {
    engine::AudioEngine::getInstance()->playEffect(kPopSound, false, 1.0f, 0.0f, 1.0f);
}

}  // namespace

apps_layer* apps_layer::create() {
    auto* layer = new apps_layer();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

apps_layer* apps_layer::sharedapps_layer() {
    return liveInstance;
}

apps_layer::~apps_layer() {
    engine::log("apps_layer::~apps_layer()");
}

bool apps_layer::init() {
    if (!engine::Layer::init()) return false;
    liveInstance = this;
    visibleSize = engine::Director::getInstance()->getVisibleSize();
    const float w = visibleSize.width;
    const float h = visibleSize.height;

    overlay = engine::LayerColor::create(engine::Color4B(255, 255, 255, 255), w, h);
    // Depth decides what covers what: the opaque overlay at 10 stays below the menus at 30, and
    // the spinner goes on top at 100.
    addChild(overlay, 10);
    overlay->setVisible(false);

    const engine::Size box = overlay->getContentSize();
    overlayLabel = engine::Label::createWithSystemFont(
        "Connecting to Server...", "Arial", 32, engine::Size(box.width - 100, box.height - 100),
        engine::TextHAlignment::CENTER, engine::TextVAlignment::CENTER);
    overlayLabel->setAnchorPoint({0.5f, 0.5f});
    overlayLabel->setPosition(box.width / 2, box.height / 2 + 30);
    overlayLabel->setColor(engine::Color3B(102, 102, 102));
    overlay->addChild(overlayLabel);

    appsMenu = engine::singleButton("img/index_page/apps_bt.png", "more apps", {130, h - 107},
                                    [this](engine::Ref* sender) { callBackopen(sender); });
    addChild(appsMenu, 30);

    closeMenu = engine::singleButton("img/btn/btnx.png", "close", {w - 50, h - 40},
                                     [this](engine::Ref* sender) { callBackclose(sender); });
    addChild(closeMenu, 30);
    closeMenu->setVisible(false);
    return true;
}

void apps_layer::callBackopen(engine::Ref*) {
    // Quiet while the parents' page is shown over the title page, and once the title page has
    // asked for a scene change.
    if (Management::sharedManagement()->isPopupShown ||
        engine::Director::getInstance()->hasPendingScene())
        return;
    // A refused tap has returned by now, so it is neither reported nor heard.
    Management::sharedManagement()->sendAnalysisEvent(204);
    playPop();
    Management::sharedManagement()->openmoreAppsAndroid();
}

void apps_layer::openWeb() {
    // A second call without a close in between reuses the spinner instead of stacking another.
    if (!spinner) {
        spinner = engine::ActivityIndicator::create();
        spinner->setPosition(visibleSize.width / 2, visibleSize.height / 2);
        addChild(spinner, 100);
    }
    spinner->startAnimating();
    closeMenu->setVisible(true);
    overlay->setVisible(true);
    // At depth 30 the button would still show above the overlay, so it has to be hidden.
    appsMenu->setVisible(false);
}

void apps_layer::callBackclose(engine::Ref*) {
    if (spinner) {
        spinner->stopAnimating();
        spinner->removeFromParentAndCleanup(true);
        // Cleared so that the next openWeb() makes a fresh spinner instead of using the removed
        // one.
        spinner = nullptr;
    }
    overlay->setVisible(false);
    closeMenu->setVisible(false);
    appsMenu->setVisible(true);
    playPop();
}

void apps_layer::onEnter() {
    engine::Layer::onEnter();
}

void apps_layer::onExit() {
    liveInstance = nullptr;
    unscheduleAllCallbacks();
    removeAllChildren();
    closeMenu = appsMenu = nullptr;
    overlay = nullptr;
    spinner = nullptr;
    overlayLabel = nullptr;
    // Runs after the children are removed, since textures they still held would count as used.
    engine::Director::getInstance()->getTextureCache()->removeUnusedTextures();
    engine::Layer::onExit();
}
