/*
 * Places a button through promotion_corner and opens a new shop_detail panel for each tap. The
 * layer keeps a pointer to the button but none to the panel, which closes and releases itself.
 */
#include "parents/shop.h"

#include "core/PopupPattern.h"
#include "engine/director.h"
#include "engine/log.h"
#include "engine/menu.h"
#include "parents/promotion_corner.h"
#include "parents/shop_detail.h"

namespace {
constexpr const char* kButton = "img/shop/shop_bt02_00.png";
constexpr float kButtonScale = 0.8f;
}  // namespace

shop* shop::create() {
    auto* layer = new shop();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

shop::~shop() {
    engine::log("shop::~shop()");
}

bool shop::init() {
    if (!engine::Layer::init()) return false;
    visibleSize = engine::Director::getInstance()->getVisibleSize();
    shopItem =
        promotion_corner::riseIntoCorner(this, visibleSize, kButton, "app shop",
                                         [this](engine::Ref* sender) { callbackapp(sender); });
    // Has to follow riseIntoCorner, which sets the scale to 1 itself; the rise changes only the
    // position, so 0.8 holds throughout.
    shopItem->setScale(kButtonScale);
    return true;
}

void shop::callbackapp(engine::Ref*) {
    PopupPattern::playButtonSound();
    if (shop_detail* panel = shop_detail::create()) panel->show();
}

void shop::onEnter() {
    engine::Layer::onEnter();
    engine::log("shop");
}

void shop::onExit() {
    unscheduleAllCallbacks();
    removeAllChildren();
    // The button was removed with the children, so the pointer is dropped too.
    shopItem = nullptr;
    engine::Layer::onExit();
}
