// The parents' page over the title page and the title's apps button: opening and closing, the
// buttons the open page silences, the links to the host, and closing more than once.
#include "parents/parents.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "core/Management.h"
#include "core/SceneChanges.h"
#include "engine/menu.h"
#include "engine/platform.h"
#include "engine/scroll_view.h"
#include "engine/sprite.h"
#include "front/index_page.h"
#include "front/title_support.h"
#include "parents/apps_layer.h"
#include "support/harness.h"

namespace {

using namespace tuppel_test;

bool popupShown() {
    return Management::sharedManagement()->isPopupShown;
}

// Taps the parents button and lets the page slide all the way down.
void openParents(GameHarness& h) {
    h.tapNode(buttonShowing(h, kParentsButton));
    h.advance(0.3);
}

void closeParents(GameHarness& h) {
    h.tapNode(buttonShowing(h, kCloseButton));
    h.advance(0.3);
}

TEST(ParentsPage, OpenPageSilencesStartParentsAndAppsButtonsUntilItCloses) {
    GameHarness h;
    index_page* title = launchToTitle(h);
    ASSERT_NE(title, nullptr);
    // Past the title voice.
    h.advance(2.5);
    parents* page = title->parentsPage;
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->getPosition(), engine::Vec2(0, 768));
    EXPECT_EQ(page->getLocalZOrder(), 100);
    EXPECT_FALSE(title->parentsOpen);
    EXPECT_FALSE(popupShown());

    std::size_t from = h.audio().size();
    // A second tap while the page still slides down does nothing.
    h.tapNode(buttonShowing(h, kParentsButton));
    h.tapNode(buttonShowing(h, kParentsButton));
    h.advance(0.3);
    EXPECT_EQ(h.effectsPlayed(from), std::vector<std::string>{kPop});
    EXPECT_TRUE(title->parentsOpen);
    EXPECT_TRUE(popupShown());
    EXPECT_EQ(page->getPosition(), engine::Vec2(0, 0));
    ASSERT_NE(page->scrollView, nullptr);

    from = h.audio().size();
    const std::size_t calls = h.hostCallTexts().size();
    for (const char* button : {kStartButton, kParentsButton, kAppsButton}) {
        SCOPED_TRACE(button);
        h.tapNode(buttonShowing(h, button));
        h.advance(0.2);
    }
    EXPECT_TRUE(h.effectsPlayed(from).empty());
    EXPECT_EQ(h.hostCallTexts().size(), calls);
    EXPECT_EQ(h.sceneClass(), "index_page");
    EXPECT_FALSE(engine::Director::getInstance()->hasPendingScene());

    from = h.audio().size();
    closeParents(h);
    EXPECT_EQ(h.effectsPlayed(from), std::vector<std::string>{kPop});
    EXPECT_FALSE(title->parentsOpen);
    EXPECT_FALSE(popupShown());
    EXPECT_EQ(page->getPosition(), engine::Vec2(0, 768));
    EXPECT_EQ(page->scrollView, nullptr);
    EXPECT_TRUE(h.findAll<engine::ScrollView>().empty());

    // All three answer again: the apps button, a new opening, and the start button.
    from = h.audio().size();
    h.clearRecords();
    h.tapNode(buttonShowing(h, kAppsButton));
    EXPECT_EQ(h.hostCallTexts(), (std::vector<std::string>{"trackEvent(204)", "openmoreApps()"}));
    EXPECT_EQ(h.effectsPlayed(), std::vector<std::string>{kPop});
    openParents(h);
    EXPECT_TRUE(title->parentsOpen);
    EXPECT_TRUE(popupShown());
    closeParents(h);
    h.clearRecords();
    h.tapNode(buttonShowing(h, kStartButton));
    EXPECT_EQ(h.effectsPlayed(), std::vector<std::string>{kPop});
    EXPECT_TRUE(h.runUntil([&] { return h.sceneClass() == "map_page"; }, 3));
}

