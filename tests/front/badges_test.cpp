// Badges: the award procedure at the counts that earn each badge, the all-badges badge of the
// maps, and the collection popup with its cards as a player sees and touches them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/action.h"
#include "engine/menu.h"
#include "engine/scene.h"
#include "engine/scroll_view.h"
#include "engine/settings_store.h"
#include "engine/sprite.h"
#include "front/badge.h"
#include "front/badge_awards.h"
#include "front/popup_badge.h"
#include "support/harness.h"

namespace {

using tuppel_test::GameHarness;

constexpr const char* kPop = "snd/sfx/pop_small.wav";
constexpr const char* kBlankCard = "img/badge/barn_bad_blank_bt.png";

// What the store sees: the keys written and the flushes, in order.
class StoreWatch {
public:
    // The store reports a flush as an empty key with no value. A missing value alone is not
    // enough, since a named key without one still counts as a write. The tests create the watch
    // after the harness and their stored values, so it misses that preparation and is gone before
    // the harness.
    StoreWatch() {
        id_ = engine::SettingsStore::getInstance()->addObserver(
            [this](const std::string& key, const Json::Value* value) {
                if (key.empty() && !value)
                    ++flushes;
                else
                    written.push_back(key);
            });
    }
    ~StoreWatch() { engine::SettingsStore::getInstance()->removeObserver(id_); }
    // The observer callback holds this object's address and the destructor removes it by id. A
    // copy would count nothing itself and remove the original's observer when it went away.
    StoreWatch(const StoreWatch&) = delete;
    StoreWatch& operator=(const StoreWatch&) = delete;

