/*
 * Builds a panel over the running scene, with badge cards that scroll behind a fixed window.
 * init() only makes the close button, remembers the scene and starts listening for touches; show()
 * then creates everything else, reads the state of the badges from the settings store and attaches
 * the popup. The close button ends it through dismiss(), while onExit() covers a scene that goes
 * away first; both work on the same creation reference.
 */
#include "front/popup_badge.h"

#include <cstdio>

#include "engine/director.h"
#include "engine/log.h"
#include "engine/menu.h"
#include "engine/settings_store.h"
#include "engine/sprite.h"
#include "front/badge.h"
#include "front/badge_awards.h"

namespace {
constexpr const char* kPanel = "img/badge/barn_bad_bg.png";
constexpr const char* kCloseButton = "img/btn/bt_popup_end.png";
constexpr float kPopInSeconds = 0.3f;

// The list: a 500-point window onto 1200 points of content, opened at its top (heights 690 to
// 1190 in view), 50 points above the panel's foot.
constexpr float kViewHeight = 500;
constexpr float kContentHeight = 1200;
// The end of travel would be 500 - 1200 = -700, so the list opens 10 points short of it.
constexpr float kInitialOffsetY = -690;
constexpr float kListBottom = 50;
constexpr float kTitleY = 1100;

// Four cards a row, first column at 135, 200 apart. The row of 17 to 20 stands at the top, above
// the row of 1 to 4.
constexpr float kFirstColumnX = 135;
constexpr float kColumnStep = 200;
// The number of a row's first card and the height of its four cards above the content's foot.
struct Row {
    int first;
    float y;
};
constexpr Row kRows[] = {{1, 700}, {5, 500}, {9, 300}, {13, 100}, {17, 900}};

int storedInt(const char* key) {
    return engine::SettingsStore::getInstance()->getIntegerForKey(key);
}
}  // namespace

popup_badge* popup_badge::create() {
    return PopupPattern::create<popup_badge>();
}

popup_badge::~popup_badge() {
    engine::log("popup_badge::~popup_badge()");
}

bool popup_badge::init() {
    // No base layer init: the popup has no size of its own and lays out in window coordinates.
    index = 0;
    closeItem = engine::MenuItemImage::create(
        kCloseButton, kCloseButton, [this](engine::Ref* sender) { popup_badge_onClickOk(sender); });
    closeItem->setName("close");
    // show() attaches the popup to this scene, the one running at creation.
    scene = engine::Director::getInstance()->getRunningScene();
    PopupPattern::listenSwallowing(this);
    return true;
}

// Claims every touch, so with the swallowing listener from init() a tap beside the panel does not
// reach what lies below.
bool popup_badge::onTouchBegan(engine::Touch*, engine::Event*) {
    return true;
}

void popup_badge::onTouchMoved(engine::Touch*, engine::Event*) {}

void popup_badge::onTouchEnded(engine::Touch*, engine::Event*) {}

void popup_badge::scrollViewDidScroll(engine::ScrollView*) {}

void popup_badge::scrollViewDidZoom(engine::ScrollView*) {}

// Call once per popup: no check is made for an earlier call, and a second one would add another
// veil and panel.
void popup_badge::show() {
    const engine::Size win = engine::Director::getInstance()->getWinSize();

    addChild(
        engine::LayerColor::create(engine::Color4B(255, 255, 255, 100), win.width, win.height));

    bg = engine::Sprite::create(kPanel);
    bg->setPosition(win.width / 2, win.height / 2);
    addChild(bg);
    const engine::Size panel = bg->getContentSize();

    // Only 500 points high although its children stand as high as 1100; the clipping is left to
    // the scroll view.
    contentLayer = engine::Layer::create();
    contentLayer->setContentSize(engine::Size(panel.width, kViewHeight));
    contentLayer->setAnchorPoint({0, 0});
    contentLayer->setPosition(0, 0);

    scrollView = engine::ScrollView::create(engine::Size(panel.width, kViewHeight));
    scrollView->setContentSize(engine::Size(panel.width, kContentHeight));
    scrollView->setContentOffset(engine::Vec2(0, kInitialOffsetY), false);
    scrollView->setDelegate(this);
    scrollView->setBounceable(true);
    scrollView->setAnchorPoint({0, 0});
    scrollView->setPosition(0, kListBottom);
    scrollView->setClippingToBounds(true);
    scrollView->addChild(contentLayer);
    scrollView->setDirection(engine::ScrollView::Direction::VERTICAL);
    bg->addChild(scrollView);

    char path[128] = {};
    std::snprintf(path, sizeof path, "img/badge/barn_bad_tx_%d.png", storedInt("language"));
    engine::Sprite* title = engine::Sprite::create(path);
    title->setPosition(panel.width / 2, kTitleY);
    contentLayer->addChild(title);

    // Rebuilt from the store on every opening.
    for (const Row& row : kRows) {
        // Card 7 is in the row starting at 5 with i = 2, so it stands at x = 135 + 2 * 200 = 535,
        // y = 500.
        for (int i = 0; i < 4; ++i) {
            const int number = row.first + i;
            std::snprintf(path, sizeof path, "img/badge/barn_bad_bt%02d.png", number);
            const int earned = storedInt(badgeKey(number).c_str());
            // A card that cannot be made leaves a gap; the others keep their places.
            if (badge* card = badge::gameWithName(path, earned, number)) {
                card->setPosition(kFirstColumnX + kColumnStep * static_cast<float>(i), row.y);
                contentLayer->addChild(card);
            }
        }
    }

    // Hung on the panel, not on the content layer, so it stays put while the list scrolls.
    bg->addChild(PopupPattern::buttonMenu(closeItem, {panel.width - 50, panel.height - 30}));

    PopupPattern::popIn(bg, kPopInSeconds);
    PopupPattern::attach(this, scene);
}

void popup_badge::dismiss() {
    creation_.dismiss(this);
}

void popup_badge::setIndex(int i) {
    index = i;
}

void popup_badge::popup_badge_onClickOk(engine::Ref*) {
    PopupPattern::playButtonSound();
    // Comes last, because the popup may be gone once its creation reference is given up.
    dismiss();
}

void popup_badge::callbackBadge(engine::Ref*) {
    PopupPattern::playButtonSound();
}

void popup_badge::onExit() {
    creation_.abandonOnExit(this);
    engine::Layer::onExit();
}