TEST(ParentsPage, LinksSendTheirAnalyticsCodeBeforeTheirHostCall) {
    struct Case {
        const char* button;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {"img/parents/parents_bt_more_0.png", {"trackEvent(202)", "openrecompanyapp()"}},
        {"img/parents/parents_bt_facebook.png", {"trackEvent(203)", "openfacebook()"}},
        {"img/parents/parents_bt_home.png", {"trackEvent(200)", "openhome()"}},
    };
    GameHarness h;
    index_page* title = launchToTitle(h);
    ASSERT_NE(title, nullptr);
    openParents(h);
    parents* page = title->parentsPage;
    ASSERT_NE(page->scrollView, nullptr);
    // The links sit at the foot of the scroll, out of the opening view: scroll down to them.
    page->scrollView->setContentOffset({0, 0});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        h.clearRecords();
        // A plain tap: no question gate comes first.
        h.tapNode(buttonShowing(h, c.button));
        EXPECT_EQ(h.hostCallTexts(), c.calls);
        EXPECT_EQ(h.effectsPlayed(), std::vector<std::string>{kPop});
    }

    // With the title page's flag down the links do nothing.
    title->parentsOpen = false;
    h.clearRecords();
    page->callbackapp(nullptr);
    page->callbackface(nullptr);
    page->callbackhome(nullptr);
    EXPECT_TRUE(h.hostCallTexts(true).empty());
    EXPECT_TRUE(h.effectsPlayed().empty());
}

TEST(ParentsPage, ScrollShowsTheInformationOfTheLanguageOrMarket) {
    struct Case {
        int device;
        const char* info;
        float infoY;
        const char* more;
        float moreY;
        bool moreShown;
    };
    const Case cases[] = {
        {engine::platform::kEnglish, "img/parents/02_0.png", 1500,
         "img/parents/parents_bt_more_0.png", 235, true},
        {engine::platform::kKorean, "img/parents/02_1.png", 1500,
         "img/parents/parents_bt_more_1.png", 210, true},
        {engine::platform::kChineseSimplified, "img/parents/02_0_c.png", 1470,
         "img/parents/parents_bt_more_2.png", 235, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.info);
        GameHarness h;
        h.setLanguage(c.device);
        index_page* title = launchToTitle(h);
        ASSERT_NE(title, nullptr);
        openParents(h);
        parents* page = title->parentsPage;
        ASSERT_NE(page->scrollView, nullptr);
        EXPECT_EQ(page->scrollView->getViewSize(), engine::Size(1024, 690));
        EXPECT_EQ(page->scrollView->getContentSize(), engine::Size(1024, 2600));
        EXPECT_EQ(page->scrollView->getContentOffset(), engine::Vec2(0, -1900));

        const auto info = h.findByPicture(c.info);
        ASSERT_EQ(info.size(), 1u);
        EXPECT_EQ(info[0]->getPosition(), engine::Vec2(512, c.infoY));
        engine::MenuItemImage* more = buttonShowing(h, c.more);
        ASSERT_NE(more, nullptr);
        EXPECT_EQ(more->getParent()->getPosition(), engine::Vec2(512, c.moreY));
        EXPECT_EQ(more->isVisible(), c.moreShown);
        EXPECT_NE(buttonShowing(h, "img/parents/parents_bt_facebook.png"), nullptr);
        EXPECT_NE(buttonShowing(h, "img/parents/parents_bt_home.png"), nullptr);

        // A hidden more-apps button takes no tap.
        page->scrollView->setContentOffset({0, 0});
        h.clearRecords();
        h.tapNode(more);
        EXPECT_EQ(h.hostCallTexts().empty(), !c.moreShown);
    }
}

TEST(ParentsPage, ClosingTwiceOrRemovingTheScrollTwiceIsHarmless) {
    GameHarness h;
    index_page* title = launchToTitle(h);
    ASSERT_NE(title, nullptr);
    parents* page = title->parentsPage;
    // Before any opening there is no scroll to remove.
    page->removeScroll();
    EXPECT_EQ(page->scrollView, nullptr);

    openParents(h);
    ASSERT_NE(page->scrollView, nullptr);
    h.tapNode(buttonShowing(h, kCloseButton));
    EXPECT_EQ(page->scrollView, nullptr);
    // A second close while the page slides up, and a removal after the close.
    page->callbackClose(nullptr);
    page->removeScroll();
    h.advance(0.3);
    EXPECT_EQ(page->getPosition(), engine::Vec2(0, 768));
    EXPECT_FALSE(title->parentsOpen);
    EXPECT_FALSE(popupShown());
    EXPECT_TRUE(h.findAll<engine::ScrollView>().empty());

    // The page opens again with exactly one new scroll.
    openParents(h);
    EXPECT_TRUE(title->parentsOpen);
    EXPECT_TRUE(popupShown());
    EXPECT_EQ(h.findAll<engine::ScrollView>().size(), 1u);
    EXPECT_EQ(page->getPosition(), engine::Vec2(0, 0));

    // Closed and at once opened again, while it still slides: it ends where the last slide goes.
    h.tapNode(buttonShowing(h, kCloseButton));
    h.tapNode(buttonShowing(h, kParentsButton));
    h.advance(0.3);
    EXPECT_EQ(page->getPosition(), engine::Vec2(0, 0));
    EXPECT_TRUE(title->parentsOpen);
    EXPECT_EQ(h.findAll<engine::ScrollView>().size(), 1u);
}

