// The three sheep-care ticks: one chance in three per sheep and value, drawn only when the value
// may still grow; wool stages that change within the tick; one flush per tick. And their timing:
// every 3.0 s of running main loop from launch, in every scene, never while the loop is stopped
// (in the background, or under a help popup that pauses its game).
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <string>
#include <vector>

#include "core/Management.h"
#include "core/SceneChanges.h"
#include "core/popup_info.h"
#include "engine/director.h"
#include "engine/menu.h"
#include "engine/platform.h"
#include "engine/settings_store.h"
#include "support/harness.h"

namespace {

using tuppel_test::GameHarness;

std::string key(int sheep, const char* what) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "sheep_%d_%s", sheep, what);
    return buffer;
}

int stored(int sheep, const char* what) {
    return engine::SettingsStore::getInstance()->getIntegerForKey(key(sheep, what).c_str());
}

void store(int sheep, const char* what, int value) {
    engine::SettingsStore::getInstance()->setIntegerForKey(key(sheep, what).c_str(), value);
}

// ---- Wool tick

struct Wool {
    int stage, clock;
};

struct WoolCase {
    const char* name;
    Wool before[4];
    std::vector<int> rand;  // in the order the tick should draw them
    Wool after[4];
    std::vector<int> dirtyLines;  // sheep whose "... [30] " line is written
};

void PrintTo(const WoolCase& c, std::ostream* os) {
    *os << c.name;
}

const WoolCase kWoolCases[] = {
    {"FreshInstallOnlyRaisesClocks",
     {{0, 0}, {0, 0}, {0, 0}, {0, 0}},
     {0, 1, 3, 2},
     {{0, 1}, {0, 0}, {0, 1}, {0, 0}},
     {}},
    {"ClockOfTenChangesStageWithinTheTick",
     {{2, 9}, {0, 9}, {1, 9}, {3, 9}},
     {0, 1, 0, 0},
     {{3, 0}, {0, 9}, {2, 0}, {3, 10}},
     {}},
    {"FullWoolTurnsDirtyAtThirty",
     {{3, 29}, {3, 29}, {0, 0}, {3, 29}},
     {0, 1, 1, 0},
     {{4, 0}, {3, 29}, {0, 0}, {4, 0}},
     {1, 4}},
    // A dirty sheep, or a stage outside the cycle, draws nothing; a clock off the cycle (12 at
    // stage 1) never meets the exact tests.
    {"DirtyAndOutOfCycleSheepDrawNothing",
     {{4, 0}, {5, 3}, {1, 12}, {0, 0}},
     {0, 1, 0, 0},
     {{4, 0}, {5, 3}, {1, 13}, {0, 0}},
     {}},
    // A clock stored at the int limit still draws, but cannot grow past it.
    {"ClockAtTheIntLimitStaysThere",
     {{1, INT_MAX}, {0, 0}, {0, 0}, {0, 0}},
     {0, 1, 1, 1},
     {{1, INT_MAX}, {0, 0}, {0, 0}, {0, 0}},
     {}},
};

class CareWoolTick : public ::testing::TestWithParam<WoolCase> {};

TEST_P(CareWoolTick, AdvancesEachSheepFromItsStoredValues) {
    const WoolCase& c = GetParam();
    GameHarness h;
    h.launch();
    for (int n = 1; n <= 4; ++n) {
        store(n, "status", c.before[n - 1].stage);
        store(n, "status_time", c.before[n - 1].clock);
    }
    h.clearRecords();
    engine::platform::scriptCRand(c.rand);
    Management::sharedManagement()->setTimer(3.0f);

    Json::Value disk = h.flushed();
    for (int n = 1; n <= 4; ++n) {
        SCOPED_TRACE("sheep " + std::to_string(n));
        EXPECT_EQ(stored(n, "status"), c.after[n - 1].stage);
        EXPECT_EQ(stored(n, "status_time"), c.after[n - 1].clock);
        EXPECT_EQ(disk[key(n, "status")].asInt(), c.after[n - 1].stage);
        EXPECT_EQ(disk[key(n, "status_time")].asInt(), c.after[n - 1].clock);
        bool dirty = false;
        for (int d : c.dirtyLines) dirty = dirty || d == n;
        EXPECT_EQ(h.logged(key(n, "status_time [30] ")), dirty);
    }
}

