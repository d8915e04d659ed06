// The sheep-jumping game as a player meets it: the pen and its clock, the walk tick and how it
// speeds up, the sheep's hops, push-backs and anger, the farmer's comments, the end with its result
// card, the record and the totals behind badges 1 to 4, and the ways out of the game.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/Management.h"
#include "core/SceneChanges.h"
#include "core/popup_info.h"
#include "engine/audio.h"
#include "engine/clip_node.h"
#include "engine/director.h"
#include "engine/label.h"
#include "engine/menu.h"
#include "engine/platform.h"
#include "engine/scheduler.h"
#include "sheep/countDown.h"
#include "sheep/popup_sheep.h"
#include "sheep/sheep_kind.h"
#include "sheep/sheep_main.h"
#include "support/harness.h"

namespace {

using tuppel_test::GameHarness;

constexpr const char* kPop = "snd/sfx/pop_small.wav";
constexpr const char* kMole = "snd/sfx/mole.mp3";
constexpr const char* kMusic = "snd/bgm/bgm_sheep.mp3";
// Positions below are written from the centre of this 1024 by 768 stage, which is (512, 384).
constexpr float kW = 1024;
constexpr float kH = 768;

int countOf(const std::vector<std::string>& list, const std::string& what) {
    return static_cast<int>(std::count(list.begin(), list.end(), what));
}

bool contains(const std::vector<std::string>& list, const std::string& what) {
    return countOf(list, what) > 0;
}

// Counts the calls named op from index from on. The index must not lie past the end of the log,
// which holds for any mark taken earlier in the same run.
int audioOps(const GameHarness& h, const std::string& op, std::size_t from = 0) {
    const auto& calls = h.audio();
    return static_cast<int>(std::count_if(calls.begin() + static_cast<long>(from), calls.end(),
                                          [&](const engine::AudioCall& c) { return c.op == op; }));
}

// The log's length now is the index of the next call, so a test can take a mark, act, and look
// only at what came after.
std::size_t audioMark(const GameHarness& h) {
    return h.audio().size();
}

// One game entered from a launched game, with the sheep-care timers stopped so that the rand()
// draws are the game's own. One at a time: each run owns the whole process.
class JumpRun {
public:
    // The language is set before enter() launches the game. Tests also store their records, totals
    // and badges between the two, so that the game starts with them.
    explicit JumpRun(int languageCode = engine::platform::kEnglish) { h.setLanguage(languageCode); }

    // Returns void because googletest's ASSERT macros need that. A failed one leaves only enter(),
    // not the test that called it.
    void enter() {
        h.launch();
        engine::Director::getInstance()->getScheduler()->unscheduleAllForTarget(
            Management::sharedManagement());
        goToSheepJump();
        ASSERT_TRUE(h.runUntil([&] { return h.sceneClass() == "sheep_main"; }, 5));
        // This frame is time zero for until() and now(), so the times in the tests count from the
        // scene's entry and not from the launch.
        entered = h.frame();
        game = sheep_main::sharedsheep_main();
        ASSERT_NE(game, nullptr);
    }

    // Steps to `seconds` after the game came on stage.
    void until(double seconds) {
        // Seconds are turned into whole frames at 60 a second: 6.99 gives frame 419, one short of
        // the 7 s mark. The time is absolute, and one already passed steps nothing.
        const long target = entered + std::lround(seconds * 60);
        if (target > h.frame()) h.frames(static_cast<int>(target - h.frame()));
    }
    double now() const { return static_cast<double>(h.frame() - entered) / 60.0; }

    // The game's own greeting, start and ticks never come: the test drives the sheep itself,
    // once the fade is over and touches reach them.
    void freezeGame() {
        // Actions and timers are dropped before waiting for the fade; otherwise the greeting or a
        // walk tick could still fire during the wait. The sheep's own actions are not touched
        // here; alone() stops those of the one it places.
        game->stopAllActions();
        game->unscheduleAllCallbacks();
        settle();
    }

    void settle() {
        ASSERT_TRUE(
            h.runUntil([] { return !engine::Director::getInstance()->isInTransition(); }, 3));
    }

    // One sheep alone in the pen at `at`, resting; the others are moved far away.
    sheep_kind* alone(int index, engine::Vec2 at, int state = sheep_kind::kCalm) {
        for (int i = 0; i < sheep_main::kSheepCount; ++i)
            if (i != index) game->sheepList[i]->setPosition(5000, 5000);
        sheep_kind* sheep = game->sheepList[index];
        // Stopped before it is placed, or a hop still running would carry the sheep away from the
        // given spot.
        sheep->stopAllActions();
        sheep->setPosition(at);
        sheep->jumpState = state;
        return sheep;
    }

    // A tap inside the sheep's box, off its centre, so that a sheep high in the corner is not
    // tapped through the back button.
    void tapSheep(const sheep_kind* sheep) {
        // The sheep's box is 170 points wide and high, so 60 points right and down of its middle
        // is still inside, where the half side is 85.
        h.tap(sheep->getPositionX() + 60, sheep->getPositionY() - 60);
    }

    std::string clock() const { return game->timerLabel->getString(); }

    // Sheep 0, resting left of the edge, is counted out at the next frame.
    void sheepOutNextFrame() {
        // The state has to be calm and at rest, because a calm sheep in mid-hop is not counted out
        // until its jump ends. At x = -60 it is past the edge at -50.
        sheep_kind* sheep = game->sheepList[0];
        sheep->stopAllActions();
        sheep->jumpState = sheep_kind::kCalm;
        sheep->setPosition(-60, 400);
    }

    // The other nine have gone and the last is about to leave, after a game of `seconds`.
    void prepareLastSheep(int seconds) {
        // Sets up the end without playing it. Nothing is reported until the caller runs a frame,
        // which lets a test slip a key press or a touch in between.
        for (int i = 1; i < sheep_main::kSheepCount; ++i)
            game->sheepList[i]->jumpState = sheep_kind::kGone;
        game->sheepLeft = 1;
        game->elapsedSeconds = seconds;
        sheepOutNextFrame();
    }

    // A game of `seconds` ends: the clock runs, then the last sheep leaves.
    void finishGame(int seconds) {
        // At 7.5 s the game has started but the clock's first second, due at 8 s, has not come.
        // The elapsed time set here therefore reaches the result unchanged.
        until(7.5);
        prepareLastSheep(seconds);
        h.frames(1);
    }

    popup_sheep* result() const { return h.find<popup_sheep>(); }

    // The texts of the char-map labels under `node`, in drawing order.
    std::vector<std::string> numbersOn(const engine::Node* node) const {
        // Walks the whole scene and climbs from each char-map label to the root, keeping it if
        // node is on the way. This leaves out the game's own clock, which is such a label too but
        // not under the card.
        std::vector<std::string> texts;
        h.walk([&](engine::Node* n) {
            auto* label = dynamic_cast<engine::Label*>(n);
            if (!label || !label->isCharMap()) return;
            for (const engine::Node* up = label; up; up = up->getParent())
                if (up == node) {
                    texts.push_back(label->getString());
                    break;
                }
        });
        return texts;
    }