// ---- Start and parents in one frame

struct SameFrameCase {
    const char* name;
    const char* first;
    const char* second;
    bool leaves;  // to the map; else the title stays with the parents' page open
};

void PrintTo(const SameFrameCase& c, std::ostream* os) {
    *os << c.name;
}

class ParentsSameFrame : public ::testing::TestWithParam<SameFrameCase> {};

// Two buttons lifted before one frame: the first wins and the second does nothing, so the popup
// flag never outlives the page that set it.
TEST_P(ParentsSameFrame, FirstButtonWinsAndThePopupFlagLeavesWithThePage) {
    const SameFrameCase& c = GetParam();
    GameHarness h;
    index_page* title = launchToTitle(h);
    ASSERT_NE(title, nullptr);
    h.advance(2.5);
    const engine::Vec2 first =
        GameHarness::boxOf(buttonShowing(h, c.first)).origin + engine::Vec2(5, 5);
    const engine::Vec2 second =
        GameHarness::boxOf(buttonShowing(h, c.second)).origin + engine::Vec2(5, 5);
    h.touchDown(0, first.x, first.y);
    h.touchDown(1, second.x, second.y);
    h.frames(1);
    h.clearRecords();
    h.touchUp(0, first.x, first.y);
    h.touchUp(1, second.x, second.y);
    EXPECT_EQ(h.effectsPlayed(), std::vector<std::string>{kPop});
    EXPECT_EQ(h.hostCallTexts(true), std::vector<std::string>{});
    h.frames(1);

    if (!c.leaves) {
        EXPECT_TRUE(title->parentsOpen);
        EXPECT_TRUE(popupShown());
        EXPECT_FALSE(engine::Director::getInstance()->hasPendingScene());
        EXPECT_EQ(h.sceneClass(), "index_page");
        return;
    }
    ASSERT_TRUE(h.runUntil(
        [&] {
            return h.sceneClass() == "map_page" &&
                   !engine::Director::getInstance()->isInTransition();
        },
        5));
    EXPECT_FALSE(popupShown());
    // The map's barn button answers.
    h.advance(1.0);
    h.clearRecords();
    h.tap(512, 504);
    EXPECT_EQ(h.effectsPlayed(), std::vector<std::string>{kPop});
    EXPECT_TRUE(h.runUntil([&] { return h.sceneClass() == "barn_main"; }, 3));
}

INSTANTIATE_TEST_SUITE_P(
    ParentsPage, ParentsSameFrame,
    ::testing::Values(SameFrameCase{"StartThenParents", kStartButton, kParentsButton, true},
                      SameFrameCase{"ParentsThenStart", kParentsButton, kStartButton, false},
                      SameFrameCase{"StartThenApps", kStartButton, kAppsButton, true}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(ParentsPage, TitleLeavingWithThePageOpenTakesBothFlagsWithIt) {
    GameHarness h;
    index_page* title = launchToTitle(h);
    ASSERT_NE(title, nullptr);
    openParents(h);
    ASSERT_TRUE(popupShown());
    // However the page comes to leave: the next title page's apps button answers again.
    goToTitle();
    h.frames(1);
    EXPECT_FALSE(popupShown());
    ASSERT_TRUE(h.runUntil(
        [&] {
            return h.sceneClass() == "index_page" &&
                   !engine::Director::getInstance()->isInTransition();
        },
        5));
    title = h.find<index_page>();
    EXPECT_FALSE(title->parentsOpen);
    h.clearRecords();
    h.tapNode(buttonShowing(h, kAppsButton));
    EXPECT_EQ(h.hostCallTexts(), (std::vector<std::string>{"trackEvent(204)", "openmoreApps()"}));
}

}  // namespace
