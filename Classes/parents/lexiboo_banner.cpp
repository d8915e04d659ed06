/*
 * Puts one app icon in the promotion corner and opens a detail popup when it is tapped. init()
 * leaves placing and movement to promotion_corner and supplies the picture and the tap handler.
 * onExit() removes the icon and onEnter() does not bring it back, so each visit needs a newly
 * created layer.
 */
#include "parents/lexiboo_banner.h"

#include "core/PopupPattern.h"
#include "engine/director.h"
#include "engine/log.h"
#include "engine/menu.h"
#include "parents/lexiboo_detail.h"
#include "parents/promotion_corner.h"

namespace {
// The sister product always shows the first app picture.
constexpr int kIconApp = 1;
}  // namespace

lexiboo_banner* lexiboo_banner::create() {
    auto* layer = new lexiboo_banner();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

lexiboo_banner::~lexiboo_banner() {
    engine::log("lexiboo_banner::~lexiboo_banner()");
}

bool lexiboo_banner::init() {
    if (!engine::Layer::init()) return false;
    visibleSize = engine::Director::getInstance()->getVisibleSize();
    iconItem = promotion_corner::riseIntoCorner(
        this, visibleSize, promotion_corner::appIconPicture(kIconApp), "featured app",
        [this](engine::Ref* sender) { callbackapp(sender); });
    return true;
}

void lexiboo_banner::callbackapp(engine::Ref*) {
    PopupPattern::playButtonSound();
    // If the popup cannot be made, the tap gives just the sound.
    if (lexiboo_detail* popup = lexiboo_detail::create()) popup->show();
}

void lexiboo_banner::onEnter() {
    engine::Layer::onEnter();
    engine::log("lexiboo_banner");
}

void lexiboo_banner::onExit() {
    unscheduleAllCallbacks();
    removeAllChildren();
    // The icon went with the children, so the pointer is not kept.
    iconItem = nullptr;
    engine::Layer::onExit();
}
