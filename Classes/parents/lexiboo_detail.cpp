#include "parents/lexiboo_detail.h"

#include "core/Management.h"
#include "engine/director.h"
#include "engine/log.h"
#include "engine/menu.h"
#include "engine/settings_store.h"
#include "engine/sprite.h"
#include "parents/promotion_corner.h"

namespace {
constexpr const char* kKoreanPicture = "img/moreapps/1500x768_1.png";
// English and Chinese share this one.
constexpr const char* kPicture = "img/moreapps/1500x768_0.png";
constexpr const char* kCloseButton = "img/moreapps/x.png";
constexpr int kPictureZOrder = 10;
constexpr int kCloseZOrder = 12;
}  // namespace

lexiboo_detail* lexiboo_detail::create() {
    return PopupPattern::create<lexiboo_detail>();
}

lexiboo_detail::~lexiboo_detail() {
    engine::log("lexiboo_detail::~lexiboo_detail()");
}

bool lexiboo_detail::init() {
    // No base layer init: the popup has no size of its own and lays out in window coordinates.
    index = 0;
    scene = engine::Director::getInstance()->getRunningScene();
    PopupPattern::listenSwallowing(this);
    return true;
}

// The close button's menu answers its own taps first; every other touch on the screen lands here.
bool lexiboo_detail::onTouchBegan(engine::Touch*, engine::Event*) {
    return true;
}

void lexiboo_detail::onTouchMoved(engine::Touch*, engine::Event*) {}

void lexiboo_detail::onTouchEnded(engine::Touch*, engine::Event*) {
    Management::sharedManagement()->openLexiboo();
}

void lexiboo_detail::show() {
    const engine::Size win = engine::Director::getInstance()->getWinSize();

    addChild(engine::LayerColor::create(engine::Color4B(0, 0, 0, 100), win.width, win.height));

    const int language = engine::SettingsStore::getInstance()->getIntegerForKey("language");
    bg = engine::Sprite::create(language == 1 ? kKoreanPicture : kPicture);
    bg->setPosition(promotion_corner::aboveScreen(win));
    addChild(bg, kPictureZOrder);

    closeItem = engine::MenuItemImage::create(
        kCloseButton, kCloseButton, [this](engine::Ref* s) { lexiboo_detail_onClose(s); });
    closeItem->setName("close");
    engine::Menu* closeMenu = engine::Menu::create(closeItem);
    closeMenu->setPosition(win.width - 60, win.height - 60);
    addChild(closeMenu, kCloseZOrder);

    promotion_corner::dropIn(bg, win);
    PopupPattern::attach(this, scene);
}

void lexiboo_detail::lexiboo_detail_onClose(engine::Ref*) {
    PopupPattern::playButtonSound();
    dismiss();
}

void lexiboo_detail::dismiss() {
    creation_.dismiss(this);
}

void lexiboo_detail::onExit() {
    // The map went while the popup was open: the popup goes with it instead of leaking.
    creation_.abandonOnExit(this);
    engine::Layer::onExit();
}
