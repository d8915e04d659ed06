/*
 * Picks an app number once, in init, and uses it both for the corner icon and for the gate a tap
 * opens, so the question and the picture concern the same app. The ChinaMarket setting is read at
 * each tap, not stored.
 */
#include "parents/moreapps.h"

#include "core/Management.h"
#include "core/PopupPattern.h"
#include "engine/director.h"
#include "engine/log.h"
#include "engine/menu.h"
#include "engine/platform.h"
#include "engine/settings_store.h"
#include "parents/popup_apps.h"
#include "parents/promotion_corner.h"

moreapps* moreapps::create() {
    auto* layer = new moreapps();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

moreapps::~moreapps() {
    engine::log("moreapps::~moreapps()");
}

bool moreapps::init() {
    if (!engine::Layer::init()) return false;
    visibleSize = engine::Director::getInstance()->getVisibleSize();
    // For a non-negative draw the remainder is 0 to 5 and the added 1 makes it 1 to 6: a draw of
    // 17 leaves 5, so app 6.
    appNo = engine::platform::crand() % 6 + 1;
    iconItem = promotion_corner::riseIntoCorner(
        this, visibleSize, promotion_corner::appIconPicture(appNo), "more apps",
        [this](engine::Ref* sender) { callbackapp(sender); });
    return true;
}

void moreapps::callbackapp(engine::Ref*) {
    PopupPattern::playButtonSound();
    if (engine::SettingsStore::getInstance()->getBoolForKey("ChinaMarket")) {
        Management::sharedManagement()->moreApps(0);
        return;
    }
    if (popup_apps* gate = popup_apps::create()) {
        gate->index = appNo;
        gate->show();
    }
}

void moreapps::onEnter() {
    engine::Layer::onEnter();
    engine::log("moreapps");
}

void moreapps::onExit() {
    unscheduleAllCallbacks();
    removeAllChildren();
    // The button went with the children above, so the kept pointer must not outlive them.
    iconItem = nullptr;
    engine::Layer::onExit();
}
