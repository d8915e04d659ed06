#include "parents/shop_detail.h"

#include <string>

#include "core/Management.h"
#include "engine/director.h"
#include "engine/log.h"
#include "engine/menu.h"
#include "engine/settings_store.h"
#include "engine/sprite.h"
#include "parents/promotion_corner.h"

namespace {

constexpr const char* kBoard = "img/shop/shop_bg_00.png";
constexpr const char* kChinaBoard = "img/shop/shop_bg_02.png";
constexpr const char* kCloseButton = "img/shop/bt_popup_end.png";
constexpr const char* kBanner1 = "img/moreapps/big_1.png";
constexpr const char* kBanner2 = "img/moreapps/big_2.png";
constexpr int kBoardZOrder = 10;
constexpr int kButtonZOrder = 12;
constexpr float kBannerScale = 1.65f;
constexpr int kBanner1App = 101;
constexpr int kBanner2App = 102;

// One button in a menu of its own, added to `parent`.
engine::MenuItemImage* addButton(engine::Node* parent, const std::string& picture,
                                 const std::string& name, const engine::Vec2& position,
                                 engine::MenuItem::Callback callback) {
    engine::MenuItemImage* item = nullptr;
    parent->addChild(engine::singleButton(picture, name, position, std::move(callback), &item),
                     kButtonZOrder);
    return item;
}

std::string appName(int n) {
    return "app " + std::to_string(n);
}

// The tag of the node that sent a tap (-1, the engine's "no tag", for anything else).
int senderTag(engine::Ref* sender) {
    auto* node = dynamic_cast<engine::Node*>(sender);
    return node ? node->getTag() : -1;
}

}  // namespace

shop_detail* shop_detail::create() {
    return PopupPattern::create<shop_detail>();
}

shop_detail::~shop_detail() {
    engine::log("shop_detail::~shop_detail()");
}

bool shop_detail::init() {
    // No base layer init: the panel has no size of its own and lays out in window coordinates.
    index = 0;
    scene = engine::Director::getInstance()->getRunningScene();
    PopupPattern::listenSwallowing(this);
    return true;
}

// Every touch is taken, so nothing under the panel reacts.
bool shop_detail::onTouchBegan(engine::Touch*, engine::Event*) {
    return true;
}

void shop_detail::onTouchMoved(engine::Touch*, engine::Event*) {}

void shop_detail::onTouchEnded(engine::Touch*, engine::Event*) {}

void shop_detail::show() {
    const engine::Size win = engine::Director::getInstance()->getWinSize();

    addChild(engine::LayerColor::create(engine::Color4B(0, 0, 0, 100), win.width, win.height));

    const bool chinaMarket = engine::SettingsStore::getInstance()->getBoolForKey("ChinaMarket");
    bg = engine::Sprite::create(chinaMarket ? kChinaBoard : kBoard);
    bg->setPosition(promotion_corner::aboveScreen(win));
    addChild(bg, kBoardZOrder);
    const float centre = bg->getContentSize().width / 2;

    auto onApp = [this](engine::Ref* sender) { shop_detail_apps(sender); };
    // Apps 1 to 5 on the upper row, 6 to 10 on the lower one; the tag carries the app number.
    for (int i = 0; i < 5; ++i)
        addButton(bg, promotion_corner::appIconPicture(i + 1), appName(i + 1),
                  {centre - 380 + 190 * i, 270}, onApp)
            ->setTag(i + 1);
    for (int i = 0; i < 5; ++i)
        addButton(bg, promotion_corner::appIconPicture(i + 6), appName(i + 6),
                  {centre - 380 + 190 * i, 100}, onApp)
            ->setTag(i + 6);

    // On the panel itself, not on the board: it stands in the screen corner from the start.
    closeItem = addButton(this, kCloseButton, "close", {win.width - 60, win.height - 60},
                          [this](engine::Ref* sender) { shop_detail_onClose(sender); });

    addButton(bg, kBanner1, "featured app 1", {centre - 260, 520}, [this](engine::Ref* sender) {
        shop_big1(sender);
    })->setScale(kBannerScale);
    addButton(bg, kBanner2, "featured app 2", {centre + 260, 520}, [this](engine::Ref* sender) {
        shop_big2(sender);
    })->setScale(kBannerScale);

    promotion_corner::dropIn(bg, win);
    PopupPattern::attach(this, scene);
}

void shop_detail::shop_detail_apps(engine::Ref* sender) {
    PopupPattern::playButtonSound();
    const int app = senderTag(sender);
    engine::log("%d", app);
    Management::sharedManagement()->crosspromotion(app);
}

void shop_detail::shop_big1(engine::Ref*) {
    PopupPattern::playButtonSound();
    Management::sharedManagement()->crosspromotion(kBanner1App);
}

void shop_detail::shop_big2(engine::Ref*) {
    PopupPattern::playButtonSound();
    Management::sharedManagement()->crosspromotion(kBanner2App);
}

void shop_detail::shop_detail_onClose(engine::Ref*) {
    PopupPattern::playButtonSound();
    dismiss();
}

void shop_detail::shop_detail_shop(engine::Ref* sender) {
    PopupPattern::playButtonSound();
    Management::sharedManagement()->openShop(senderTag(sender));
}

void shop_detail::dismiss() {
    creation_.dismiss(this);
}

void shop_detail::onExit() {
    // The map went while the panel was open: the panel goes with it instead of leaking.
    creation_.abandonOnExit(this);
    engine::Layer::onExit();
}
