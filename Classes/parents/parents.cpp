/*
 * Builds a page in two parts with different lifetimes. The frame (background, bar and close
 * button) is made once in init, while createScroll makes the scroll with its links for one opening
 * and removeScroll drops it on closing. Two flags outside the page follow its state: Management's
 * isPopupShown is set by createScroll and cleared by callbackClose, which also clears the title
 * page's parentsOpen. The company and review callbacks check parentsOpen first and then hand over
 * to Management.
 */
#include "parents/parents.h"

#include <string>

#include "core/Management.h"
#include "engine/action.h"
#include "engine/audio.h"
#include "engine/director.h"
#include "engine/event_dispatcher.h"
#include "engine/event_listener.h"
#include "engine/log.h"
#include "engine/menu.h"
#include "engine/settings_store.h"
#include "engine/sprite.h"
#include "engine/texture_cache.h"
#include "front/index_page.h"

namespace {

constexpr const char* kPopSound = "snd/sfx/pop_small.wav";
constexpr float kSlideSeconds = 0.15f;
// The scroll: a window of 690 points onto 2600 points of content, opened near its top.
constexpr float kViewHeight = 690.0f;
constexpr float kContentHeight = 2600.0f;
// The offset is where the content's bottom edge sits relative to the window's. At 690 - 2600 =
// -1910 the window shows the very top of the content; -1900 stops 10 points short of it, showing
// heights 1900 to 2590. At offset 0 the lowest 690 points show, where the links are.
constexpr float kOpeningOffset = -1900.0f;

void playPop() {
    engine::AudioEngine::getInstance()->playEffect(kPopSound, false, 1.0f, 0.0f, 1.0f);
}

// The links answer only while the title page says the page is open.
bool pageOpen() {
    // With no title page there is nobody to say the page is open, so that counts as closed and the
    // links stay silent.
    index_page* title = index_page::sharedindex_page();
    return title && title->parentsOpen;
}

}  // namespace

// Gives back an autoreleased page, so the caller has to add it to a parent to keep it; null if
// init fails.
parents* parents::create() {
    auto* page = new parents();
    if (page->init()) {
        page->autorelease();
        return page;
    }
    delete page;
    return nullptr;
}

parents::~parents() {
    engine::log("parents::~parents()");
}

bool parents::init() {
    if (!engine::Layer::init()) return false;
    visibleSize = engine::Director::getInstance()->getVisibleSize();
    const float w = visibleSize.width;
    const float h = visibleSize.height;

    engine::Sprite* bg = engine::Sprite::create("img/parents/barn_parents_bg.png");
    bg->setPosition(w / 2, h / 2);
    addChild(bg, 0);

    engine::Sprite* bar = engine::Sprite::create("img/parents/parents_bg_bar.png");
    bar->setPosition(w / 2, h - 50);
    // The z-orders stack the page: background 0, scroll 1, bar 5, close button 12. Scrolled
    // content therefore passes beneath the bar and the close button, even though the scroll is
    // added later than both.
    addChild(bar, 5);

    addChild(engine::singleButton("img/parents/btn_x.png", "close", {50, h - 50},
                                  [this](engine::Ref* sender) { callbackClose(sender); }),
             12);
    return true;
}

// Expects no scroll to be there already, since it overwrites both pointers without removing
// anything; callbackLanguage calls removeScroll first for that reason. Settings are read afresh
// here, so a changed language shows only after a rebuild.
void parents::createScroll() {
    auto* store = engine::SettingsStore::getInstance();
    Management::sharedManagement()->isPopupShown = true;
    const float w = visibleSize.width;

    pageLayer = engine::Layer::create();
    pageLayer->setContentSize({w, kViewHeight});
    pageLayer->setAnchorPoint({0, 0});

    scrollView = engine::ScrollView::create({w, kViewHeight});
    scrollView->setContentSize({w, kContentHeight});
    scrollView->setContentOffset({0, kOpeningOffset}, false);
    scrollView->setDelegate(this);
    scrollView->setBounceable(true);
    scrollView->setAnchorPoint({0, 0});
    scrollView->setPosition(0, 0);
    scrollView->setClippingToBounds(true);
    // The scroll view holds the page layer, so removing the view takes the layer and all its
    // buttons along. Children of the layer are placed by height above the bottom of the content.
    scrollView->addChild(pageLayer);
    scrollView->setDirection(engine::ScrollView::Direction::VERTICAL);
    addChild(scrollView, 1);

    const bool chinaMarket = store->getBoolForKey("ChinaMarket");
    const int language = store->getIntegerForKey("language");
    engine::Sprite* info = nullptr;
    if (chinaMarket) {
        // The China market picks its picture by a language setting of its own: Chinalanguage 1
        // gives "02_1_c.png", whereas elsewhere language 1 gives "02_1.png".
        info = engine::Sprite::create("img/parents/02_" +
                                      std::to_string(store->getIntegerForKey("Chinalanguage")) +
                                      "_c.png");
        info->setPosition(w / 2, 1470);
    } else {
        info = engine::Sprite::create("img/parents/02_" + std::to_string(language) + ".png");
        info->setPosition(w / 2, 1500);
    }
    pageLayer->addChild(info, 1);

    // This button follows the plain language setting in both markets, and for language 1 it sits
    // 25 points lower.
    engine::Menu* more =
        engine::singleButton("img/parents/parents_bt_more_" + std::to_string(language) + ".png",
                             "more apps", {w / 2, language == 1 ? 210.0f : 235.0f},
                             [this](engine::Ref* sender) { callbackapp(sender); });
    pageLayer->addChild(more, 12);
    pageLayer->addChild(engine::singleButton("img/parents/parents_bt_facebook.png",
                                             "our social page", {w / 2 - 80, 370},
                                             [this](engine::Ref* sender) { callbackface(sender); }),
                        12);
    pageLayer->addChild(
        engine::singleButton("img/parents/parents_bt_home.png", "our web site", {w / 2 + 80, 370},
                             [this](engine::Ref* sender) { callbackhome(sender); }),
        12);
    // The China market has no app list of ours: the item stays in its menu, hidden and untappable.
    if (chinaMarket) more->getChildren().front()->setVisible(false);
}