    // Gives the first node showing the picture, or null if there is none. That node is the picture
    // itself; the button's place on the stage is that of its parent.
    engine::Node* button(const std::string& picture) const {
        const auto found = h.findByPicture(picture);
        return found.empty() ? nullptr : found.front();
    }

    GameHarness h;
    // Not owned: it points at the running scene and dangles once that scene is gone, so a test
    // that replays must fetch the new one.
    sheep_main* game = nullptr;
    long entered = 0;
};

// ---- Set-up and the clock

TEST(SheepJumpScene, EntryCalmsTheYardPlaysItsTrackAndStandsTenSheepInThePen) {
    JumpRun run;
    // A stress other than 0 has to be stored before the entry, or the reset to 0 could not be told
    // from a value never set.
    for (int n = 1; n <= 4; ++n) run.h.storeInt("sheep_" + std::to_string(n) + "_stress", 7);
    run.enter();
    GameHarness& h = run.h;
    sheep_main* game = run.game;

    for (int n = 1; n <= 4; ++n)
        EXPECT_EQ(h.flushed()["sheep_" + std::to_string(n) + "_stress"].asInt(), 0) << n;
    EXPECT_EQ(h.musicPath(), kMusic);
    EXPECT_TRUE(h.musicPlaying());
    EXPECT_FLOAT_EQ(h.musicVolume(), 0.4f);
    EXPECT_TRUE(contains(h.hostCallTexts(), "trackEvent(3)"));

    EXPECT_EQ(game->sheepLeft, 10);
    EXPECT_FLOAT_EQ(game->walkInterval, 0.4f);
    // The places are in list order, so index i here is sheepList[i]. The second, for example,
    // stands at (512, 184).
    const engine::Vec2 places[] = {
        {kW / 2, kH / 2},
        {kW / 2, kH / 2 - 200},
        {kW / 2 - 200, kH / 2 - 270},
        {kW / 2 + 250, kH / 2 + 230},
        {kW / 2 + 150, kH / 2 - 130},
        {kW / 2 - 220, kH / 2 + 10},
        {kW / 2 + 320, kH / 2 + 20},
        {kW / 2 + 340, kH / 2 - 140},
        {kW / 2 + 30, kH / 2 + 210},
        {kW / 2 + 100, kH / 2 + 120},
    };
    for (int i = 0; i < sheep_main::kSheepCount; ++i) {
        SCOPED_TRACE(i);
        sheep_kind* sheep = game->sheepList[i];
        ASSERT_NE(sheep, nullptr);
        EXPECT_EQ(sheep->getPosition(), places[i]);
        EXPECT_EQ(sheep->getLocalZOrder(), 5);
        EXPECT_EQ(sheep->getContentSize(), engine::Size(170, 170));
        EXPECT_EQ(sheep->bodyClip->getFile(), "lwf/lamb_total/lamb_total.lwf");
        EXPECT_EQ(sheep->bodyClip->currentLabel("lamb_total"), "good_breath");
    }

    engine::Label* clock = game->timerLabel;
    EXPECT_EQ(clock->getString(), "00 00");
    EXPECT_TRUE(clock->isCharMap());
    EXPECT_EQ(clock->getCharMapFile(), "img/sheep/sheep_result_font.png");
    EXPECT_EQ(clock->getItemWidth(), 37);
    EXPECT_EQ(clock->getItemHeight(), 46);
    EXPECT_EQ(clock->getStartChar(), '0');
    EXPECT_EQ(clock->getPosition(), engine::Vec2(kW / 2 + 338, kH / 2 - 310));
    EXPECT_EQ(clock->getLocalZOrder(), 10);
    // The farmer and the dog wait below the bottom edge; the dog shakes already.
    EXPECT_EQ(game->farmerNode->getPosition(), engine::Vec2(kW / 2 - 430, -250));
    EXPECT_EQ(game->dogNode->getPosition(), engine::Vec2(kW / 2 - 200, -160));
    EXPECT_EQ(game->dogNode->currentLabel("sheep_dog"), "dog_shake");
    EXPECT_FALSE(game->farmerNode->isPlaying("farmer_pop"));
    ASSERT_NE(run.button("img/btn/bt_back.png"), nullptr);
    ASSERT_NE(run.button("img/btn/bt_help.png"), nullptr);
    // The picture sits inside its menu item, so the item, its parent, holds the position on the
    // stage.
    EXPECT_EQ(run.button("img/btn/bt_back.png")->getParent()->getPosition(),
              engine::Vec2(50, kH - 50));
    EXPECT_EQ(run.button("img/btn/bt_help.png")->getParent()->getPosition(),
              engine::Vec2(kW - 50, kH - 50));
}

TEST(SheepJumpClock, TimesAreMinutesOfTheHourAndSecondsWithOneSpace) {
    const std::pair<int, const char*> cases[] = {
        {0, "00 00"},   {9, "00 09"},    {59, "00 59"},   {75, "01 15"},
        {600, "10 00"}, {3599, "59 59"}, {3600, "00 00"}, {3605, "00 05"},
    };
    // Minutes wrap after an hour: 3605 seconds are 60 minutes and 5 seconds and show as 00 05,
    // while 75 seconds show as 01 15.
    for (const auto& c : cases) EXPECT_EQ(countDown::format_time(c.first), c.second) << c.first;
}

// Pins the start at 7 s from both sides: frame 419 is still at rest, and by frame 445 the first
// walk request, due at 7.4 s, has been made.
TEST(SheepJumpClock, NothingHopsAndTheClockWaitsSevenSecondsThenBothRun) {
    JumpRun run;
    run.enter();
    std::vector<engine::Vec2> start;
    for (sheep_kind* sheep : run.game->sheepList) start.push_back(sheep->getPosition());

    run.until(6.99);
    EXPECT_EQ(run.clock(), "00 00");
    for (int i = 0; i < sheep_main::kSheepCount; ++i)
        EXPECT_EQ(run.game->sheepList[i]->getPosition(), start[i]) << i;

    // The walk tick's first request comes 0.4 s after the start, the clock's first second at 1 s.
    run.until(7.42);
    int hopping = 0;
    // One request moves one sheep, so exactly one is hopping, while the clock still has more than
    // half a second to go to its first count.
    for (sheep_kind* sheep : run.game->sheepList)
        hopping += sheep->jumpState == sheep_kind::kCalmHopping ? 1 : 0;
    EXPECT_EQ(hopping, 1);
    EXPECT_EQ(run.clock(), "00 00");
    run.until(8.02);
    EXPECT_EQ(run.clock(), "00 01");
    run.until(9.02);
    EXPECT_EQ(run.clock(), "00 02");
}

// ---- The farmer and the dog

TEST(SheepJumpFarmer, GreetsAtOneAndAHalfSecondsThenGoesBackDown) {
    JumpRun run(engine::platform::kKorean);
    run.enter();
    GameHarness& h = run.h;
    sheep_main* game = run.game;

    // Frames 89 and 91 lie on either side of the greeting at frame 90.
    run.until(1.49);
    EXPECT_EQ(game->farmerShown, 0);
    const std::size_t mark = h.audio().size();
    run.until(1.51);
    EXPECT_EQ(game->farmerShown, 1);
    // The list is compared whole, so the pop-up sound must come before the voice and nothing else
    // may play. The ending _1 is the Korean voice.
    EXPECT_EQ(h.effectsPlayed(mark),
              (std::vector<std::string>{kMole, "snd/sheep/sheep_start_1.mp3"}));
    EXPECT_EQ(game->farmerNode->currentLabel("farmer_pop"), "ohno");
    run.until(1.8);
    EXPECT_EQ(game->farmerNode->getPosition(), engine::Vec2(kW / 2 - 430, 250));
    EXPECT_EQ(game->dogNode->getPosition(), engine::Vec2(kW / 2 - 200, 140));

    // The dog barks 2.5 s after the pop-up.
    engine::platform::scriptCRand({1});
    // The pop-up at 1.5 s and the 2.5 s of waiting put the bark at 4.0 s. The scripted 1 picks
    // dog2.
    run.until(4.01);
    EXPECT_TRUE(contains(h.effectsPlayed(mark), "snd/animal/dog2.mp3"));

    // "ohno" lasts 40 frames; 2 s after its end the two retreat.
    ASSERT_TRUE(h.logged("ohno_done"));
    // The shown flag falls to 0 when the retreat is ordered, not when the farmer is out of sight,
    // so the positions are checked separately below.
    ASSERT_TRUE(h.runUntil([&] { return game->farmerShown == 0; }, 3));
    // The sum is about 4.17 s, with three frames of tolerance either way.
    EXPECT_NEAR(run.now(), 1.5 + 40.0 / 60 + 2.0, 0.05);
    // Both wait 0.7 s where they stand, then go down in 0.5 s.
    h.advance(0.68);
    EXPECT_EQ(game->farmerNode->getPosition(), engine::Vec2(kW / 2 - 430, 250));
    EXPECT_EQ(game->dogNode->getPosition(), engine::Vec2(kW / 2 - 200, 140));
    h.advance(0.1);
    // At 0.78 s the wait of 0.7 s is over and the descent of 0.5 s has just begun, so both must be
    // strictly between their two ends.
    EXPECT_LT(game->farmerNode->getPositionY(), 250);
    EXPECT_GT(game->farmerNode->getPositionY(), -250);
    EXPECT_LT(game->dogNode->getPositionY(), 140);
    EXPECT_GT(game->dogNode->getPositionY(), -160);
    // Brings the total since the retreat to 1.3 s, a little more than the 1.2 s that wait and
    // descent take together.
    h.advance(1.3 - 0.78);
    EXPECT_EQ(game->farmerNode->getPosition(), engine::Vec2(kW / 2 - 430, -250));
    EXPECT_EQ(game->dogNode->getPosition(), engine::Vec2(kW / 2 - 200, -160));
}

TEST(SheepJumpFarmer, LaughsInTheSecondTheClockReachesTheRecordAndNeverForNone) {
    // A stored record of 0 means that there is none; the second run checks that the same clock
    // seconds then pass without a laugh.
    for (const int record : {95, 0}) {
        SCOPED_TRACE(record);
        JumpRun run;
        run.h.storeInt("record", record);
        run.enter();
        run.until(7.5);
        ASSERT_EQ(run.game->farmerShown, 0);
        // Waiting for a tick before overwriting the count leaves a full second to the next one.
        // From 93 the clock then shows 94 (01 34) and 95 (01 35), so the second before the record
        // is tested as well.
        ASSERT_TRUE(run.h.runUntil([&] { return run.clock() == "00 01"; }, 2));
        run.game->elapsedSeconds = 93;
        const std::size_t mark = run.h.audio().size();

        ASSERT_TRUE(run.h.runUntil([&] { return run.clock() == "01 34"; }, 2));
        EXPECT_EQ(run.game->farmerShown, 0);
        ASSERT_TRUE(run.h.runUntil([&] { return run.clock() == "01 35"; }, 2));
        const auto effects = run.h.effectsPlayed(mark);
        if (record == 95) {
            EXPECT_EQ(run.game->farmerShown, 1);
            EXPECT_EQ(run.game->farmerNode->currentLabel("farmer_pop"), "laugh");
            EXPECT_TRUE(contains(effects, kMole));
            EXPECT_TRUE(contains(effects, "snd/sheep/sheep_new_0.mp3"));
        } else {
            EXPECT_EQ(run.game->farmerShown, 0);
            EXPECT_FALSE(contains(effects, "snd/sheep/sheep_new_0.mp3"));
        }
    }
}

TEST(SheepJumpFarmer, ALeavingSheepGetsTheFarmerOrTheCountUnlessTheFarmerIsUp) {
    // A leaving sheep draws its bleat first and then a coin: 0 asks for the count voice, 1 for the
    // farmer. If the farmer is already up, either coin must add no sound.
    struct Case {
        const char* name;
        bool farmerUp;
        int coin;
        std::vector<std::string> after;  // effects after the sheep's own bleat
        bool farmerComesUp;
    };
    const Case cases[] = {
        {"count", false, 0, {"snd/sheep/num_9_0.mp3"}, false},
        {"farmer", false, 1, {kMole, "snd/sheep/sheep_txt_3_0.mp3"}, true},
        {"count, farmer up", true, 0, {}, false},
        {"farmer, farmer up", true, 1, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        JumpRun run;
        run.enter();
        run.freezeGame();
        if (c.farmerUp) run.game->showTuppel(1);
        // Half a second lets the farmer's pop-up get under way, so its sounds fall before the mark
        // and are not taken for those of the leaving sheep.
        run.h.frames(30);
        const std::string labelBefore = run.game->farmerNode->currentLabel("farmer_pop");
        const std::size_t mark = run.h.audio().size();

        run.sheepOutNextFrame();
        // The bleat, the coin, then the farmer's line.
        engine::platform::scriptCRand({0, c.coin, 2});
        // The draws are used in order: 0 gives lamb_01, the coin comes from the case, and 2 gives
        // the farmer's line sheep_txt_3. With nine sheep left the count voice is num_9.
        run.h.frames(1);

        std::vector<std::string> expected{"snd/animal/sfx_sleep_lamb_01.mp3"};
        expected.insert(expected.end(), c.after.begin(), c.after.end());
        // The whole list is compared, which proves the silence in the cases with the farmer up as
        // well as the order in the others.
        EXPECT_EQ(run.h.effectsPlayed(mark), expected);
        EXPECT_TRUE(run.h.logged("out"));
        EXPECT_TRUE(run.h.logged("sheepcnt [9]"));
        EXPECT_EQ(run.game->sheepLeft, 9);
        if (c.farmerComesUp) {
            EXPECT_EQ(run.game->farmerNode->currentLabel("farmer_pop"), "ohno");
            EXPECT_EQ(run.game->farmerShown, 1);
        } else {
            EXPECT_EQ(run.game->farmerNode->currentLabel("farmer_pop"), labelBefore);
        }
    }
}

// ---- The walk tick

TEST(SheepJumpWalk, LeavingSheepAndTheClockSetThePeriod) {
    // Two periods are checked per case because two events set it: the sheep's leaving, then the
    // next clock second. With five left at 61 s the leaving gives 0.2, and the next second slows
    // it to 0.3.
    struct Case {
        const char* name;
        int seconds;
        int leftAfter;
        float afterLeave;
        float afterNextSecond;
    };
    const Case cases[] = {
        {"eight left", 30, 8, 0.4f, 0.4f},
        {"six left", 30, 6, 0.3f, 0.3f},
        {"five left", 30, 5, 0.2f, 0.2f},
        {"five left past a minute", 61, 5, 0.2f, 0.3f},
        {"four left past a minute", 61, 4, 0.4f, 0.4f},
        {"one left", 30, 1, 0.1f, 0.1f},
        {"seven left past two minutes", 121, 7, 0.4f, 0.1f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        JumpRun run;
        run.enter();
        run.until(7.5);
        ASSERT_TRUE(run.h.runUntil([&] { return run.clock() == "00 01"; }, 2));
        run.game->elapsedSeconds = c.seconds;
        // One more than wanted, since the sheep about to leave takes it down by one. Only the
        // counter is changed; the other sheep stay in the pen.
        run.game->sheepLeft = c.leftAfter + 1;
        run.sheepOutNextFrame();
        // The bleat and the coin (the count voice).
        engine::platform::scriptCRand({0, 0});
        run.h.frames(1);
        ASSERT_EQ(run.game->sheepLeft, c.leftAfter);
        EXPECT_FLOAT_EQ(run.game->walkInterval, c.afterLeave);

        // The clock's text is the signal that its second has run: from 61 the test waits for 01 02
        // and then reads the period again.
        ASSERT_TRUE(run.h.runUntil(
            [&] { return run.clock() == countDown::format_time(c.seconds + 1); }, 2));
        EXPECT_FLOAT_EQ(run.game->walkInterval, c.afterNextSecond);
        EXPECT_TRUE(run.game->isScheduled("walkSheep"));
    }
}

TEST(SheepJumpWalk, EachClockSecondRestartsTheFasterTickSoAtMostThreeOrNineHopsFallBetween) {
    // Each clock second starts the walk tick afresh. At 0.3 s it fires at 0.3, 0.6 and 0.9, so 3
    // times; at 0.1 s it fires 9 times, because the restart drops the tenth.
    struct Case {
        const char* name;
        int seconds;  // the clock's count when the game starts
        float period;
        int hops;  // in each clock second
    };
    const Case cases[] = {
        {"past one minute", 60, 0.3f, 3},
        {"past two minutes", 120, 0.1f, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        JumpRun run;
        run.enter();
        // Just after the start at 7 s and before the first walk request at 7.4 s, so the scripted
        // picks start with the very first request.
        run.until(7.05);
        ASSERT_TRUE(run.game->isScheduled("updateTimer"));
        run.game->elapsedSeconds = c.seconds;
        // The walk tick picks sheep 0, 1, 2, ... in turn, so every pick finds a resting sheep.
        std::vector<int> picks;
        // Forty picks are enough: 2 in the first second and at most 27 in the next three. At nine
        // a second a sheep is picked again after 1.1 s, longer than its calm hop of 1.0 s.
        for (int i = 0; i < 40; ++i) picks.push_back(i % 10);
        engine::platform::scriptCRand(picks);

        ASSERT_TRUE(run.h.runUntil(
            [&] { return run.clock() == countDown::format_time(c.seconds + 1); }, 2));
        EXPECT_FLOAT_EQ(run.game->walkInterval, c.period);
        std::vector<int> before;
        // The states at the start of the count are kept, so a hop already under way is not taken
        // for a new one.
        for (sheep_kind* sheep : run.game->sheepList) before.push_back(sheep->jumpState);
        // Three clock seconds in a row: an unrestarted tick would drift and fit one more in.
        std::vector<int> hops;
        for (int second = 2; second <= 4; ++second) {
            int count = 0;
            const std::string next = countDown::format_time(c.seconds + second);
            // The limit of 20 s ends the loop if the clock should stand still.
            while (run.clock() != next && run.now() < 20) {
                run.h.frames(1);
                for (int i = 0; i < sheep_main::kSheepCount; ++i) {
                    const int state = run.game->sheepList[i]->jumpState;
                    // Only the change into hopping counts, looked at every frame, so one hop adds
                    // one however long it lasts.
                    if (state == sheep_kind::kCalmHopping && before[i] != state) ++count;
                    before[i] = state;
                }
            }
            hops.push_back(count);
        }
        // Without the restart a period of 0.3 s would fit ten ticks into these three seconds
        // instead of nine, and one entry would be 4.
        EXPECT_EQ(hops, std::vector<int>(3, c.hops));
    }
}

// ---- The sheep

TEST(SheepJumpSheep, HopsGoLeftAlongThePenThenUpTheLeftColumn) {
    struct Case {
        const char* name;
        bool angry;
        // Along the pen a calm hop goes 50 left and 30 up, an angry one 60 and 60. In the left
        // column a hop goes up 180, but from 420, where that would reach 600 and pass 588, only
        // 30. The way back is 70 to the right of the start, except near the right edge, where it
        // is the start itself.
        engine::Vec2 from, to, back;
        float seconds;
    };
    // w/2 - 360 = 152 is the left column, h - 250 = 518 the top row, h - 180 = 588.
    const Case cases[] = {
        {"calm, along the pen", false, {512, 384}, {462, 414}, {582, 384}, 1.0f},
        {"angry, along the pen", true, {512, 384}, {452, 444}, {582, 384}, 0.7f},
        {"calm, along the top row", false, {512, 600}, {462, 600}, {582, 600}, 1.0f},
        {"calm, at the column", false, {152, 300}, {152, 480}, {222, 300}, 1.0f},
        {"angry, up the column", true, {150, 184}, {150, 364}, {220, 184}, 0.7f},
        {"calm, the column's last step", false, {150, 420}, {150, 450}, {220, 420}, 1.0f},
        {"calm, near the right edge", false, {900, 300}, {850, 330}, {900, 300}, 1.0f},
    };
    JumpRun run;
    run.enter();
    run.freezeGame();
    // One run serves all the cases because alone() stops, places and resets the same sheep each
    // time.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sheep_kind* sheep = run.alone(0, c.from, c.angry ? sheep_kind::kAngry : sheep_kind::kCalm);
        sheep->playJump();
        EXPECT_EQ(sheep->jumpState, c.angry ? sheep_kind::kAngryHopping : sheep_kind::kCalmHopping);
        EXPECT_EQ(sheep->returnPos, c.back);
        EXPECT_EQ(sheep->bodyClip->currentLabel("lamb_total"), c.angry ? "bad_walk" : "good_walk");

        // Stops one frame before landing: 59 frames for a calm hop of 1.0 s, 41 for an angry one
        // of 0.7 s.
        run.h.frames(static_cast<int>(std::lround(c.seconds * 60)) - 1);
        // The jump's arc is still above both its ends here, which shows that the sheep jumps and
        // does not slide.
        EXPECT_GT(sheep->getPositionY(), std::max(c.from.y, c.to.y)) << "in the air";
        run.h.frames(1);
        EXPECT_NEAR(sheep->getPositionX(), c.to.x, 0.01);
        EXPECT_NEAR(sheep->getPositionY(), c.to.y, 0.01);
        // A calm hop ends with its jump at 1.0 s; an angry one rests from 0.5 s on.
        EXPECT_EQ(sheep->jumpState, c.angry ? sheep_kind::kAngry : sheep_kind::kCalm);
        // The hop ends with steps after the landing; two more frames let them finish, so that no
        // action is left to block the next hop.
        run.h.frames(2);
        EXPECT_EQ(sheep->getNumberOfRunningActions(), 0);
    }
}

TEST(SheepJumpSheep, FromTheCornerACalmSheepIsOutWhenItsJumpEndsAnAngryOneOnTheWay) {
    // The exit jump covers 300 points to the left, and the edge at -50 is 200 of them away. An
    // angry jump of 0.9 s gets there after 0.6 s, while a calm sheep is counted only at the end of
    // its 1.0 s.
    struct Case {
        bool angry;
        double outAfter;  // seconds after the jump began
    };
    // From (150, 530) to (-150, 868): x passes -50 two thirds of the way.
    for (const Case c : {Case{false, 1.0}, Case{true, 0.9 * 2 / 3}}) {
        SCOPED_TRACE(c.angry ? "angry" : "calm");
        JumpRun run;
        run.enter();
        run.freezeGame();
        sheep_kind* sheep =
            run.alone(3, {150, 530}, c.angry ? sheep_kind::kAngry : sheep_kind::kCalm);
        const long start = run.h.frame();
        sheep->playJump();
        ASSERT_TRUE(run.h.runUntil([&] { return run.h.logged("out"); }, 2));
        // The tolerance is a frame and a half, since the report is seen only after a whole frame
        // has run.
        EXPECT_NEAR(static_cast<double>(run.h.frame() - start) / 60, c.outAfter, 1.5 / 60);
        EXPECT_EQ(sheep->jumpState, sheep_kind::kGone);
        EXPECT_EQ(run.game->sheepLeft, 9);
        EXPECT_TRUE(run.h.logged("sheepcnt [9]"));

        // Gone for good: no later hop, no second report.
        run.h.advance(1.5);
        sheep->playJump();
        run.h.advance(1.5);
        EXPECT_EQ(sheep->jumpState, sheep_kind::kGone);
        // The angry sheep was counted out in mid-flight, yet its jump runs on to the same end
        // point, (-150, 868). The count of nine shows that it was reported once.
        EXPECT_EQ(sheep->getPosition(), engine::Vec2(-150, kH + 100));
        EXPECT_EQ(run.game->sheepLeft, 9);
    }
}

TEST(SheepJumpSheep, ATapDuringAHopPutsTheSheepBackAndDropsTheHopsEnd) {
    JumpRun run;
    run.enter();
    run.freezeGame();
    GameHarness& h = run.h;
    sheep_kind* sheep = run.alone(4, {512, 384});
    sheep->playJump();
    h.frames(30);
    // Still inside its hop: a second request changes nothing.
    sheep->playJump();
    // Had the second request been taken, the way back would have been worked out from the middle
    // of the hop, near x = 487, and would be about 557 instead of 582.
    EXPECT_EQ(sheep->returnPos, engine::Vec2(582, 384));

    const std::size_t mark = h.audio().size();
    const std::size_t touchLogs = h.logLines().size();
    run.tapSheep(sheep);
    // A tap during a hop plays only the push-back sound and none of the hit sounds of a resting
    // sheep.
    EXPECT_EQ(h.effectsPlayed(mark), std::vector<std::string>{kMole});
    // The state is calm again at the tap itself, before the sheep has moved back. The running
    // move, not the state, is what holds off the next hop.
    EXPECT_EQ(sheep->jumpState, sheep_kind::kCalm);
    EXPECT_EQ(sheep->tapCount, 1);
    // The tap also reached the scene, which only logs it.
    EXPECT_EQ(countOf(std::vector<std::string>(h.logLines().begin() + static_cast<long>(touchLogs),
                                               h.logLines().end()),
                      "sheep_main::onTouchesBegan"),
              1);

    // Moving back for 0.2 s, during which a hop request does nothing.
    sheep->playJump();
    EXPECT_EQ(sheep->jumpState, sheep_kind::kCalm);
    h.advance(0.2);
    EXPECT_NEAR(sheep->getPositionX(), 582, 0.01);
    EXPECT_NEAR(sheep->getPositionY(), 384, 0.01);
    EXPECT_EQ(sheep->getNumberOfRunningActions(), 0);
    // By now the hop would long have landed. The sheep still being at 582 shows that the rest of
    // the hop was dropped and not just interrupted.
    h.advance(1.0);
    EXPECT_NEAR(sheep->getPositionX(), 582, 0.01);

    // Back in the pen it hops again from where it stands.
    sheep->playJump();
    EXPECT_EQ(sheep->jumpState, sheep_kind::kCalmHopping);
    // The new way back is counted from the new place: 582 and 70 more.
    EXPECT_EQ(sheep->returnPos, engine::Vec2(652, 384));
}

TEST(SheepJumpSheep, ACalmSheepTappedDuringItsExitJumpStaysInThePen) {
    JumpRun run;
    run.enter();
    run.freezeGame();
    sheep_kind* sheep = run.alone(2, {150, 530});
    sheep->playJump();
    // After 18 frames, 0.3 s, the sheep is about 90 points along, near x = 60, so it is on its way
    // out but has not passed the edge.
    run.h.frames(18);
    ASSERT_LT(sheep->getPositionX(), 150);
    run.tapSheep(sheep);
    run.h.advance(0.25);
    EXPECT_NEAR(sheep->getPositionX(), 220, 0.01);
    EXPECT_NEAR(sheep->getPositionY(), 530, 0.01);
    // Longer than the whole exit jump, so a report left over from it would have come by now.
    run.h.advance(2.0);
    EXPECT_EQ(sheep->jumpState, sheep_kind::kCalm);
    EXPECT_FALSE(run.h.logged("out"));
    EXPECT_EQ(run.game->sheepLeft, 10);
}

TEST(SheepJumpSheep, FromTheFourthCountedTapASheepMayTurnAngryAndThenIsNeverCalmed) {
    JumpRun run;
    run.enter();
    run.freezeGame();
    GameHarness& h = run.h;
    sheep_kind* sheep = run.alone(6, {600, 300});

    // The draws of one tap are used in order: the hit sound, from the fourth tap the anger coin,
    // and the bleat if the sheep turns angry. An odd hit draw gives hit2, an even one hit1.
    struct Tap {
        std::vector<int> rand;
        std::vector<std::string> effects;
        int tapCount;
        int state;
    };
    const Tap taps[] = {
        // The first three never anger, whatever the coin would say.
        {{1}, {"snd/sfx/hit2.mp3"}, 1, sheep_kind::kCalm},
        {{1}, {"snd/sfx/hit2.mp3"}, 2, sheep_kind::kCalm},
        {{0}, {"snd/sfx/hit1.mp3"}, 3, sheep_kind::kCalm},
        // From the fourth: the hit, then the anger coin; an even coin spares it.
        {{0, 0}, {"snd/sfx/hit1.mp3"}, 4, sheep_kind::kCalm},
        {{1, 1, 1},
         {"snd/sfx/hit2.mp3", "snd/animal/sfx_sleep_lamb_02.mp3"},
         5,
         sheep_kind::kAngry},
        // Taps on an angry sheep are not counted.
        {{0}, {"snd/sfx/hit1.mp3"}, 5, sheep_kind::kAngry},
    };
    // The taps build on each other: the count and the state carry over from one row to the next,
    // so the rows cannot be reordered. The sheep is at rest throughout and is not moved by a hit.
    for (std::size_t i = 0; i < std::size(taps); ++i) {
        SCOPED_TRACE(i + 1);
        const std::size_t mark = h.audio().size();
        // Scripted anew for each tap, so a draw that one row did not use cannot reach the next.
        engine::platform::scriptCRand(taps[i].rand);
        run.tapSheep(sheep);
        EXPECT_EQ(h.effectsPlayed(mark), taps[i].effects);
        EXPECT_EQ(sheep->tapCount, taps[i].tapCount);
        EXPECT_EQ(sheep->jumpState, taps[i].state);
    }
    EXPECT_EQ(sheep->bodyClip->currentLabel("lamb_total"), "bad_breath");

    // Angry, it hops farther; a tap in the first half second still puts it back, uncounted.
    sheep->playJump();
    EXPECT_EQ(sheep->jumpState, sheep_kind::kAngryHopping);
    EXPECT_EQ(sheep->bodyClip->currentLabel("lamb_total"), "bad_walk");
    // 12 frames are 0.2 s, inside the first half second in which an angry sheep still counts as
    // hopping.
    h.frames(12);
    const std::size_t mark = h.audio().size();
    run.tapSheep(sheep);
    EXPECT_EQ(h.effectsPlayed(mark), std::vector<std::string>{kMole});
    EXPECT_EQ(sheep->jumpState, sheep_kind::kAngry);
    // The push-back keeps the count at 5 and the state angry, whereas a calm sheep pushed back in
    // a hop does get its tap counted.
    EXPECT_EQ(sheep->tapCount, 5);
    h.advance(0.3);
    // The way back is 70 to the right for an angry sheep too: 600 becomes 670, at the old height.
    EXPECT_NEAR(sheep->getPositionX(), 670, 0.01);
    EXPECT_NEAR(sheep->getPositionY(), 300, 0.01);
    // Its rest loops the angry breath.
    h.advance(2.0);
    EXPECT_EQ(sheep->bodyClip->currentLabel("lamb_total"), "bad_breath");
}

// ---- The end

TEST(SheepJumpEnd, TheCardShowsTheTimeAndTheRecordIsKeptOnlyWhenBeaten) {
    // Every game here lasts 75 s, and a longer time is the better one. A record of 74 is beaten,
    // 75 is only equalled and stays, and 0 means there is none to beat.
    struct Case {
        int record;
        int language;
        bool newRecord;
        const char* voice;
    };
    const Case cases[] = {
        {0, engine::platform::kEnglish, true, "snd/sheep/sheep_new_0.mp3"},
        {74, engine::platform::kKorean, true, "snd/sheep/sheep_new_1.mp3"},
        {75, engine::platform::kEnglish, false, "snd/sheep/sheep_normal_0.mp3"},
        {200, engine::platform::kKorean, false, "snd/sheep/sheep_normal_1.mp3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.record);
        JumpRun run(c.language);
        run.h.storeInt("record", c.record);
        run.enter();
        const std::size_t mark = run.h.audio().size();
        // The values to compare with were stored before the entry. This call runs through the last
        // sheep's leaving, so the card is up and the totals are written when it returns.
        run.finishGame(75);

        popup_sheep* card = run.result();
        ASSERT_NE(card, nullptr);
        EXPECT_EQ(card->getParent(), run.h.scene());
        // The largest 32-bit integer as drawing order keeps the card above the rest of the scene.
        EXPECT_EQ(card->getLocalZOrder(), 2147483647);
        // 75 seconds are split into 1 minute and 15 seconds.
        EXPECT_EQ(card->minutes, 1);
        EXPECT_EQ(card->seconds, 15);
        // No leading zeros on the card, unlike the clock.
        EXPECT_EQ(run.numbersOn(card), (std::vector<std::string>{"1", "15"}));
        EXPECT_EQ(card->isNewRecord, c.newRecord);
        EXPECT_EQ(card->recordClip->isVisible(), c.newRecord);
        EXPECT_EQ(card->recordClip->getFile(), "lwf/sheep_pop1/sheep_pop1.lwf");
        EXPECT_EQ(card->backClip->getFile(), "lwf/sheep_pop2/sheep_pop2.lwf");
        EXPECT_EQ(card->backClip->getLocalZOrder(), -1);
        EXPECT_TRUE(contains(run.h.effectsPlayed(mark), c.voice));

        const int record = c.newRecord ? 75 : c.record;
        EXPECT_EQ(run.h.storedInt("record"), record);
        EXPECT_EQ(run.h.flushed()["record"].asInt(), record);
        // Time and number of games are added up whether or not the record was beaten; both started
        // from 0 here.
        EXPECT_EQ(run.h.flushed()["sheep_time"].asInt(), 75);
        EXPECT_EQ(run.h.flushed()["sheep_play"].asInt(), 1);
        EXPECT_TRUE(run.h.logged("sheepcnt [0]"));

        // The clock has stopped; the walk tick goes on with nothing to move.
        const std::string shown = run.clock();
        run.h.advance(2.0);
        EXPECT_EQ(run.clock(), shown);
        EXPECT_EQ(run.game->elapsedSeconds, 75);
        EXPECT_TRUE(run.game->isScheduled("walkSheep"));
        // A single count after two more seconds with the walk tick running shows that the end is
        // not handled again.
        EXPECT_EQ(run.h.flushed()["sheep_play"].asInt(), 1);
    }
}

TEST(SheepJumpEnd, TotalsEarnBadgesOneToFourOnce) {
    struct Case {
        const char* name;
        // Totals before the game, which adds 75 s and one play. 224 becomes 299 and earns nothing,
        // 225 becomes 300 and earns badge 1, 825 becomes 900 for badge 2. The tenth and the
        // fiftieth game earn badges 3 and 4.
        int time, play;
        std::vector<int> held;
        std::vector<int> awarded;
    };
    // Each game here lasts 75 s.
    const Case cases[] = {
        {"short of every badge", 224, 8, {}, {}},   {"over five minutes", 225, 8, {}, {1}},
        {"over fifteen minutes", 825, 8, {1}, {2}}, {"both times at once", 825, 8, {}, {1, 2}},
        {"the tenth game", 0, 9, {}, {3}},          {"the forty-ninth game", 0, 48, {3}, {}},
        {"the fiftieth game", 0, 49, {3}, {4}},     {"all held already", 900, 60, {1, 2, 3, 4}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        JumpRun run;
        run.h.storeInt("sheep_time", c.time);
        run.h.storeInt("sheep_play", c.play);
        for (int n : c.held) run.h.storeInt("badge_" + std::to_string(n), 1);
        run.enter();
        run.finishGame(75);

        const Json::Value stored = run.h.flushed();
        EXPECT_EQ(stored["sheep_time"].asInt(), c.time + 75);
        EXPECT_EQ(stored["sheep_play"].asInt(), c.play + 1);
        auto has = [](const std::vector<int>& list, int n) {
            return std::find(list.begin(), list.end(), n) != list.end();
        };
        for (int n = 1; n <= 4; ++n) {
            SCOPED_TRACE(n);
            // A badge is stored if it was held before or is earned now. The log line below comes
            // only for one earned now, which tells an old badge from one given a second time.
            EXPECT_EQ(stored["badge_" + std::to_string(n)].asInt(),
                      has(c.held, n) || has(c.awarded, n) ? 1 : 0);
            EXPECT_EQ(run.h.logged("get badge " + std::to_string(n) + " !! ======"),
                      has(c.awarded, n));
        }
        // The mark for new badges is set once, even when one game earns two, and stays 0 when
        // nothing was earned.
        EXPECT_EQ(stored["badge_new"].asInt(), c.awarded.empty() ? 0 : 1);
    }
}

TEST(SheepJumpEnd, TheCardTakesEveryTouchButItsTwoButtons) {
    JumpRun run;
    run.enter();
    run.finishGame(75);
    GameHarness& h = run.h;
    const std::size_t mark = h.audio().size();
    // Off the card, and on the game's own back button beneath it.
    h.tap(10, 10);
    h.tap(50, kH - 50);
    h.advance(1.0);
    // The back button would have played its pop. Silence, the same scene and the card still open
    // show that neither tap got through.
    EXPECT_TRUE(h.effectsPlayed(mark).empty());
    EXPECT_EQ(h.sceneClass(), "sheep_main");
    EXPECT_NE(run.result(), nullptr);
    // The log of the whole run is searched, which works because no tap was made before the card
    // came up.
    EXPECT_FALSE(h.logged("sheep_main::onTouchesBegan"));
}

TEST(SheepJumpEnd, ReplayStartsAFreshGameWithTheMusicPlayingOn) {
    JumpRun run;
    run.enter();
    run.finishGame(75);
    GameHarness& h = run.h;
    popup_sheep* card = run.result();
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->replayItem->getNormalPath(), "img/sheep/sheep_result_bt_01.png");
    const std::size_t mark = audioMark(h);
    h.tapNode(card->replayItem);

    EXPECT_TRUE(h.logged("popup_sheep::~popup_sheep()"));
    EXPECT_EQ(h.effectsPlayed(mark), std::vector<std::string>{kPop});
    // Replaying leaves the sound alone, in contrast to the leave button, which stops the effects
    // and the music first.
    EXPECT_EQ(audioOps(h, "stopMusic", mark), 0);
    EXPECT_EQ(audioOps(h, "stopAllEffects", mark), 0);
    EXPECT_TRUE(h.musicPlaying());

    // The old and the new scene have the same class name, so only a second enter event shows that
    // the new one has arrived.
    ASSERT_TRUE(h.runUntil([&] { return countOf(h.sceneEvents(), "enter:sheep_main") == 2; }, 3));
    EXPECT_TRUE(h.logged("sheep_main::~sheep_main()"));
    // The first game is destroyed by now, so run.game must not be used from here on.
    sheep_main* again = sheep_main::sharedsheep_main();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->sheepLeft, 10);
    EXPECT_EQ(again->elapsedSeconds, 0);
    EXPECT_EQ(again->timerLabel->getString(), "00 00");
    EXPECT_EQ(h.musicPath(), kMusic);
    // Only the finished game is counted; starting another adds nothing.
    EXPECT_EQ(h.flushed()["sheep_play"].asInt(), 1);
}

TEST(SheepJumpEnd, LeaveGoesToTheSheepYardInEveryLanguage) {
    struct Case {
        int language;
        const char* replay;
        const char* leave;
    };
    const Case cases[] = {
        {engine::platform::kEnglish, "img/sheep/sheep_result_bt_01.png",
         "img/sheep/sheep_result_bt_02.png"},
        {engine::platform::kKorean, "img/sheep/sheep_result_bt_01.png",
         "img/sheep/sheep_result_bt_02.png"},
        {engine::platform::kChineseSimplified, "img/sheep/sheep_result_bt_01_2.png",
         "img/sheep/sheep_result_bt_02_2.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        JumpRun run(c.language);
        run.enter();
        run.finishGame(75);
        popup_sheep* card = run.result();
        ASSERT_NE(card, nullptr);
        EXPECT_EQ(card->replayItem->getNormalPath(), c.replay);
        EXPECT_EQ(card->leaveItem->getNormalPath(), c.leave);

        const std::size_t mark = audioMark(run.h);
        run.h.tapNode(card->leaveItem);
        const auto& calls = run.h.audio();
        std::vector<std::string> ops;
        for (std::size_t i = mark; i < calls.size(); ++i) ops.push_back(calls[i].op);
        ASSERT_GE(ops.size(), 3u);
        // The stops must come before the button's pop, or they would cut that sound off as well.
        EXPECT_EQ(ops[0], "stopAllEffects");
        EXPECT_EQ(ops[1], "stopMusic");
        EXPECT_EQ(run.h.effectsPlayed(mark), std::vector<std::string>{kPop});
        EXPECT_TRUE(run.h.logged("popup_sheep::~popup_sheep()"));
        EXPECT_TRUE(run.h.runUntil([&] { return run.h.sceneClass() == "sheep_new_main"; }, 3));
    }
}

// ---- The ways out

TEST(SheepJumpLeave, HomeGoesToTheYardAndBackToTheFarmMapStoringNothingOfTheGame) {
    struct Case {
        const char* name;
        bool homeButton;
        int month;
        const char* to;
    };
    const Case cases[] = {
        {"home button", true, 6, "sheep_new_main"},
        {"Back key", false, 6, "map_page"},
        // The ordinary map whatever the season.
        {"Back key in November", false, 11, "map_page"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        JumpRun run;
        // The date, the record and the totals are set before the entry, so the game and the way
        // out both see them.
        run.h.setNow(2026, c.month, 10);
        run.h.storeInt("record", 50);
        run.h.storeInt("sheep_play", 3);
        run.h.storeInt("sheep_1_stress", 40);
        run.enter();
        // Two clock seconds have passed, so there is an unfinished game whose time could wrongly
        // be stored.
        run.until(9.5);
        ASSERT_EQ(run.clock(), "00 02");

        // Keys other than Back do nothing.
        run.h.releaseKey(4);
        run.h.frames(2);
        EXPECT_EQ(run.h.sceneClass(), "sheep_main");

        const std::size_t mark = audioMark(run.h);
        if (c.homeButton)
            run.h.tapNode(run.button("img/btn/bt_back.png"));
        else
            run.h.pressBack();
        const auto& calls = run.h.audio();
        std::vector<std::string> ops;
        for (std::size_t i = mark; i < calls.size(); ++i) ops.push_back(calls[i].op);
        // Music and effects stop before the button's pop.
        ASSERT_GE(ops.size(), 3u);
        // The button and the Back key may stop the two in either order; what counts is that both
        // stops come before the pop.
        EXPECT_TRUE((ops[0] == "stopMusic" && ops[1] == "stopAllEffects") ||
                    (ops[0] == "stopAllEffects" && ops[1] == "stopMusic"));
        EXPECT_EQ(run.h.effectsPlayed(mark), std::vector<std::string>{kPop});
        EXPECT_FALSE(run.h.musicPlaying());

        ASSERT_TRUE(run.h.runUntil([&] { return run.h.sceneClass() == c.to; }, 3));
        EXPECT_TRUE(run.h.logged("sheep_main::~sheep_main()"));
        EXPECT_EQ(run.h.flushed()["record"].asInt(), 50);
        EXPECT_EQ(run.h.flushed()["sheep_play"].asInt(), 3);
        // The stress of 40 is gone although the game was left, because the entry itself calms the
        // sheep. The record and the number of games keep their old values.
        EXPECT_EQ(run.h.flushed()["sheep_1_stress"].asInt(), 0);
    }
}

TEST(SheepJumpLeave, TheLastSheepLeavingAsThePlayerGoesEndsNoGame) {
    for (const bool homeButton : {true, false}) {
        SCOPED_TRACE(homeButton ? "home button" : "Back key");
        JumpRun run;
        run.enter();
        run.until(8.5);
        // Both branches order the departure first and let the last sheep report in the same frame.
        // The button acts on release, so the finger goes down a frame earlier and the sheep is
        // placed just before it is lifted.
        if (homeButton) {
            const engine::Rect box = run.h.boxOf(run.button("img/btn/bt_back.png"));
            run.h.touchDown(0, box.getMidX(), box.getMidY());
            run.h.frames(1);
            run.prepareLastSheep(75);
            run.h.touchUp(0, box.getMidX(), box.getMidY());
        } else {
            run.prepareLastSheep(75);
            run.h.pressBack();
        }
        // The scene goes at the end of this frame, after the last sheep's report.
        run.h.frames(1);
        // This line proves that the last sheep did report in that frame; without it the missing
        // card would show nothing.
        EXPECT_TRUE(run.h.logged("out"));
        EXPECT_EQ(run.result(), nullptr);
        EXPECT_FALSE(run.h.logged("popup_sheep::~popup_sheep()"));
        run.h.advance(1.5);
        // None of the three values may be written, since a game that is being left does not count
        // as finished.
        EXPECT_EQ(run.h.storedInt("sheep_play"), 0);
        EXPECT_EQ(run.h.storedInt("sheep_time"), 0);
        EXPECT_EQ(run.h.storedInt("record"), 0);
    }
}

TEST(SheepJumpLeave, TheBackKeyStillWorksUnderTheResultCard) {
    JumpRun run;
    run.enter();
    run.finishGame(75);
    ASSERT_NE(run.result(), nullptr);
    run.h.pressBack();
    ASSERT_TRUE(run.h.runUntil([&] { return run.h.sceneClass() == "map_page"; }, 3));
    // The card left open goes with its scene.
    run.h.frames(2);
    EXPECT_TRUE(run.h.logged("popup_sheep::~popup_sheep()"));
    // The totals were stored when the card appeared, so leaving by the key neither loses the game
    // nor counts it twice.
    EXPECT_EQ(run.h.flushed()["sheep_play"].asInt(), 1);
}

// ---- Help

TEST(SheepJumpHelp, TheHelpPopupFreezesTheGameUntilItIsClosed) {
    JumpRun run(engine::platform::kChineseSimplified);
    run.enter();
    GameHarness& h = run.h;
    run.until(8.1);
    ASSERT_EQ(run.clock(), "00 01");
    const std::size_t mark = audioMark(h);
    h.tapNode(run.button("img/btn/bt_help.png"));

    popup_info* help = h.find<popup_info>();
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(help->imagePath, "img/sheep/barn_sheep_popup_2.png");
    EXPECT_EQ(help->pauseFlag, 1);
    EXPECT_EQ(h.effectsPlayed(mark), std::vector<std::string>{kPop});

    // The popup gets about half a second to open before the whole loop stands still.
    h.advance(0.55);
    ASSERT_FALSE(h.loopRunning());
    EXPECT_TRUE(engine::AudioEngine::getInstance()->isMusicPaused());
    const std::string frozenAt = run.clock();
    std::vector<engine::Vec2> places;
    for (sheep_kind* sheep : run.game->sheepList) places.push_back(sheep->getPosition());
    // Five seconds would have brought five clock counts and a dozen hops in a running game, so
    // unchanged values here prove the freeze.
    h.advance(5.0);
    EXPECT_EQ(run.clock(), frozenAt);
    for (int i = 0; i < sheep_main::kSheepCount; ++i)
        EXPECT_EQ(run.game->sheepList[i]->getPosition(), places[i]) << i;

    // The close button has to answer although the loop is stopped, or the game could never go on.
    h.tapNode(help->closeItem);
    EXPECT_TRUE(h.loopRunning());
    EXPECT_TRUE(h.musicPlaying());
    // Slightly longer than one clock second, so at least one count must follow wherever in the
    // second the freeze began.
    h.advance(1.05);
    EXPECT_NE(run.clock(), frozenAt);
}

}  // namespace