    int flushes = 0;
    std::vector<std::string> written;

private:
    int id_ = 0;
};

// Matches whole lines, so "not all badge" is not taken for "all badge".
int count(const std::vector<std::string>& lines, const std::string& line) {
    return static_cast<int>(std::count(lines.begin(), lines.end(), line));
}

// ---- The award procedure

struct CountedBadge {
    int number;
    const char* counter;
    // The count whose raise awards the badge.
    int awardedAt;
    const char* log;
};

// Walks each badge over its count: two short at the start, one short after the first raise,
// awarded by the second. For badge 17 the counter goes 3, 4, 5. Each row has its own harness, so
// no row builds on another's counters.
TEST(BadgeAwards, EachCountedBadgeIsAwardedAtItsCountOnceAndEveryRaiseFlushes) {
    const CountedBadge cases[] = {
        {5, "achive_5", 10, "get badge 05 !! ======"},
        {6, "achive_6", 30, "get badge 6 !! ======"},
        {7, "achive_7", 30, "get badge 07 !! ======"},
        {8, "achive_8", 30, "get badge 08 !! ======"},
        {9, "achive_9", 50, "get badge 09 !! ======"},
        {10, "achive_10", 10, "get badge 10 !! ======"},
        {11, "achive_11", 50, "get badge 11 !! ======"},
        {12, "achive_12", 30, "get badge 12 !! ======"},
        {17, "achive_17", 5, "get badge 17 !! ======"},
        {20, "achive_20", 10, "get badge 20 !! ======"},
    };
    for (const CountedBadge& c : cases) {
        SCOPED_TRACE(c.number);
        GameHarness h;
        const std::string key = badgeKey(c.number);
        // Starting two short leaves room for one raise that must not award. An award one count too
        // early would show there.
        h.storeInt(c.counter, c.awardedAt - 2);
        StoreWatch watch;

        // One raise short: counted and flushed, nothing awarded.
        EXPECT_FALSE(countBadge(c.number));
        EXPECT_EQ(h.storedInt(key), 0);
        EXPECT_EQ(h.storedInt("badge_new"), 0);
        EXPECT_EQ(h.flushed()[c.counter].asInt(), c.awardedAt - 1);
        EXPECT_EQ(watch.flushes, 1);

        EXPECT_TRUE(countBadge(c.number));
        EXPECT_EQ(h.flushed()[key].asInt(), 1);
        EXPECT_EQ(h.flushed()["badge_new"].asInt(), 1);
        EXPECT_EQ(h.flushed()[c.counter].asInt(), c.awardedAt);
        EXPECT_EQ(watch.flushes, 2);

        // Once seen, the counter goes on rising; no second award, and the badge stays.
        h.storeInt("badge_new", 0);
        for (int i = 0; i < 3; ++i) EXPECT_FALSE(countBadge(c.number));
        EXPECT_EQ(h.flushed()[c.counter].asInt(), c.awardedAt + 3);
        EXPECT_EQ(h.storedInt(key), 1);
        EXPECT_EQ(h.storedInt("badge_new"), 0);
        // Two flushes from the first raises, one from the storeInt that clears badge_new, and
        // three from the loop make six. Raises that award nothing still flush, or the count so far
        // could be lost.
        EXPECT_EQ(watch.flushes, 6);
        EXPECT_EQ(count(h.logLines(), c.log), 1);
    }
}

// Two rules decide an award. Badge 6 looks at its own key, so reaching 30 with the badge held
// gives nothing. Badge 17 compares the count alone, so going from 4 to 5 awards it again although
// it is held.
TEST(BadgeAwards, ThresholdBadgesReadTheirKeyAndEqualityBadgesDoNot) {
    GameHarness h;
    // Counters past their count with the badge already held (the 30th chick came on another day).
    h.storeInt("badge_6", 1);
    h.storeInt("achive_6", 29);
    // The pumpkin's count at 4 with its badge somehow already set: the fifth tap still awards.
    h.storeInt("badge_17", 1);
    h.storeInt("achive_17", 4);

    EXPECT_FALSE(countBadge(6));
    EXPECT_EQ(h.storedInt("badge_new"), 0);
    EXPECT_FALSE(h.logged("get badge 6 !! ======"));

    EXPECT_TRUE(countBadge(17));
    EXPECT_TRUE(h.logged("get badge 17 !! ======"));
    EXPECT_EQ(h.storedInt("badge_new"), 1);
}

// The two functions accept different numbers: 5 and 17 are refused by giveBadge but counted by
// countBadge. A refused number must not even flush, which sets these calls apart from a mission
// without a badge.
TEST(BadgeAwards, NumbersThatAreNotCountedOneByOneChangeNothing) {
    GameHarness h;
    StoreWatch watch;
    for (int number : {0, 1, 3, 13, 16, 21}) EXPECT_FALSE(countBadge(number)) << number;
    for (int number : {0, 5, 16, 17, 21}) EXPECT_FALSE(giveBadge(number)) << number;
    EXPECT_TRUE(watch.written.empty());
    EXPECT_EQ(watch.flushes, 0);
}

// Missions 5, 6 and 7 share badge 19, and 0 and 8 lie outside the range. The return value is the
// badge newly given, so it is 0 both for a mission without a badge and for a badge already held.
TEST(BadgeAwards, CarrotMissionsGiveTheirBadgeOnceAndAlwaysFlush) {
    struct Case {
        int mission;
        int badge;
    };
    const Case cases[] = {{1, 13}, {2, 14}, {3, 15}, {4, 18}, {5, 19},
                          {6, 19}, {7, 19}, {0, 0},  {8, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mission);
        GameHarness h;
        StoreWatch watch;
        EXPECT_EQ(giveMissionBadge(c.mission), c.badge);
        // Checked before the branch below, because an unknown mission writes no key and yet
        // flushes.
        EXPECT_EQ(watch.flushes, 1);
        if (c.badge == 0) {
            EXPECT_TRUE(watch.written.empty());
            continue;
        }
        const std::string log = "get badge " + std::to_string(c.badge) + " !! ======";
        EXPECT_EQ(h.flushed()[badgeKey(c.badge)].asInt(), 1);
        EXPECT_EQ(h.flushed()["badge_new"].asInt(), 1);

        h.storeInt("badge_new", 0);
        EXPECT_EQ(giveMissionBadge(c.mission), 0);
        EXPECT_EQ(watch.flushes, 3);  // the storeInt above flushed too
        EXPECT_EQ(h.storedInt("badge_new"), 0);
        EXPECT_EQ(count(h.logLines(), log), 1);
    }
}

TEST(BadgeAwards, AFinishedSheepGameTestsBadgesOneToFourInOrderAndFlushesOnce) {
    GameHarness h;
    // The starting values put both totals exactly on their limits after one game: 250 + 50 = 300
    // seconds and 9 + 1 = 10 games. Badges 1 and 3 then fall together, which lets the test see
    // their order and the shared flush.
    h.storeInt("sheep_time", 250);
    h.storeInt("sheep_play", 9);
    StoreWatch watch;

    // 300 seconds and the 10th game.
    countSheepJumpGame(50);
    EXPECT_EQ(watch.flushes, 1);
    EXPECT_EQ(h.flushed()["sheep_time"].asInt(), 300);
    EXPECT_EQ(h.flushed()["sheep_play"].asInt(), 10);
    EXPECT_EQ(h.flushed()["badge_1"].asInt(), 1);
    EXPECT_EQ(h.flushed()["badge_3"].asInt(), 1);
    EXPECT_EQ(h.storedInt("badge_2") + h.storedInt("badge_4"), 0);
    const int first = h.logIndex("get badge 1 !! ======");
    // An index of at least 0 is needed first. If the line were absent and gave a negative index,
    // the comparison after it would pass without proving an order.
    EXPECT_GE(first, 0);
    EXPECT_GT(h.logIndex("get badge 3 !! ======"), first);

    // 899 seconds is not more than 899; 900 is.
    h.storeInt("sheep_time", 890);
    h.storeInt("sheep_play", 48);
    // The time goes 890, 899, 900 and the games 48, 49, 50. Badge 2 must hold back at 899, and the
    // last game brings it together with badge 4.
    countSheepJumpGame(9);
    EXPECT_EQ(h.storedInt("badge_2"), 0);
    countSheepJumpGame(1);
    EXPECT_EQ(h.storedInt("badge_2"), 1);
    EXPECT_EQ(h.storedInt("badge_4"), 1);
    EXPECT_EQ(count(h.logLines(), "get badge 1 !! ======"), 1);
}

// Badge 16 depends on badges 1 to 15 and not on 17 to 20, which are not set here. Leaving out the
// first and then the last one catches a loop that starts too late or stops too early.
TEST(BadgeAwards, AllBadgesIsGivenOnlyWithOneToFifteenAndNeverMarksNew) {
    struct Case {
        const char* name;
        int missing;  // 0: none of 1 to 15 missing
        bool alreadyHeld;
        const char* log;  // "" for none
    };
    const Case cases[] = {
        {"all fifteen", 0, false, "all badge"},
        {"first missing", 1, false, "not all badge"},
        {"last missing", 15, false, "not all badge"},
        {"held already", 0, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameHarness h;
        for (int n = 1; n <= 15; ++n)
            if (n != c.missing) h.storeInt(badgeKey(n), 1);
        if (c.alreadyHeld) h.storeInt("badge_16", 1);
        // Written before the watch begins, so the exact list of writes below proves that the check
        // does not touch badge_new at all, not even to store the same value.
        h.storeInt("badge_new", 0);
        const std::size_t linesBefore = h.logLines().size();
        StoreWatch watch;

        checkAllbadge();

        // Takes just the lines logged since the check began, because preparing the store may have
        // logged some too.
        const std::vector<std::string> lines(h.logLines().begin() + linesBefore,
                                             h.logLines().end());
        if (std::string(c.log).empty()) {
            EXPECT_TRUE(lines.empty());
        } else {
            EXPECT_EQ(lines, std::vector<std::string>{c.log});
        }
        const bool awards = c.missing == 0 && !c.alreadyHeld;
        EXPECT_EQ(watch.written,
                  awards ? std::vector<std::string>{"badge_16"} : std::vector<std::string>{});
        EXPECT_EQ(watch.flushes, awards ? 1 : 0);
        EXPECT_EQ(h.flushed()["badge_16"].asInt(), awards || c.alreadyHeld ? 1 : 0);
        EXPECT_EQ(h.storedInt("badge_new"), 0);
    }
}

// ---- The collection popup

// Opens the popup over a plain scene and lets its panel pop in.
popup_badge* openPopup(GameHarness& h) {
    // The scene runs before the popup is shown, since the popup attaches itself to it. Half a
    // second then passes so that positions and taps meet the panel at rest.
    h.runScene(engine::Scene::create());
    popup_badge* popup = popup_badge::create();
    popup->show();
    h.advance(0.5);
    return popup;
}

// The card of badge `number`, known by its back picture, which carries the number.
badge* cardOf(const GameHarness& h, int number) {
    char part[32];
    // The two digits and the underscore make the match exact, and it holds for earned and unearned
    // backs in either language, as these differ only after that point.
    std::snprintf(part, sizeof part, "barn_bad_bt%02d_", number);
    for (badge* b : h.findAll<badge>())
        if (b->backFace->getPicturePath().find(part) != std::string::npos) return b;
    // A failure is added by hand because googletest's fatal checks need a function that returns
    // void. The test goes on after it, so callers have to reckon with null.
    ADD_FAILURE() << "no card " << number;
    return nullptr;
}

// An untouched card has both faces visible. A face therefore counts as shown only if the other one
// is hidden, and a card that has not been turned yet is neither back nor front here.
bool backShown(const badge* b) {
    return b->backFace->isVisible() && !b->frontFace->isVisible();
}
bool frontShown(const badge* b) {
    return b->frontFace->isVisible() && !b->backFace->isVisible();
}

class BadgePopupTest : public ::testing::Test {
protected:
    popup_badge* open() { return openPopup(h); }
    badge* card(int number) const { return cardOf(h, number); }

    GameHarness h;
};

TEST_F(BadgePopupTest, AFreshInstallShowsTwentyBlankCardsInTheirRows) {
    popup_badge* popup = open();
    EXPECT_EQ(popup->getParent(), h.scene());
    EXPECT_EQ(popup->getLocalZOrder(), 2147483647);
    ASSERT_EQ(h.findAll<badge>().size(), 20u);

    for (int n = 1; n <= 20; ++n) {
        SCOPED_TRACE(n);
        badge* b = card(n);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->getParent(), popup->contentLayer);
        EXPECT_EQ(b->frontFace->getPicturePath(), kBlankCard);
        char back[64];
        std::snprintf(back, sizeof back, "img/badge/barn_bad_bt%02d_b_0.png", n);
        EXPECT_EQ(b->backFace->getPicturePath(), back);
        EXPECT_TRUE(b->frontFace->isVisible() && b->backFace->isVisible());
        // Rows from the top: 17-20, 1-4, 5-8, 9-12, 13-16.
        const int row = (n - 1) / 4, column = (n - 1) % 4;
        const float rowY[] = {700, 500, 300, 100, 900};
        EXPECT_EQ(b->getPosition(), engine::Vec2(135.0f + 200.0f * column, rowY[row]));
    }
    // Opening the list is not looking at the new badge: the map's button clears that.
    EXPECT_TRUE(h.hostCallTexts().empty());
    EXPECT_FALSE(h.isFlushed("badge_new"));
}

TEST_F(BadgePopupTest, EarnedCardsShowTheirPictureAndBackInTheLanguage) {
    h.storeInt("language", 1);
    h.storeInt("badge_7", 1);
    h.storeInt("badge_16", 1);
    h.storeInt("badge_new", 1);
    popup_badge* popup = open();

    // The front of an earned card is the same in both languages. The back carries g for earned or
    // b for not, followed by the language number.
    EXPECT_EQ(card(7)->frontFace->getPicturePath(), "img/badge/barn_bad_bt07.png");
    EXPECT_EQ(card(7)->backFace->getPicturePath(), "img/badge/barn_bad_bt07_g_1.png");
    EXPECT_EQ(card(16)->backFace->getPicturePath(), "img/badge/barn_bad_bt16_g_1.png");
    EXPECT_EQ(card(8)->frontFace->getPicturePath(), kBlankCard);
    EXPECT_EQ(card(8)->backFace->getPicturePath(), "img/badge/barn_bad_bt08_b_1.png");
    EXPECT_EQ(h.findByPicture("img/badge/barn_bad_tx_1.png").size(), 1u);

    // Closing destroys the popup, as the logged destructor line shows, so the popup pointer must
    // not be used from here on.
    h.tapNode(popup->closeItem);
    EXPECT_TRUE(h.logged("popup_badge::~popup_badge()"));
    EXPECT_EQ(h.effectsPlayed(), std::vector<std::string>{kPop});
    EXPECT_TRUE(h.findAll<badge>().empty());
    EXPECT_EQ(h.storedInt("badge_new"), 1);
}

// At offset -690 the 500-high window shows content from 690 to 1190. The row centred at 900 fits
// in whole, the row at 700 is centred just 10 above the lower edge and is cut by it, and the row
// at 500 and those below lie under it.
TEST_F(BadgePopupTest, TheListOpensAtItsTopWithTheTitleAndTheLastRow) {
    popup_badge* popup = open();
    EXPECT_EQ(popup->scrollView->getViewSize(),
              engine::Size(popup->bg->getContentSize().width, 500));
    EXPECT_EQ(popup->scrollView->getContentSize().height, 1200);
    EXPECT_EQ(popup->scrollView->getContentOffset(), engine::Vec2(0, -690));

    const engine::Rect view = GameHarness::boxOf(popup->scrollView);
    // Compares heights alone, as the list scrolls vertically. Being outside is not the same as
    // being below: the row on the edge fails both tests.
    auto inView = [&](const engine::Node* n) {
        const engine::Rect box = GameHarness::boxOf(n);
        return box.getMinY() >= view.getMinY() && box.getMaxY() <= view.getMaxY();
    };
    auto belowView = [&](const engine::Node* n) {
        return GameHarness::boxOf(n).getMaxY() <= view.getMinY();
    };
    std::vector<engine::Node*> titles = h.findByPicture("img/badge/barn_bad_tx_0.png");
    ASSERT_EQ(titles.size(), 1u);
    EXPECT_TRUE(inView(titles[0]));
    for (int n = 17; n <= 20; ++n) EXPECT_TRUE(inView(card(n))) << n;
    // The row of 1 to 4 stands on the lower edge; the rows under it need a scroll.
    for (int n = 1; n <= 4; ++n) {
        EXPECT_FALSE(inView(card(n))) << n;
        EXPECT_FALSE(belowView(card(n))) << n;
    }
    for (int n = 5; n <= 16; ++n) EXPECT_TRUE(belowView(card(n))) << n;
}

// The faces swap as soon as the tap is taken, but the card stays closed to taps until the turning
// action has run out. The number of effects played counts the taps that were taken.
TEST_F(BadgePopupTest, TapsTurnACardRoundAndBackButNotWhileItTurns) {
    open();
    badge* b = card(18);
    h.tapNode(b);
    EXPECT_TRUE(backShown(b));
    EXPECT_GT(b->backFace->getNumberOfRunningActions(), 0);
    EXPECT_EQ(h.effectsPlayed(), std::vector<std::string>{kPop});

    // Still turning, 0.2 s later: the tap is not taken.
    h.advance(0.2);
    h.tapNode(b);
    EXPECT_TRUE(backShown(b));
    EXPECT_EQ(h.effectsPlayed().size(), 1u);

    // Together with the 0.2 s before, this is longer than the turn. It must end at 360, a full
    // circle, so that the back is seen straight on.
    h.advance(0.4);
    EXPECT_EQ(b->backFace->getNumberOfRunningActions(), 0);
    EXPECT_EQ(b->backFace->getOrbitAngleZ(), 360);
    h.tapNode(b);
    EXPECT_TRUE(frontShown(b));
    EXPECT_EQ(h.effectsPlayed().size(), 2u);
    // Only the card under the finger turned.
    EXPECT_TRUE(card(17)->frontFace->isVisible() && card(19)->frontFace->isVisible());
}

// Both drags cover the same 40 points and scroll the list from -690 to -650. Just the number of
// moves differs, so it is the count and not the distance that decides whether the card turns.
TEST(BadgePopup, MoreThanFiveMovesAreADragOfTheListAndTurnNothing) {
    struct Case {
        int moves;
        bool turns;
    };
    for (const Case c : {Case{6, false}, Case{5, true}}) {
        SCOPED_TRACE(c.moves);
        GameHarness h;
        popup_badge* popup = openPopup(h);
        badge* b = cardOf(h, 18);
        const engine::Rect box = GameHarness::boxOf(b);
        // The end point is fixed before the drag. The card rises by the same 40 points as the
        // finger, so the finger lifts over it in both cases, and a missed hit cannot explain a
        // card that stays unturned.
        const engine::Vec2 end(box.getMidX(), box.getMidY() + 40);
        // Up by 40 points, ending over the card, which the list carries along.
        h.drag(box.getMidX(), box.getMidY(), end.x, end.y, c.moves);
        EXPECT_EQ(popup->scrollView->getContentOffset(), engine::Vec2(0, -650));
        EXPECT_TRUE(GameHarness::boxOf(b).containsPoint(end));
        EXPECT_EQ(backShown(b), c.turns);
        EXPECT_EQ(h.effectsPlayed().size(), c.turns ? 1u : 0u);
    }
}

}  // namespace