INSTANTIATE_TEST_SUITE_P(Care, CareWoolTick, ::testing::ValuesIn(kWoolCases),
                         [](const auto& param) { return std::string(param.param.name); });

// ---- Hunger and stress ticks

struct NeedCase {
    const char* name;
    int before[4];
    std::vector<int> rand;
    int after[4];
};

void PrintTo(const NeedCase& c, std::ostream* os) {
    *os << c.name;
}

const NeedCase kNeedCases[] = {
    {"ClimbsOneStepOnASuccessfulDraw", {0, 10, 49, 30}, {0, 0, 0, 1}, {1, 11, 50, 30}},
    // At or above the cap no number is drawn, so the next sheep gets the first one.
    {"CapDrawsNothing", {50, 60, 20, 20}, {1, 0, 1, 1}, {50, 60, 20, 21}},
};

class CareNeedTick : public ::testing::TestWithParam<NeedCase> {};

TEST_P(CareNeedTick, HungerAndStressEachRiseFromTheirOwnValues) {
    const NeedCase& c = GetParam();
    struct Need {
        const char* what;
        const char* other;
        void (Management::*tick)(float);
    };
    for (const Need& need : {Need{"hungry", "stress", &Management::setTimerHungry},
                             Need{"stress", "hungry", &Management::setTimerStress}}) {
        SCOPED_TRACE(need.what);
        GameHarness h;
        h.launch();
        for (int n = 1; n <= 4; ++n) {
            store(n, need.what, c.before[n - 1]);
            store(n, need.other, 7);
        }
        engine::platform::scriptCRand(c.rand);
        (Management::sharedManagement()->*need.tick)(3.0f);
        Json::Value disk = h.flushed();
        for (int n = 1; n <= 4; ++n) {
            EXPECT_EQ(stored(n, need.what), c.after[n - 1]) << "sheep " << n;
            EXPECT_EQ(disk[key(n, need.what)].asInt(), c.after[n - 1]) << "sheep " << n;
            EXPECT_EQ(stored(n, need.other), 7) << "sheep " << n;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Care, CareNeedTick, ::testing::ValuesIn(kNeedCases),
                         [](const auto& param) { return std::string(param.param.name); });

TEST(Care, EveryTickFlushesEvenWhenNothingChanged) {
    GameHarness h;
    h.storeInt("sheep_2_hungry", 30);
    h.launch();
    // Feeding resets the hunger without a flush of its own.
    store(2, "hungry", 0);
    ASSERT_EQ(h.flushed()["sheep_2_hungry"].asInt(), 30);
    engine::platform::scriptCRand({1, 1, 1, 1});
    Management::sharedManagement()->setTimerStress(3.0f);
    EXPECT_EQ(h.flushed()["sheep_2_hungry"].asInt(), 0);
}

TEST(Care, TicksEveryThreeSecondsOfRunningLoopInEveryScene) {
    GameHarness h;
    // Every draw succeeds, so each hunger tick raises sheep 1 by exactly one.
    h.scriptRand(std::vector<int>(5000, 0));
    h.launch();
    auto ticks = [&] { return h.storedInt("sheep_1_hungry"); };

    h.advance(2.9 - h.seconds());
    EXPECT_EQ(ticks(), 0);
    h.advance(0.2);
    EXPECT_EQ(ticks(), 1);
    h.advance(2.8);
    EXPECT_EQ(ticks(), 1);
    h.advance(0.2);
    EXPECT_EQ(ticks(), 2);  // 6.1 s

    // A minute in the background counts for nothing, and nothing is made up afterwards.
    h.toBackground();
    h.advance(60.0);
    EXPECT_EQ(ticks(), 2);
    h.toForeground();
    h.advance(2.8);
    EXPECT_EQ(ticks(), 2);
    h.advance(0.2);
    EXPECT_EQ(ticks(), 3);

    // Thirty more seconds, through the splashes to the title page: ten more ticks of each kind.
    h.advance(30.0);
    EXPECT_EQ(ticks(), 13);
    EXPECT_EQ(h.storedInt("sheep_4_stress"), 13);
    EXPECT_EQ(h.storedInt("sheep_1_status"), 1);
    EXPECT_EQ(h.storedInt("sheep_1_status_time"), 3);
    EXPECT_EQ(h.flushed()["sheep_3_hungry"].asInt(), 13);

    // The values outlive the process; the launch leaves them alone.
    h.relaunch();
    EXPECT_EQ(h.storedInt("sheep_1_hungry"), 13);
    EXPECT_EQ(h.storedInt("sheep_1_status"), 1);
    EXPECT_EQ(h.storedInt("sheep_1_status_time"), 3);
}

// Every tick flushes the store: a key set without a flush reaches the disk with the next tick.
// Steps frames until then and returns how many it took, or -1 after `limit` frames.
int framesToNextTick(GameHarness& h, int limit) {
    static int mark = 0;
    ++mark;
    engine::SettingsStore::getInstance()->setIntegerForKey("tick_mark", mark);
    for (int n = 1; n <= limit; ++n) {
        h.frames(1);
        if (h.flushed()["tick_mark"].asInt() == mark) return n;
    }
    return -1;
}

TEST(Care, APausingHelpPopupHaltsTheTicksHalfASecondAfterItOpens) {
    struct Row {
        const char* name;
        void (*enter)();
        const char* scene;
        bool pauses;
    };
    const Row rows[] = {
        {"barn", goToBarn, "barn_main", true},
        {"sheep-jumping game", goToSheepJump, "sheep_main", true},
        {"carrot game", goToCarrot, "carrot_main", true},
        {"sheep yard", goToSheepYard, "sheep_new_main", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        GameHarness h;
        h.launch();
        row.enter();
        ASSERT_TRUE(h.runUntil(
            [&] {
                return h.sceneClass() == row.scene &&
                       !engine::Director::getInstance()->isInTransition();
            },
            5));
        // Just after a tick: the next is due 180 frames of running loop later.
        ASSERT_GT(framesToNextTick(h, 200), 0);
        std::vector<engine::Node*> help = h.findByPicture("img/btn/bt_help.png");
        ASSERT_EQ(help.size(), 1u);
        h.tapNode(help[0]);
        popup_info* popup = h.find<popup_info>();
        ASSERT_NE(popup, nullptr);
        ASSERT_EQ(popup->pauseFlag, row.pauses ? 1 : 0);

        if (!row.pauses) {
            // The sheep go on ageing under the yard's help.
            EXPECT_EQ(framesToNextTick(h, 200), 179);
            for (int i = 0; i < 20; ++i) EXPECT_EQ(framesToNextTick(h, 200), 180) << i;
            continue;
        }
        // The lift that opens the popup belongs to the next frame, and its half second counts
        // from the frame after that: the loop stops 31 frames on, and that frame's timers run.
        const long opened = h.frame();
        while (h.loopRunning() && h.frame() < opened + 60) h.frames(1);
        EXPECT_EQ(h.frame() - opened, 31);
        // A minute open brings no tick.
        EXPECT_EQ(framesToNextTick(h, 3600), -1);
        EXPECT_FALSE(h.loopRunning());
        h.tapNode(popup->closeItem);
        ASSERT_TRUE(h.loopRunning());
        // 32 running frames since the tick (the tap's own and 31 more); the first frame after
        // the restart moves no clock, and stopped time is not made up.
        EXPECT_EQ(framesToNextTick(h, 200), 180 - 32 + 1);
        EXPECT_EQ(framesToNextTick(h, 200), 180);
    }
}

}  // namespace
