/*
 * Puts one randomly chosen app icon on a layer and opens a new shop_detail panel on a tap. The
 * button is built once, in init, and onExit strips the layer, so a layer that has left the stage
 * has no icon to show again.
 */
#include "parents/shop_icn.h"

#include "core/PopupPattern.h"
#include "engine/director.h"
#include "engine/log.h"
#include "engine/menu.h"
#include "engine/platform.h"
#include "parents/promotion_corner.h"
#include "parents/shop_detail.h"

shop_icn* shop_icn::create() {
    auto* layer = new shop_icn();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

shop_icn::~shop_icn() {
    engine::log("shop_icn::~shop_icn()");
}

bool shop_icn::init() {
    if (!engine::Layer::init()) return false;
    visibleSize = engine::Director::getInstance()->getVisibleSize();
    // A small choice: the C library's generator, like every other small choice of the game.
    const int app = engine::platform::crand() % 10 + 1;
    // app runs from 1 to 10: a draw of 27 gives 7 + 1 = 8.
    iconItem = promotion_corner::riseIntoCorner(
        this, visibleSize, promotion_corner::appIconPicture(app), "app shop",
        [this](engine::Ref* sender) { callbackapp(sender); });
    return true;
}

void shop_icn::callbackapp(engine::Ref*) {
    PopupPattern::playButtonSound();
    if (shop_detail* panel = shop_detail::create()) panel->show();
}

void shop_icn::onEnter() {
    engine::Layer::onEnter();
    engine::log("shop_icn");
}

void shop_icn::onExit() {
    unscheduleAllCallbacks();
    removeAllChildren();
    // The children were just removed, so the old pointer could dangle.
    iconItem = nullptr;
    engine::Layer::onExit();
}