void parents::removeScroll() {
    // The page may be closed twice while it slides, or asked before it ever opened: remove only
    // what is there, and forget it once removed.
    if (!scrollView) return;
    // Leaves isPopupShown and parentsOpen alone; clearing them is up to callbackClose.
    scrollView->removeFromParentAndCleanup(true);
    scrollView = nullptr;
    pageLayer = nullptr;
}

void parents::callbackClose(engine::Ref*) {
    Management::sharedManagement()->isPopupShown = false;
    playPop();
    // Moves add up while they run: a slide still under way would carry the page past its place.
    stopAllActions();
    // The target is absolute: on a screen 768 high the page ends at y = 768, its bottom edge level
    // with the screen's top, wherever the slide began.
    runAction(engine::MoveTo::create(kSlideSeconds, {0, visibleSize.height}));
    // The content goes at once, so only the frame is seen sliding away. The close button belongs
    // to the frame, so its own tap does not destroy it.
    removeScroll();
    if (index_page* title = index_page::sharedindex_page()) title->parentsOpen = false;
}

void parents::callbackapp(engine::Ref*) {
    if (!pageOpen()) return;
    playPop();
    Management::sharedManagement()->openCompanyApp();
}

void parents::callbackface(engine::Ref*) {
    if (!pageOpen()) return;
    playPop();
    Management::sharedManagement()->openCompanyFace();
}

void parents::callbackhome(engine::Ref*) {
    if (!pageOpen()) return;
    playPop();
    Management::sharedManagement()->openCompanyHome();
}

void parents::callbackReview(engine::Ref*) {
    if (!pageOpen()) return;
    playPop();
    // Sends the review event itself before the host call.
    Management::sharedManagement()->openReview();
}

void parents::callbackLanguage(engine::Ref*) {
    playPop();
    auto* store = engine::SettingsStore::getInstance();
    // Toggles between 0 and 1, and any other value falls back to 0: 0 becomes 1, 1 becomes 0, 2
    // becomes 0. It must be stored before createScroll below, which picks its pictures by it.
    store->setIntegerForKey("language", store->getIntegerForKey("language") == 0 ? 1 : 0);
    store->flush();
    removeScroll();
    createScroll();
}

void parents::onEnter() {
    engine::Layer::onEnter();
    // Blocks nothing: the two open flags keep the title page quiet instead.
    listenToTouchesAllAtOnce();
}

void parents::onExit() {
    unscheduleAllCallbacks();
    removeAllChildren();
    // Both were removed with the children; null makes a later removeScroll return early instead of
    // touching a freed view.
    scrollView = nullptr;
    pageLayer = nullptr;
    // Comes after the children are removed, so that their pictures can count as unused.
    engine::Director::getInstance()->getTextureCache()->removeUnusedTextures();
    engine::Layer::onExit();
}

void parents::onTouchesBegan(const std::vector<engine::Touch*>&, engine::Event*) {}

void parents::onTouchesMoved(const std::vector<engine::Touch*>&, engine::Event*) {}

void parents::onTouchesEnded(const std::vector<engine::Touch*>&, engine::Event*) {}

void parents::scrollViewDidScroll(engine::ScrollView*) {}

void parents::scrollViewDidZoom(engine::ScrollView*) {}
