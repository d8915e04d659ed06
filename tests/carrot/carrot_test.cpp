// The carrot game in its farm and Christmas forms as a child plays it: the guide, the mission popup
// and the ready sequence, the spawner and its tables, pulls in and out of the zone, winning and
// losing with their popups, counters, badges and the Christmas ornament, the result popups' edges,
// the back button and Back key, and the help popup's pause.
#include "carrot/carrot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "carrot/carrot_main.h"
#include "carrot/carrot_main_xmas.h"
#include "carrot/carrot_mission.h"
#include "carrot/carrot_result.h"
#include "carrot/carrot_wrong.h"
#include "core/Management.h"
#include "core/SceneChanges.h"
#include "core/popup_info.h"
#include "engine/audio.h"
#include "engine/clip_node.h"
#include "engine/director.h"
#include "engine/label.h"
#include "engine/menu.h"
#include "engine/platform.h"
#include "engine/ref.h"
#include "engine/scheduler.h"
#include "engine/settings_store.h"
#include "engine/sprite.h"
#include "support/harness.h"

namespace {

using tuppel_test::GameHarness;
using L = engine::platform::LanguageCode;

// Expected when the back button, the help button and the result popups' buttons are pressed, and
// after the Back key too. On a way out it has to come after the effects are stopped, or that stop
// would cut it.
constexpr const char* kPop = "snd/sfx/pop_small.wav";
// Heard when the guide rises, when the mission popup opens and when the guide goes down again. The
// exact effect lists below therefore name it once in each of those three spans.
constexpr const char* kMole = "snd/sfx/mole.mp3";
// The track of play in both forms. Tests compare the path as well as the playing state, because a
// map's own track may already be running once the game has been left.
constexpr const char* kMusic = "snd/bgm/bgm_carrot.mp3";
// Positions are written as offsets from this stage size: objects arrive at kW + 100 = 1124 and
// taps mostly fall at kW / 2 = 512. The pull zone itself runs from 480 to 580, both edges
// excluded.
constexpr float kW = 1024, kH = 768;

// What differs between the two forms for a test: the class name of the scene to wait for, which
// entry function opens it, and the log line that marks the start of play. Rows refer to a form by
// reference, so the two instances have to outlive every test.
struct Form {
    const char* scene;
    bool christmas;
    const char* startLog;
};
const Form kFarm{"carrot_main", false, "carrot_main::startGame()"};
const Form kChristmas{"carrot_main_xmas", true, "carrot_main_xmas::startGame()"};

// The spawn tables as the game's design gives them; patterns 4 and 5 to 7 reuse them.
// clang-format off
const int kTables[3][50] = {
    {1, 1, 3, 1, 4, 3, 1, 2, 4, 1,  4, 3, 2, 4, 1, 3, 3, 1, 4, 2,  2, 4, 1, 5, 5, 4, 4, 6, 6, 1,
     1, 4, 5, 5, 1, 4, 1, 4, 5, 6,  4, 4, 6, 1, 6, 4, 4, 6, 5, 4},
    {2, 2, 1, 2, 5, 3, 2, 5, 1, 3,  2, 3, 2, 2, 1, 5, 2, 3, 2, 1,  5, 2, 4, 5, 5, 6, 5, 6, 6, 5,
     2, 5, 4, 2, 5, 6, 5, 2, 6, 5,  5, 4, 3, 5, 5, 1, 2, 5, 1, 3},
    {3, 3, 1, 3, 6, 2, 3, 6, 4, 3,  3, 6, 1, 2, 3, 1, 3, 6, 1, 3,  3, 2, 3, 6, 3, 4, 5, 6, 6, 1,
     3, 2, 4, 6, 3, 1, 6, 6, 3, 2,  1, 2, 3, 3, 6, 6, 5, 5, 6, 4},
};
// clang-format on

carrot_game* liveGame() {
    // Each form has its own accessor and the farm's is asked first, so this relies on that one
    // being null while the Christmas game is on stage. Both results convert to the shared base
    // class, which is all the tests need.
    if (carrot_main* game = carrot_main::sharedcarrot_main()) return game;
    return carrot_main_xmas::sharedcarrot_main_xmas();
}

// The attribute lets the compiler check the arguments against the pattern at every call. It stands
// on a separate declaration because GCC does not accept it on a function definition.
std::string str(const char* pattern, ...) __attribute__((format(printf, 1, 2)));
std::string str(const char* pattern, ...) {
    // Room for the longest path or log line built here. vsnprintf cuts a longer text to 159
    // characters and still ends it with a zero, so an overlong text would show up as a failed
    // comparison and not as an overrun.
    char buffer[160];
    va_list args;
    va_start(args, pattern);
    std::vsnprintf(buffer, sizeof buffer, pattern, args);
    va_end(args);
    return buffer;
}

// Matches whole entries, not parts of them: a log line or path with anything added before or after
// does not count.
bool contains(const std::vector<std::string>& list, const std::string& what) {
    return std::find(list.begin(), list.end(), what) != list.end();
}

int countOf(const std::vector<std::string>& list, const std::string& what) {
    return static_cast<int>(std::count(list.begin(), list.end(), what));
}

// The audio operations since `from`, as "op" or "op path".
std::vector<std::string> audioOps(const GameHarness& h, std::size_t from) {
    // Callers take h.audio().size() as a mark before an action and pass it here to see just what
    // followed. Effects keep their path, while stops and music calls stay bare names such as
    // "stopAllEffects", so one list can be searched for the order of both sorts.
    std::vector<std::string> ops;
    for (std::size_t i = from; i < h.audio().size(); ++i) {
        const engine::AudioCall& call = h.audio()[i];
        ops.push_back(call.op == "playEffect" ? "playEffect " + call.path : call.op);
    }
    return ops;
}

// Pictures and clips the game asked for that the asset manifest does not describe.
std::vector<std::string> missingAssets(const GameHarness& h) {
    // Reads the whole log of the harness, from launch on, so one call at the end of a row covers
    // every picture and clip asked for in it. Tests expect an empty list, and a failure then
    // prints the offending lines.
    std::vector<std::string> missing;
    for (const std::string& line : h.logLines())
        if (line.find(" not found: ") != std::string::npos) missing.push_back(line);
    return missing;
}

// Gives the first match, or -1 when there is none. Tests that compare two positions for order must
// also check that the earlier one is at least 0, because -1 would pass as "before" everything.
int indexOf(const std::vector<std::string>& list, const std::string& what) {
    auto it = std::find(list.begin(), list.end(), what);
    return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

// `pred` turns true `seconds` after frame `from`, within a frame or two, and not earlier.
::testing::AssertionResult turnsTrueAt(GameHarness& h, long from, double seconds,
                                       const std::function<bool()>& pred) {
    // The harness runs 60 frames a second, so 2.5 s after frame 100 is due at frame 250. The loop
    // demands false up to frame 248; the four looks that follow accept frames 249 to 252. When the
    // clock is already past the due frame, the first loop is skipped and nothing is said about
    // earlier frames.
    const long due = from + std::lround(seconds * 60);
    while (h.frame() < due - 1) {
        if (pred())
            return ::testing::AssertionFailure()
                   << "already true " << (h.frame() - from) << " frames in, due at " << due - from;
        h.frames(1);
    }
    for (int i = 0; i < 4; ++i) {
        // Returns without stepping on, so the caller sees the state of the very frame in which the
        // condition came true. The spawner test depends on this when it checks an object's exact
        // starting position.
        if (pred()) return ::testing::AssertionSuccess();
        h.frames(1);
    }
    return ::testing::AssertionFailure()
           << "still false " << (h.frame() - from) << " frames in, due at " << due - from;
}

// The sheep-care timers draw from rand every 3 s; stopping them leaves a scripted rand to the game.
void stopCareTimers() {
    // Call it after launch() and before anything that scripts rand. It removes every timer of the
    // Management singleton for the rest of the test, so no test that calls it can expect sheep
    // care to go on.
    engine::Director::getInstance()->getScheduler()->unscheduleAllForTarget(
        Management::sharedManagement());
}

// Launches and opens the form; `entered` is the frame its scene went on stage, when its set-up's
// delays start. Returns once the fade is over (touches reach the scene only then).
carrot_game* enter(GameHarness& h, const Form& form, long* entered = nullptr) {
    // The order matters: launch, stop the care timers, then open the game. The drawn pattern can
    // still be replaced after this returns, because the mission stays 0 until the popup opens 6 s
    // after entry and takes the pattern then. The waits are non-fatal expectations, so a failed
    // entry is reported and the function still returns whatever game is live.
    h.launch();
    stopCareTimers();
    if (form.christmas)
        goToCarrotXmas();
    else
        goToCarrot();
    EXPECT_TRUE(h.runUntil([&] { return h.sceneClass() == form.scene; }, 5));
    // Read between the two waits: the guide's 1.5 s and the popup's 6.0 s count from here, while
    // the fade is still running.
    if (entered) *entered = h.frame();
    EXPECT_TRUE(h.runUntil([] { return !engine::Director::getInstance()->isInTransition(); }, 3));
    return liveGame();
}

// Waits for the mission popup and taps it away; returns the frame of the tap.
long closeMission(GameHarness& h) {
    // The popup is due 6 s after the scene enters, so 8 s leaves room from any earlier moment. The
    // frame is read before the tap, so the delays of the ready sequence are counted from the
    // press.
    EXPECT_TRUE(h.runUntil([&] { return h.find<carrot_mission>() != nullptr; }, 8));
    const long at = h.frame();
    h.tap(kW / 2, 300);
    return at;
}

// Through the mission popup to the start of play; returns the frame play began.
long toPlay(GameHarness& h, const Form& form) {
    // Play starts 4 s after the tap, and the returned frame is the one the spawner's 2.5 s steps
    // count from. The log is searched from its beginning, so this works once per harness: a second
    // call would find the first start line at once.
    closeMission(h);
    EXPECT_TRUE(h.runUntil([&] { return h.logged(form.startLog); }, 6));
    return h.frame();
}

// The object that arrived at the right edge this frame or in the last few, or null.
carrot* newArrival(const GameHarness& h) {
    // An object starts at 1124 and moves 2 px a frame, so it stays above 1114 for five frames:
    // 1124, 1122, 1120, 1118 and 1116. The next one comes 150 frames later, so no two objects are
    // in this strip together.
    for (carrot* c : h.findAll<carrot>())
        if (c->getPositionX() > kW + 90) return c;
    return nullptr;
}

// Christmas missions are numbered 5 to 7 while object kinds stay 1 to 3, hence the shift: mission
// 6 wants kind 2. On the farm the numbers agree directly, including 4 for the Halloween object.
bool ofMissionKind(const carrot_game* game, const carrot* c) {
    return (game->isChristmas() ? c->objType + 4 : c->objType) == game->mission;
}

// Taps once for every object of the wanted kind in the middle of the zone (twice for a big one),
// leaving the others, until `done`; returns the frame of the last tap.
long pullUntil(GameHarness& h, carrot_game* game, bool right, const std::function<bool()>& done,
               double timeoutSeconds) {
    // Stays -1 when no suitable object came before the limit, which the caller checks. Otherwise
    // the loop ends right after the pull that satisfies `done`, so the value is the frame of the
    // deciding pull and the popup's 2 s can be counted from it.
    long lastTap = -1;
    const long limit = h.frame() + std::lround(timeoutSeconds * 60);
    while (!done() && h.frame() < limit) {
        carrot* target = nullptr;
        for (carrot* c : h.findAll<carrot>()) {
            const float x = c->getPositionX();
            // This window lies 20 px inside the zone's edges on both sides, so a big object still
            // has at least 10 frames left for its second tap. Objects follow each other at 150
            // frames of 2 px, 300 px apart, and the zone is 100 px wide, so a tap meant for one
            // does not reach its neighbour.
            if (!c->isPulled && x > 500 && x < 560 && ofMissionKind(game, c) == right) target = c;
        }
        // Nothing suitable in the window: one frame is stepped and the search starts over. Without
        // the step the clock would stand still and the limit would never be reached.
        if (!target) {
            h.frames(1);
            continue;
        }
        const bool big = target->isBig == 1;
        lastTap = h.frame();
        h.tap(kW / 2, 300);
        // The first tap just lifts a big object and judges nothing, so the second one counts and
        // its frame replaces the first.
        if (big && !done()) {
            lastTap = h.frame();
            h.tap(kW / 2, 300);
        }
    }
    return lastTap;
}

// ---------------------------------------------------------------------------------------------
// Start sequence

TEST(CarrotStart, GuideMissionPopupReadyAndPlayInTheirTime) {
    // One fresh harness per row, followed through the whole opening. Times come from two origins:
    // `entered` for the guide at 1.5 s, the popup at 6.0 s and the second voice at 10.5 s, then
    // `tapped` for the guide's exit at 2.0 s and play at 4.0 s. The steps of enter() are spelled
    // out because a track has to be playing beforehand and the state at the frame of entry is
    // checked.
    struct Row {
        const Form& form;
        int device;
        int language;  // the stored value pictures take
        int voice;     // 1 only for Korean
    };
    const Row rows[] = {
        {kFarm, L::kEnglish, 0, 0},
        {kFarm, L::kKorean, 1, 1},
        {kFarm, L::kChineseSimplified, 2, 0},
        {kChristmas, L::kKorean, 1, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.form.scene) + " language " + std::to_string(row.language));
        GameHarness h;
        h.setLanguage(row.device);
        h.launch();
        stopCareTimers();
        // A map's track is playing when the game is opened.
        engine::AudioEngine::getInstance()->playBackgroundMusic("snd/bgm/bgm_intro.mp3", true);
        if (row.form.christmas)
            goToCarrotXmas();
        else
            goToCarrot();
        ASSERT_TRUE(h.runUntil([&] { return h.sceneClass() == row.form.scene; }, 5));
        const long entered = h.frame();
        carrot_game* game = liveGame();
        ASSERT_NE(game, nullptr);
        // The map's track started above must already be silent on the frame the scene goes on
        // stage, long before the game's own track begins.
        EXPECT_FALSE(h.musicPlaying());
        EXPECT_TRUE(contains(h.hostCallTexts(), "trackEvent(2)"));
        // No mission is set yet; the drawn pattern becomes the mission when the popup opens.
        EXPECT_EQ(game->mission, 0);
        if (row.form.christmas) {
            EXPECT_TRUE(game->pattern >= 5 && game->pattern <= 7) << game->pattern;
            EXPECT_TRUE(h.logged(str("pattern [%d]", game->pattern)));
        } else {
            EXPECT_TRUE(game->pattern >= 1 && game->pattern <= 3) << game->pattern;
        }

        // 1.5 s: the guide rises with the intro voice.
        std::size_t mark = h.audio().size();
        // The guide's clips do not exist until it rises, so the pointer turning non-null is the
        // moment to time. The effect list is compared whole, which also fixes the order: the
        // mole's sound, then the voice.
        EXPECT_TRUE(turnsTrueAt(h, entered, 1.5, [&] { return game->guideMoleClip != nullptr; }));
        EXPECT_EQ(
            h.effectsPlayed(mark),
            (std::vector<std::string>{kMole, str("snd/carrot/carrotintro_%d.mp3", row.voice)}));
        EXPECT_EQ(game->guideMoleClip->currentLabel("dudu_open"), "du_gogo");
        EXPECT_EQ(game->guideFarmerClip->currentLabel("farmer_pop"), "fork");
        EXPECT_TRUE(game->guideMoleClip->isPlaying("dudu_open"));
        EXPECT_TRUE(game->guideFarmerClip->isPlaying("farmer_pop"));
        // The rise is over within 0.3 s, so the positions compared next are its end points and not
        // values on the way.
        h.advance(0.3);
        EXPECT_EQ(game->guideMoleClip->getPosition(), engine::Vec2(kW / 2 + 300, 140));
        EXPECT_EQ(game->guideFarmerClip->getPosition(), engine::Vec2(kW / 2 + 50, 250));

        // 6.0 s: the mission popup, with its picture and first voice; the second 4.5 s later.
        mark = h.audio().size();
        EXPECT_TRUE(
            turnsTrueAt(h, entered, 6.0, [&] { return h.find<carrot_mission>() != nullptr; }));
        const carrot_mission* popup = h.find<carrot_mission>();
        ASSERT_NE(popup, nullptr);
        EXPECT_EQ(game->mission, game->pattern);
        EXPECT_EQ(popup->mission, game->mission);
        EXPECT_FALSE(h.findByPicture(str("img/dudugi/barn_carrot_open_0%d_%d.png", game->mission,
                                         row.language))
                         .empty());
        // The list is exact, so the second voice must not have been heard yet. The same mark
        // serves the check of that voice further on, which looks for one entry among all effects
        // since just before the popup.
        EXPECT_EQ(h.effectsPlayed(mark),
                  (std::vector<std::string>{
                      kMole, str("snd/carrot/mission_%d_%d.mp3", game->mission, row.voice)}));
        const std::string second = str("snd/carrot/mission2_%d_%d.mp3", game->mission, row.voice);
        EXPECT_TRUE(
            turnsTrueAt(h, entered, 10.5, [&] { return contains(h.effectsPlayed(mark), second); }));

        // The tap: the popup goes, the voices are cut, the ready voice plays.
        mark = h.audio().size();
        const long tapped = h.frame();
        h.tap(kW / 2, 300);
        EXPECT_EQ(h.find<carrot_mission>(), nullptr);
        EXPECT_TRUE(h.logged("carrot_mission::~carrot_mission()"));
        const std::vector<std::string> ops = audioOps(h, mark);
        const int stop = indexOf(ops, "stopAllEffects");
        const int ready = indexOf(ops, "playEffect " + str("snd/carrot/ready_%d.mp3", row.voice));
        // Had the ready voice started first, the stop that cuts the mission voices would have
        // silenced it as well.
        EXPECT_TRUE(stop >= 0 && ready > stop) << stop << " " << ready;

        // 2.0 s: the guide goes down and the farmer and mole idle.
        mark = h.audio().size();
        EXPECT_TRUE(turnsTrueAt(h, tapped, 2.0, [&] {
            return game->farmerClip->currentLabel("rhythm_farmer") == "breath";
        }));
        EXPECT_EQ(game->moleClip->currentLabel("dudu_total"), "du_breath");
        // The mark was taken after the tap, so the ready voice lies before it and the mole's sound
        // is the one effect in these two seconds.
        EXPECT_EQ(h.effectsPlayed(mark), std::vector<std::string>{kMole});
        h.advance(0.3);
        EXPECT_EQ(game->guideMoleClip->getPosition(), engine::Vec2(kW / 2 + 300, -160));
        EXPECT_EQ(game->guideFarmerClip->getPosition(), engine::Vec2(kW / 2 + 50, -250));

        // 4.0 s: play, with the game's own track at 0.7.
        EXPECT_TRUE(turnsTrueAt(h, tapped, 4.0, [&] { return h.logged(row.form.startLog); }));
        EXPECT_EQ(h.musicPath(), kMusic);
        EXPECT_TRUE(h.musicPlaying());
        EXPECT_TRUE(engine::AudioEngine::getInstance()->isMusicLooping());
        EXPECT_FLOAT_EQ(h.musicVolume(), 0.7f);
        EXPECT_EQ(game->farmerClip->currentLabel("rhythm_farmer"), "walk");
        EXPECT_TRUE(game->farmerClip->isPlaying("rhythm_farmer"));
        EXPECT_TRUE(game->moleClip->isPlaying("dudu_total"));
        EXPECT_EQ(missingAssets(h), std::vector<std::string>{});
    }
}

// One or two fingers, before the second mission voice: the popup closes once, the second voice
// never comes, and one ready sequence leads to one game.
TEST(CarrotMission, AnEarlyTapOfOneOrTwoFingersCancelsTheSecondVoiceAndStartsOneGame) {
    struct Row {
        const char* name;
        const Form& form;
        int fingers;
        int framesOpen;  // the second voice is due 270 frames after the popup's
    };
    const Row rows[] = {
        {"one finger after a second", kFarm, 1, 60},
        {"two fingers after a second", kFarm, 2, 60},
        {"two fingers just before the second voice", kChristmas, 2, 265},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        GameHarness h;
        carrot_game* game = enter(h, row.form);
        ASSERT_TRUE(h.runUntil([&] { return h.find<carrot_mission>() != nullptr; }, 8));
        const std::string second = str("snd/carrot/mission2_%d_0.mp3", game->mission);
        // At 60 frames the second voice is 210 frames away, at 265 just 5. The late row catches a
        // voice that is cancelled too late or on a later frame than the tap.
        h.frames(row.framesOpen);
        const std::size_t mark = h.audio().size();
        const long tapped = h.frame();
        if (row.fingers == 2) {
            // Both fingers arrive in one event, so the popup may be told of two touches while it
            // is closing. Reacting to each would start two ready sequences and, 4 s later, two
            // games.
            h.multiDown({{0, {kW / 2, 300}}, {1, {kW / 2 + 200, 500}}});
            h.frames(1);
            h.multiUp({{0, {kW / 2, 300}}, {1, {kW / 2 + 200, 500}}});
        } else {
            h.tap(kW / 2, 300);
        }
        EXPECT_EQ(h.find<carrot_mission>(), nullptr);
        EXPECT_EQ(countOf(audioOps(h, mark), "playEffect snd/carrot/ready_0.mp3"), 1);

        EXPECT_TRUE(turnsTrueAt(h, tapped, 4.0, [&] { return h.logged(row.form.startLog); }));
        // Brings the clock to 10 s after the tap. The second voice would have been due 3.5 s after
        // it at the latest, and a second game's objects would by now have pushed spawnIndex past
        // 2.
        h.advance(6.0);
        EXPECT_FALSE(contains(h.effectsPlayed(mark), second));
        EXPECT_EQ(countOf(h.logLines(), "carrot_mission::~carrot_mission()"), 1);
        EXPECT_EQ(countOf(h.logLines(), row.form.startLog), 1);
        EXPECT_EQ(countOf(h.effectsPlayed(mark), "snd/carrot/ready_0.mp3"), 1);
        // One spawner: an object every 2.5 s since the start, 4 s ago plus the 6 just waited.
        EXPECT_EQ(game->spawnIndex, 2);
    }
}

// ---------------------------------------------------------------------------------------------
// Spawning

TEST(CarrotSpawner, AnObjectEvery2_5sFromThePatternsTableReadCyclically) {
    // Codes 1 to 3 are small objects of that kind, 4 to 6 big ones of the kind three lower: code 5
    // is a big object of kind 2. In the Halloween rows code 3 and every big code become kind 4.
    // The picture number equals the kind on the farm and is four higher at Christmas, so Christmas
    // kind 2 shows picture 6.
    struct Row {
        const char* name;
        const Form& form;
        int month;
        int pattern;
        int table;
        // type of each of the first five codes, and the picture number it shows
        int types[5];
        int pictures[5];
        float y;
    };
    const Row rows[] = {
        // codes 1 1 3 1 4
        {"farm pattern 1", kFarm, 6, 1, 0, {1, 1, 3, 1, 1}, {1, 1, 3, 1, 1}, kH / 2 - 320},
        // Halloween: every code 3 and every big object is the Halloween object
        {"Halloween pattern 1", kFarm, 10, 1, 0, {1, 1, 4, 1, 4}, {1, 1, 4, 1, 4}, kH / 2 - 320},
        // codes 3 3 1 3 6, table 3 for the Halloween pattern
        {"Halloween pattern 4", kFarm, 10, 4, 2, {4, 4, 1, 4, 4}, {4, 4, 1, 4, 4}, kH / 2 - 320},
        // codes 2 2 1 2 5: the Christmas pictures 5 to 7, never converted
        {"Christmas pattern 6",
         kChristmas,
         12,
         6,
         1,
         {2, 2, 1, 2, 2},
         {6, 6, 5, 6, 6},
         kH / 2 - 290},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        GameHarness h;
        // Set before the launch, so the game sees this month from its start, when it draws the
        // pattern as well as when it makes objects.
        h.setNow(2026, row.month, 15);
        carrot_game* game = enter(h, row.form);
        ASSERT_NE(game, nullptr);
        // Replaces the random draw. It has to happen before the mission popup opens, since that is
        // when the mission is taken from it.
        game->pattern = row.pattern;
        const long started = toPlay(h, row.form);
        EXPECT_TRUE(h.findAll<carrot>().empty());

        for (int k = 0; k < 5; ++k) {
            SCOPED_TRACE("object " + std::to_string(k + 1));
            // Each due time counts from the start of play and not from the object before, so small
            // delays in the spawner would add up and fail at the later objects. The fourth, for
            // example, is due 600 frames after the start.
            ASSERT_TRUE(
                turnsTrueAt(h, started, 2.5 * (k + 1), [&] { return newArrival(h) != nullptr; }));
            const carrot* c = newArrival(h);
            const int code = kTables[row.table][k];
            EXPECT_EQ(c->isBig, code >= 4 ? 1 : 0);
            EXPECT_EQ(c->objType, row.types[k]);
            EXPECT_EQ(c->getPicturePath(), str(code >= 4 ? "img/dudugi/barn_carrot_obj_0%d_2.png"
                                                         : "img/dudugi/barn_carrot_obj_0%d.png",
                                               row.pictures[k]));
            EXPECT_FLOAT_EQ(c->getPositionY(), row.y);
            EXPECT_FLOAT_EQ(c->getPositionX(), kW + 100);
            // Then 2 px a frame, with the ground.
            const float groundNow = game->groundA->getPositionX();
            // Ten frames at 2 px bring the object from 1124 to 1104. That is also below
            // newArrival()'s limit of 1114, so the next turn of the loop starts with no arrival in
            // sight, as turnsTrueAt() demands.
            h.frames(10);
            EXPECT_FLOAT_EQ(c->getPositionX(), kW + 80);
            EXPECT_FLOAT_EQ(game->groundA->getPositionX(), groundNow - 20);
        }

        // The table starts again after its 50th code.
        game->spawnIndex = 49;
        ASSERT_TRUE(h.runUntil([&] { return newArrival(h) == nullptr; }, 1));
        ASSERT_TRUE(h.runUntil([&] { return newArrival(h) != nullptr; }, 3));
        EXPECT_EQ(newArrival(h)->isBig, kTables[row.table][49] >= 4 ? 1 : 0);
        EXPECT_EQ(game->spawnIndex, 0);
    }
}

// ---------------------------------------------------------------------------------------------
// Pulls

// Play of the farm game with pattern 1 (the Christmas one with 5) until its first object arrives,
// made the kind the row wants; returns it held, so the test can see it leave.
engine::RefPtr<carrot> firstObject(GameHarness& h, const Form& form, carrot_game*& game, bool big,
                                   bool right) {
    // `game` is an output: the caller's pointer is set here, before any step that could use it.
    game = enter(h, form);
    game->pattern = form.christmas ? 5 : 1;
    toPlay(h, form);
    EXPECT_TRUE(h.runUntil([&] { return newArrival(h) != nullptr; }, 3));
    carrot* c = newArrival(h);
    // Size and kind are overwritten after creation, so the picture may no longer match them. That
    // does no harm here, since judging goes by these fields.
    c->isBig = big ? 1 : 0;
    const int kind = form.christmas ? game->mission - 4 : game->mission;
    // A wrong kind that still lies within 1 to 3 and differs from the wanted one: 1 gives 2, 2
    // gives 3 and 3 gives 1.
    c->objType = right ? kind : kind % 3 + 1;
    // The conversion to RefPtr takes a reference, which keeps the object readable after the game
    // has removed it from the scene.
    return c;
}

// Each row makes the first object small or big and right or wrong, lets it scroll into the zone
// and pulls it. The judging is checked at once, then the later voice, then the end of the flight,
// all timed from the tap that judges. For a big object that is the second tap.
TEST(CarrotPull, RightAndWrongPullsAreJudgedAndFlyAway) {
    struct Row {
        const char* name;
        const Form& form;
        bool big;
        bool right;
        int score;
        int wrongCount;
        const char* judged;      // log line of the judging
        const char* laterVoice;  // played after the pull
        double voiceAt;
        double goneAt;  // the end of its flight
        bool fades;
    };
    const Row rows[] = {
        {"small right", kFarm, false, true, 1, 0, "_mission ok [1]", "snd/carrot/right.mp3", 1.0,
         1.35, true},
        {"small wrong", kFarm, false, false, 0, 1, "_mission wrong", "snd/carrot/wrong.mp3", 1.2,
         1.45, false},
        {"big right", kFarm, true, true, 2, 0, "_mission ok [2]", "snd/carrot/right.mp3", 1.0, 1.35,
         true},
        {"big wrong", kFarm, true, false, 0, 1, "_mission wrong", "snd/carrot/wrong.mp3", 1.2, 1.45,
         false},
        {"Christmas small right", kChristmas, false, true, 1, 0, "_mission ok [1]",
         "snd/carrot/right.mp3", 1.0, 1.35, true},
        {"Christmas big wrong", kChristmas, true, false, 0, 1, "_mission wrong",
         "snd/carrot/wrong.mp3", 1.2, 1.45, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        GameHarness h;
        carrot_game* game = nullptr;
        engine::RefPtr<carrot> c = firstObject(h, row.form, game, row.big, row.right);
        // Below 540 the object has about 30 frames left before it passes the zone's left edge at
        // 480. A big one needs part of them: 12 pass in the 0.2 s after its first tap.
        ASSERT_TRUE(h.runUntil([&] { return c->getPositionX() < 540; }, 5));

        if (row.big) {
            // The first tap only lifts it, 70 px, as it scrolls on; nothing is judged.
            const float y = c->getPositionY();
            const std::size_t mark = h.audio().size();
            h.tap(kW / 2, 300);
            h.advance(0.2);
            EXPECT_FLOAT_EQ(c->getPositionY(), y + 70);
            // Twelve frames at 2 px are 24 px, so a lifted object that keeps scrolling is more
            // than 20 px further left.
            EXPECT_LT(c->getPositionX(), 540 - 20);
            EXPECT_EQ(c->hitCount, 1);
            EXPECT_EQ(c->isPulled, 0);
            EXPECT_EQ(h.effectsPlayed(mark), std::vector<std::string>{"snd/sfx/hit1.mp3"});
            EXPECT_FALSE(h.logged("_mission wrong"));
            EXPECT_EQ(h.logIndex("_mission ok [2]"), -1);
        }
        const std::size_t mark = h.audio().size();
        // Taken after the lifting tap, if there was one, because both the voice and the flight are
        // timed from the judging pull.
        const long pulled = h.frame();
        h.tap(kW / 2, 300);
        EXPECT_TRUE(h.logged("get"));
        EXPECT_EQ(c->isPulled, 1);
        EXPECT_TRUE(h.logged(row.judged));
        EXPECT_EQ(game->score, row.score);
        EXPECT_EQ(game->wrongCount, row.wrongCount);
        // The farmer pulls, right or wrong.
        EXPECT_EQ(game->farmerClip->currentLabel("rhythm_farmer"), "poke");
        EXPECT_TRUE(game->farmerClip->isPlaying("rhythm_farmer"));
        const std::vector<std::string> effects = h.effectsPlayed(mark);
        EXPECT_TRUE(contains(effects, "snd/sfx/hit1.mp3"));
        EXPECT_TRUE(contains(effects, "snd/carrot/power.mp3"));
        // A small object uses balloon A alone. A big one uses B and C, which show 1 and 2, so the
        // child counts its two points.
        if (row.right && !row.big) {
            EXPECT_EQ(game->balloonLabelA->getString(), "1");
        }
        if (row.right && row.big) {
            EXPECT_EQ(game->balloonLabelB->getString(), "1");
            EXPECT_EQ(game->balloonLabelC->getString(), "2");
        }

        // A pulled object takes no more taps.
        h.tap(kW / 2, 300);
        EXPECT_EQ(game->score, row.score);
        EXPECT_EQ(game->wrongCount, row.wrongCount);

        EXPECT_TRUE(turnsTrueAt(h, pulled, row.voiceAt,
                                [&] { return contains(h.effectsPlayed(mark), row.laterVoice); }));
        if (!row.right) {
            EXPECT_EQ(game->moleClip->currentLabel("dudu_total"), "du_fail");
            EXPECT_TRUE(game->moleClip->isPlaying("dudu_total"));
        }
        EXPECT_TRUE(h.runUntil([&] { return c->getParent() == nullptr; }, 2));
        // Right pulls end after 81 frames and wrong ones after 87. The tolerance of 3 frames
        // allows for stepping and still tells the two flights apart.
        EXPECT_NEAR(static_cast<double>(h.frame() - pulled), row.goneAt * 60, 3);
        // Readable although the object has left the scene, because the test holds a reference. A
        // right object ends partly or wholly faded, a wrong one keeps full opacity.
        EXPECT_EQ(c->getOpacity() < 255, row.fades);
    }
}

// A right pull's points rise on balloons: one a second after a small object, two for a big one,
// the upper 0.4 s after the lower; each sinks away again 1.2 s after it began to rise.
TEST(CarrotPull, BalloonsShowThePointsTheUpperOneStartingAt1_4s) {
    struct Row {
        const char* name;
        bool big;
    };
    for (const Row& row : {Row{"small", false}, Row{"big", true}}) {
        SCOPED_TRACE(row.name);
        GameHarness h;
        carrot_game* game = nullptr;
        engine::RefPtr<carrot> c = firstObject(h, kFarm, game, row.big, true);
        ASSERT_TRUE(h.runUntil([&] { return c->getPositionX() < 540; }, 5));
        if (row.big) h.tap(kW / 2, 300);
        const long pulled = h.frame();
        h.tap(kW / 2, 300);
        ASSERT_EQ(c->isPulled, 1);

        // One balloon with its label, the text it must show and the second at which it starts to
        // rise. The pointers belong to the running game and are valid while its harness lives.
        struct Rise {
            engine::Sprite* balloon;
            engine::Label* label;
            const char* shows;
            double at;
        };
        const std::vector<Rise> rises =
            row.big ? std::vector<Rise>{{game->balloonB, game->balloonLabelB, "1", 1.0},
                                        {game->balloonC, game->balloonLabelC, "2", 1.4}}
                    : std::vector<Rise>{{game->balloonA, game->balloonLabelA, "1", 1.0}};
        // The texts are written at the judging itself, a full second before the balloons become
        // visible.
        for (const Rise& rise : rises) EXPECT_EQ(rise.label->getString(), rise.shows);
        // All rises are checked before any sinking because turnsTrueAt() can only go forward. The
        // order works out for a big object: rises at 1.0 and 1.4 s, sinkings at 2.2 and 2.6 s.
        for (const Rise& rise : rises) {
            SCOPED_TRACE(rise.at);
            EXPECT_TRUE(
                turnsTrueAt(h, pulled, rise.at, [&] { return rise.balloon->getScale() > 0; }));
        }
        for (const Rise& rise : rises) {
            SCOPED_TRACE(rise.at);
            // 0.4 s up, 0.15 s settling, 0.5 s shown, 0.15 s down.
            EXPECT_TRUE(turnsTrueAt(h, pulled, rise.at + 1.2,
                                    [&] { return rise.balloon->getScale() == 0; }));
        }
        // A hidden balloon has scale 0. After a small pull C must never have been left standing,
        // and after a big one the same goes for A.
        EXPECT_FLOAT_EQ(game->balloonA->getScale(), 0);
        EXPECT_FLOAT_EQ(game->balloonC->getScale(), 0);
    }
}

// A first tap commits to nothing: without a second one inside the zone the object is neither a
// point nor a mistake, even though it is of the wanted kind.
TEST(CarrotPull, ABigObjectLiftedAndLeftAloneLeavesUnjudged) {
    GameHarness h;
    carrot_game* game = nullptr;
    engine::RefPtr<carrot> c = firstObject(h, kFarm, game, true, true);
    ASSERT_TRUE(h.runUntil([&] { return c->getPositionX() < 540; }, 5));
    h.tap(kW / 2, 300);
    ASSERT_TRUE(h.runUntil([&] { return c->getPositionX() < 470; }, 2));
    // Out of the zone: taps no longer reach it.
    h.tap(kW / 2, 300);
    EXPECT_EQ(c->isPulled, 0);
    // From 470 to beyond -100 is 570 px, or 285 frames, which is 4.75 s, so 6 s is enough. An
    // object that was not pulled leaves the scene by scrolling past that edge.
    EXPECT_TRUE(h.runUntil([&] { return c->getParent() == nullptr; }, 6));
    EXPECT_LT(c->getPositionX(), -100);
    EXPECT_EQ(game->score, 0);
    EXPECT_EQ(game->wrongCount, 0);
    EXPECT_EQ(h.logIndex("_mission wrong"), -1);
}

// The zone is checked at its exact borders, so the objects are placed by hand. The place of the
// tap plays no part: one tap takes whatever lies between 480 and 580, even two objects at once.
TEST(CarrotPull, ATapActsOnEveryObjectStrictlyInsideTheZoneWhereverItFalls) {
    struct Row {
        const char* name;
        std::vector<float> xs;
        std::vector<int> pulled;
        engine::Vec2 tapAt;
    };
    const Row rows[] = {
        {"right edge is outside", {580}, {0}, {kW / 2, 300}},
        {"just inside the right edge", {579}, {1}, {kW / 2, 300}},
        {"just inside the left edge", {481}, {1}, {kW / 2, 300}},
        {"left edge is outside", {480}, {0}, {kW / 2, 300}},
        {"still to the right", {700}, {0}, {kW / 2, 300}},
        {"two in the zone, one tap", {500, 560}, {1, 1}, {kW / 2, 300}},
        {"a tap far from the object", {530}, {1}, {900, 700}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        GameHarness h;
        carrot_game* game = enter(h, kFarm);
        // Between the mission and play no object comes: the test places its own.
        closeMission(h);
        std::vector<engine::RefPtr<carrot>> objects;
        for (std::size_t i = 0; i < row.xs.size(); ++i) {
            carrot* c = carrot::gameWithName("img/dudugi/barn_carrot_obj_01.png");
            // Made the wanted kind, and small since nothing sets isBig, so one touch pulls it and
            // adds exactly one point.
            c->objType = game->mission;
            game->addChild(c, 4);
            objects.push_back(c);
        }
        // The frame runs before the objects are placed, not after. A single scroll step of 2 px
        // would turn 580, which is outside, into 578, which is inside.
        h.frames(1);
        for (std::size_t i = 0; i < objects.size(); ++i)
            objects[i]->setPosition(row.xs[i], kH / 2 - 320);
        const std::size_t lines = h.logLines().size();
        // The press alone is tested, without its release, because the pull has to happen when the
        // finger goes down.
        h.touchDown(0, row.tapAt.x, row.tapAt.y);
        for (std::size_t i = 0; i < objects.size(); ++i)
            EXPECT_EQ(objects[i]->isPulled, row.pulled[i]) << i;
        const bool anyPulled = std::count(row.pulled.begin(), row.pulled.end(), 1) > 0;
        // Searches just the lines added since the touch. The iterators come from separate calls,
        // so this relies on logLines() returning a reference to one and the same list.
        EXPECT_EQ(std::find(h.logLines().begin() + static_cast<long>(lines), h.logLines().end(),
                            "get") != h.logLines().end(),
                  anyPulled);
        EXPECT_EQ(game->score,
                  static_cast<int>(std::count(row.pulled.begin(), row.pulled.end(), 1)));
        h.touchUp(0, row.tapAt.x, row.tapAt.y);
    }
}

// ---------------------------------------------------------------------------------------------
// Judging details

TEST(CarrotJudging, NightFallsOnceAboveFourteenPoints) {
    // Calls checkmission() directly, which leaves out objects and taps: the first argument is the
    // kind, the second the points. From 14 a big right pull gives 16 and passes the limit.
    GameHarness h;
    carrot_game* game = enter(h, kFarm);
    toPlay(h, kFarm);
    game->score = 14;
    const std::size_t mark = h.audio().size();
    const long pull = h.frame();
    game->checkmission(game->mission, 2);
    // The flag is set at the pull itself, while the background changes 1.0 s later and the owl
    // calls at 2.5 s. That early flag is what keeps another pull in between from starting a second
    // night.
    EXPECT_TRUE(game->nightStarted);
    EXPECT_TRUE(turnsTrueAt(h, pull, 1.0,
                            [&] { return game->bgClip->currentLabel("carrot_bg") == "dton"; }));
    EXPECT_TRUE(game->bgClip->isPlaying("carrot_bg"));
    EXPECT_TRUE(turnsTrueAt(h, pull, 2.5,
                            [&] { return contains(h.effectsPlayed(mark), "snd/sfx/owl.mp3"); }));
    EXPECT_EQ(game->daySky->getOpacity(), 0);

    game->checkmission(game->mission, 1);
    // Longer than the 2.5 s the owl takes, so a second nightfall caused by this pull would have
    // been heard.
    h.advance(3);
    EXPECT_EQ(countOf(h.effectsPlayed(mark), "snd/sfx/owl.mp3"), 1);
}

// The game is decided at the pull, but its popup comes 2 s later, and pulls can still happen in
// that gap. They must not change the result or the counters, and their voices must not sound over
// the popup.
TEST(CarrotJudging, AGameIsCountedOnceAndItsPopupCancelsWhatIsStillDue) {
    struct Row {
        const char* name;
        bool winFirst;
        const char* popup;
        // voices heard: those of the pulls before the end, not of the pulls 1.5 s after it
        int rightVoices;
        int wrongVoices;
    };
    const Row rows[] = {
        {"won, then a right and three wrong pulls", true, "carrot_result", 1, 0},
        {"lost, then a winning pull", false, "carrot_wrong", 0, 3},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        GameHarness h;
        carrot_game* game = enter(h, kFarm);
        toPlay(h, kFarm);
        // Some kind other than the wanted one, again by 1 to 2, 2 to 3 and 3 to 1.
        const int wrongType = game->mission % 3 + 1;
        const std::size_t mark = h.audio().size();
        const long decided = h.frame();
        if (row.winFirst) {
            game->score = 19;
            game->checkmission(game->mission, 1);
            // At 1.5 s the voice of the deciding pull has sounded, 1.0 s after a right and 1.2 s
            // after a wrong one. The voices of the extra pulls would come at 2.5 and 2.7 s, after
            // the popup at 2.0 s, so they have to be cancelled.
            h.advance(1.5);
            game->checkmission(game->mission, 2);
            for (int i = 0; i < 3; ++i) game->checkmission(wrongType, 1);
        } else {
            for (int i = 0; i < 3; ++i) game->checkmission(wrongType, 1);
            h.advance(1.5);
            game->score = 19;
            game->checkmission(game->mission, 1);
        }
        // Both counters are looked at before the popup opens: the first ending has been counted
        // and the contrary one, reached 1.5 s later, has not.
        EXPECT_EQ(h.storedInt("achive_11"), row.winFirst ? 1 : 0);
        EXPECT_EQ(h.storedInt("achive_12"), row.winFirst ? 0 : 1);
        EXPECT_TRUE(
            turnsTrueAt(h, decided, 2.0, [&] { return !h.findByClass(row.popup).empty(); }));
        // Goes on to 5 s after the decision, past every voice that was still due and past a second
        // popup, which would have come at 3.5 s.
        h.advance(3);
        EXPECT_EQ(h.findByClass("carrot_result").size() + h.findByClass("carrot_wrong").size(), 1u);
        EXPECT_EQ(countOf(h.effectsPlayed(mark), "snd/carrot/right.mp3"), row.rightVoices);
        EXPECT_EQ(countOf(h.effectsPlayed(mark), "snd/carrot/wrong.mp3"), row.wrongVoices);
    }
}

// ---------------------------------------------------------------------------------------------
// Winning and losing, played

TEST(CarrotEnding, PlayedToAWinOrALossWithItsPopupCountersAndBadges) {
    // Whole games played by taps, with the win at 20 points and the loss at the third mistake.
    // Each row starts its counter just where the outcome matters: 49 wins lead to badge 11 and 29
    // losses to badge 12, in addition to the badge of the mission for a win.
    struct Row {
        const char* name;
        const Form& form;
        int month;
        int pattern;
        bool win;
        int counterBefore;  // "achive_11" for a win, "achive_12" for a loss
        std::vector<int> badges;
    };
    const Row rows[] = {
        {"farm mission 1 won", kFarm, 6, 1, true, 0, {13}},
        {"farm mission 3 won, the 50th win", kFarm, 6, 3, true, 49, {15, 11}},
        {"Halloween mission won", kFarm, 10, 4, true, 0, {18}},
        {"Christmas mission 6 won", kChristmas, 12, 6, true, 0, {19}},
        {"farm game lost, the 30th loss", kFarm, 6, 2, false, 29, {12}},
        {"Christmas game lost", kChristmas, 12, 5, false, 0, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        GameHarness h;
        h.setNow(2026, row.month, 15);
        // Stored before the game is entered, so the count goes on from this value: 49 becomes 50.
        h.storeInt(row.win ? "achive_11" : "achive_12", row.counterBefore);
        carrot_game* game = enter(h, row.form);
        // An ornament won before and not hung yet.
        Management::sharedManagement()->pendingOrnament = 2;
        game->pattern = row.pattern;
        toPlay(h, row.form);

        // For a win only objects of the wanted kind are tapped, for a loss only the others, so the
        // contrary counter has to stay at 0. The limit is in game seconds; an object comes every
        // 2.5 s, which makes up to 80 of them.
        const long decided = pullUntil(
            h, game, row.win, [&] { return row.win ? game->score >= 20 : game->wrongCount >= 3; },
            200);
        ASSERT_GE(decided, 0);
        EXPECT_EQ(h.storedInt("achive_11"), row.win ? row.counterBefore + 1 : 0);
        EXPECT_EQ(h.storedInt("achive_12"), row.win ? 0 : row.counterBefore + 1);
        // The counter is already on disk at the deciding pull, not just in memory, so it would
        // survive the app being closed before the popup comes.
        EXPECT_EQ(h.flushed()[row.win ? "achive_11" : "achive_12"].asInt(), row.counterBefore + 1);
        // Scripted this late so that nothing in play uses up the value. It is meant for the
        // popup's choice of praise voice, and the care timers were stopped so they cannot take it
        // first.
        h.scriptRand({1});
        const std::size_t mark = h.audio().size();

        const char* popupClass = row.win ? "carrot_result" : "carrot_wrong";
        ASSERT_TRUE(
            turnsTrueAt(h, decided, 2.0, [&] { return !h.findByClass(popupClass).empty(); }));
        const long opened = h.frame();
        EXPECT_FALSE(h.musicPlaying());
        EXPECT_TRUE(contains(audioOps(h, mark), "stopMusic"));

        for (int badge : row.badges) {
            EXPECT_TRUE(h.logged(str("get badge %d !! ======", badge))) << badge;
            EXPECT_EQ(h.flushed()[str("badge_%d", badge)].asInt(), 1) << badge;
        }
        // The mark for a new badge is set when at least one was won and stays 0 otherwise, as in
        // the lost Christmas game.
        EXPECT_EQ(h.flushed()["badge_new"].asInt(), row.badges.empty() ? 0 : 1);

        if (row.win) {
            // The win replaces the ornament left from before with the mission number less 4:
            // Christmas mission 6 gives 2, while farm mission 1 gives -3. A loss sets it to 0.
            EXPECT_EQ(Management::sharedManagement()->pendingOrnament, row.pattern - 4);
            EXPECT_FALSE(
                h.findByPicture(str("img/dudugi/barn_carrot_ok_%d.png", row.pattern)).empty());
            // The praise voice at 0.7 s (rand 1 gives the second), the clear sound at 1.2 s.
            EXPECT_TRUE(turnsTrueAt(h, opened, 0.7, [&] {
                return contains(h.effectsPlayed(mark), "snd/voice/good_2_0.mp3");
            }));
            EXPECT_TRUE(turnsTrueAt(h, opened, 1.2, [&] {
                return contains(h.effectsPlayed(mark), "snd/carrot/clear.mp3");
            }));
        } else {
            EXPECT_EQ(Management::sharedManagement()->pendingOrnament, 0);
            EXPECT_FALSE(h.findByPicture("img/dudugi/barn_carrot_no_bg_2.png").empty());
            EXPECT_TRUE(turnsTrueAt(h, opened, 1.0, [&] {
                return contains(h.effectsPlayed(mark), "snd/carrot/fail.mp3");
            }));
        }

        // Play is over: nothing more comes, the ground stands, and taps reach no object.
        const float ground = game->groundA->getPositionX();
        const int spawned = game->spawnIndex;
        const std::size_t lines = h.logLines().size();
        // Forty rounds of at least 4 frames are 160 frames or more, longer than the 150 between
        // two objects. A spawner still running would therefore move the index.
        for (int i = 0; i < 40; ++i) {
            h.tap(kW / 2, 300);
            h.frames(4);
        }
        EXPECT_EQ(game->spawnIndex, spawned);
        EXPECT_FLOAT_EQ(game->groundA->getPositionX(), ground);
        EXPECT_EQ(
            std::find(h.logLines().begin() + static_cast<long>(lines), h.logLines().end(), "get"),
            h.logLines().end());
        EXPECT_EQ(h.sceneClass(), row.form.scene);
        EXPECT_EQ(missingAssets(h), std::vector<std::string>{});
    }
}

// Drives the popup alone, over a running farm game that gives it a scene to stand on. Two rounds
// per mission show what repeats and what does not: the ornament is set and the settings are
// flushed both times, the badge is announced once.
TEST(CarrotResult, BadgeAndOrnamentByMissionOncePerBadgeFlushedAlways) {
    struct Row {
        int mission;
        int badge;
        int ornament;
    };
    const Row rows[] = {{1, 13, -3}, {2, 14, -2}, {3, 15, -1}, {4, 18, 0},
                        {5, 19, 1},  {6, 19, 2},  {7, 19, 3}};
    for (const Row& row : rows) {
        SCOPED_TRACE("mission " + std::to_string(row.mission));
        GameHarness h;
        enter(h, kFarm);
        for (int round = 0; round < 2; ++round) {
            // Written, not flushed: the popup's flush takes it along.
            engine::SettingsStore::getInstance()->setIntegerForKey("probe", round + 1);
            carrot_result* popup = carrot_result::create();
            // Has to be set before show(), which is where the badge and the ornament are worked
            // out from it.
            popup->mission = row.mission;
            popup->show();
            EXPECT_EQ(Management::sharedManagement()->pendingOrnament, row.ornament);
            // The probe takes a new value each round, so the second check proves a second flush
            // even though no new badge was written.
            EXPECT_EQ(h.flushed()["probe"].asInt(), round + 1);
            EXPECT_EQ(h.flushed()[str("badge_%d", row.badge)].asInt(), 1);
            for (int other : {13, 14, 15, 18, 19}) {
                if (other != row.badge) {
                    EXPECT_EQ(h.storedInt(str("badge_%d", other)), 0) << other;
                }
            }
            popup->dismiss();
        }
        EXPECT_EQ(countOf(h.logLines(), str("get badge %d !! ======", row.badge)), 1);
        EXPECT_EQ(countOf(h.logLines(), "carrot_result::~carrot_result()"), 2);
    }
}

// ---------------------------------------------------------------------------------------------
// Leaving

TEST(CarrotResult, ReplayAndHomeGoByTheSeasonAtTheTap) {
    // Opens each popup by itself over the farm game and presses one of its two buttons. The season
    // flag alone decides between the farm and Christmas scenes; the language decides just the
    // button pictures.
    struct Row {
        const char* name;
        bool win;
        bool xmas;
        bool replay;
        int device;
        const char* scene;
    };
    const Row rows[] = {
        {"win replay", true, false, true, L::kEnglish, "carrot_main"},
        {"win replay at Christmas", true, true, true, L::kEnglish, "carrot_main_xmas"},
        {"win home", true, false, false, L::kEnglish, "map_page"},
        {"win home at Christmas", true, true, false, L::kEnglish, "map_xmas"},
        {"loss replay", false, false, true, L::kEnglish, "carrot_main"},
        {"loss replay at Christmas", false, true, true, L::kEnglish, "carrot_main_xmas"},
        {"loss home", false, false, false, L::kEnglish, "map_page"},
        {"loss home at Christmas, in Chinese", false, true, false, L::kChineseSimplified,
         "map_xmas"},
        {"win replay in Chinese", true, false, true, L::kChineseSimplified, "carrot_main"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        GameHarness h;
        h.setLanguage(row.device);
        // The farm game is running whatever the season: the popup reads the flag at the tap.
        enter(h, kFarm);
        // Set after the game is entered, so a popup that went by the running form, or by the flag
        // as it was at entry, would lead to the wrong scene.
        engine::SettingsStore::getInstance()->setBoolForKey("xmas", row.xmas);
        engine::MenuItemImage* replay = nullptr;
        engine::MenuItemImage* home = nullptr;
        if (row.win) {
            carrot_result* popup = carrot_result::create();
            popup->mission = 1;
            popup->show();
            replay = popup->replayItem;
            home = popup->homeItem;
        } else {
            carrot_wrong* popup = carrot_wrong::create();
            popup->show();
            replay = popup->replayItem;
            home = popup->homeItem;
        }
        const bool chinese = row.device == L::kChineseSimplified;
        EXPECT_EQ(replay->getNormalPath(), chinese ? "img/sheep/sheep_result_bt_01_2.png"
                                                   : "img/sheep/sheep_result_bt_01.png");
        EXPECT_EQ(home->getNormalPath(), chinese ? "img/sheep/sheep_result_bt_02_2.png"
                                                 : "img/sheep/sheep_result_bt_02.png");

        const std::size_t mark = h.audio().size();
        h.tapNode(row.replay ? replay : home);
        EXPECT_TRUE(h.logged(row.win ? "carrot_result::~carrot_result()"
                                     : "carrot_wrong::~carrot_wrong()"));
        const std::vector<std::string> ops = audioOps(h, mark);
        const int pop = indexOf(ops, std::string("playEffect ") + kPop);
        EXPECT_GE(pop, 0);
        if (row.replay) {
            // A replay does not cut the effects, so the press sound needs no special place in the
            // order.
            EXPECT_EQ(indexOf(ops, "stopAllEffects"), -1);
        } else {
            const int stopEffects = indexOf(ops, "stopAllEffects");
            const int stopMusic = indexOf(ops, "stopMusic");
            // Going home stops the effects, then the music, and plays the press sound last. Played
            // any earlier it would be cut by the first of these.
            EXPECT_TRUE(stopEffects >= 0 && stopMusic > stopEffects && pop > stopMusic);
        }
        EXPECT_TRUE(h.runUntil([&] { return h.sceneClass() == row.scene; }, 5));
        // Pressed at once, the popup's delayed sounds never came.
        h.advance(1.5);
        const std::vector<std::string> effects = h.effectsPlayed(mark);
        EXPECT_FALSE(contains(effects, "snd/carrot/clear.mp3"));
        EXPECT_FALSE(contains(effects, "snd/carrot/fail.mp3"));
    }
}

// The way out belongs to the form and not to the season, unlike the result popups: two rows set
// the flag against the form, and the map still follows the form. Each row brings the game to one
// phase, leaves it by button or key, and checks that whatever was open or still due goes with the
// scene.
TEST(CarrotBack, BackButtonAndBackKeyLeaveForTheFormsOwnMap) {
    enum class Phase { Guide, MissionOpen, Play, ResultOpen, LossOpen };
    enum class Via { Button, Key, OtherKey };
    struct Row {
        const char* name;
        const Form& form;
        Phase phase;
        Via via;
        bool xmasFlag;
        const char* scene;
    };
    const Row rows[] = {
        {"farm button during the guide", kFarm, Phase::Guide, Via::Button, false, "map_page"},
        {"farm key during the guide", kFarm, Phase::Guide, Via::Key, false, "map_page"},
        {"farm key in play", kFarm, Phase::Play, Via::Key, true, "map_page"},
        // The closing tap of the mission popup reaches the button beneath.
        {"farm button through the mission popup", kFarm, Phase::MissionOpen, Via::Button, false,
         "map_page"},
        // A popup left open goes with the scene.
        {"farm key while the mission popup is open", kFarm, Phase::MissionOpen, Via::Key, false,
         "map_page"},
        {"Christmas key while the win popup is open", kChristmas, Phase::ResultOpen, Via::Key, true,
         "map_xmas"},
        {"farm key while the loss popup is open", kFarm, Phase::LossOpen, Via::Key, false,
         "map_page"},
        {"Christmas button in play, season over", kChristmas, Phase::Play, Via::Button, false,
         "map_xmas"},
        {"Christmas key during the guide", kChristmas, Phase::Guide, Via::Key, true, "map_xmas"},
        {"another key does nothing", kFarm, Phase::Play, Via::OtherKey, false, "carrot_main"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        GameHarness h;
        enter(h, row.form);
        engine::SettingsStore::getInstance()->setBoolForKey("xmas", row.xmasFlag);
        if (row.phase == Phase::MissionOpen) {
            ASSERT_TRUE(h.runUntil([&] { return h.find<carrot_mission>() != nullptr; }, 8));
        }
        if (row.phase == Phase::Play || row.phase == Phase::ResultOpen ||
            row.phase == Phase::LossOpen) {
            toPlay(h, row.form);
            EXPECT_TRUE(h.musicPlaying());
        }
        // Calls the ending directly, so the popup is there without playing 20 points or waiting
        // the 2 s after a decision.
        if (row.phase == Phase::ResultOpen) liveGame()->stopGame();
        if (row.phase == Phase::LossOpen) {
            liveGame()->stopGameWrong();
            // The popup covers the back button: a tap on it does nothing.
            const std::size_t before = h.audio().size();
            h.tap(70, kH - 65);
            // Long enough for a press to show its effect, so the unchanged scene means the popup
            // kept the tap from the button.
            h.advance(0.5);
            EXPECT_EQ(h.sceneClass(), row.form.scene);
            EXPECT_FALSE(contains(h.effectsPlayed(before), kPop));
            EXPECT_NE(h.find<carrot_wrong>(), nullptr);
        }
        // Taken after the phase is set up and after the blocked tap, so the operations found next
        // come from leaving alone.
        const std::size_t mark = h.audio().size();
        switch (row.via) {
            case Via::Button:
                h.tap(70, kH - 65);
                break;
            case Via::Key:
                h.pressBack();
                break;
            case Via::OtherKey:
                h.releaseKey(7);
                break;
        }
        // For another key the expected scene is the game's own and no sound at all may follow. The
        // checks after this deal with leaving, so the row ends here.
        if (row.via == Via::OtherKey) {
            h.advance(1);
            EXPECT_EQ(h.sceneClass(), row.scene);
            EXPECT_TRUE(audioOps(h, mark).empty());
            continue;
        }
        const std::vector<std::string> ops = audioOps(h, mark);
        EXPECT_GE(indexOf(ops, "stopAllEffects"), 0);
        EXPECT_GE(indexOf(ops, "stopMusic"), 0);
        EXPECT_GE(indexOf(ops, std::string("playEffect ") + kPop), 0);
        // The map may have started its own track by now, so silence is not required; just the
        // game's track must not go on.
        EXPECT_FALSE(h.musicPlaying() && h.musicPath() == kMusic);
        EXPECT_TRUE(h.runUntil([&] { return h.sceneClass() == row.scene; }, 5));
        // The destructor's log line shows that the old scene was really freed. A timer or callback
        // still holding a reference to it would keep the line from appearing.
        EXPECT_TRUE(h.logged(std::string(row.form.scene) + "::~" + row.form.scene + "()"));
        if (row.phase == Phase::MissionOpen) {
            EXPECT_TRUE(h.logged("carrot_mission::~carrot_mission()"));
        }
        if (row.phase == Phase::ResultOpen) {
            EXPECT_TRUE(h.logged("carrot_result::~carrot_result()"));
        }
        if (row.phase == Phase::LossOpen) {
            EXPECT_TRUE(h.logged("carrot_wrong::~carrot_wrong()"));
        }
        if (row.phase == Phase::Guide) {
            // The popup would have opened 6 s after entry. Seven more seconds without one show
            // that the opening sequence was cancelled along with the scene.
            h.advance(7);
            EXPECT_EQ(h.logIndex("carrot_mission::~carrot_mission()"), -1);
            EXPECT_EQ(h.find<carrot_mission>(), nullptr);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Help

TEST(CarrotHelp, HelpPopupFreezesPlayHalfASecondAfterItOpensUntilClosed) {
    struct Row {
        const Form& form;
        int device;
        int language;
    };
    const Row rows[] = {{kFarm, L::kEnglish, 0}, {kChristmas, L::kChineseSimplified, 2}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.form.scene);
        GameHarness h;
        h.setLanguage(row.device);
        carrot_game* game = enter(h, row.form);
        toPlay(h, row.form);
        // Play is now 1 s into its first interval of 2.5 s, with no object out yet, so the index
        // below starts from 0.
        h.advance(1);

        const std::size_t mark = h.audio().size();
        const long opened = h.frame();
        h.tap(kW - 70, kH - 65);
        popup_info* help = h.find<popup_info>();
        ASSERT_NE(help, nullptr);
        EXPECT_EQ(h.effectsPlayed(mark), std::vector<std::string>{kPop});
        EXPECT_EQ(help->imagePath, str("img/dudugi/barn_carrot_popup_%d.png", row.language));
        EXPECT_EQ(help->pauseFlag, 1);
        // The whole main loop stops, not just the game's timers. The delay of half a second leaves
        // the popup time to appear before the picture freezes.
        EXPECT_TRUE(turnsTrueAt(h, opened, 0.5, [&] { return !h.loopRunning(); }));
        EXPECT_TRUE(engine::AudioEngine::getInstance()->isMusicPaused());

        const float ground = game->groundA->getPositionX();
        const int spawned = game->spawnIndex;
        // Twice the spawn interval: unfrozen play would have brought two objects and moved the
        // ground by 600 px.
        h.advance(5);
        EXPECT_EQ(game->spawnIndex, spawned);
        EXPECT_FLOAT_EQ(game->groundA->getPositionX(), ground);

        h.tapNode(help->closeItem);
        EXPECT_EQ(h.find<popup_info>(), nullptr);
        EXPECT_TRUE(h.loopRunning());
        EXPECT_TRUE(h.musicPlaying());
        EXPECT_EQ(h.musicPath(), kMusic);
        // About 1.5 s of the first interval had passed before the freeze, so the first object
        // comes about 1 s after closing and the second about 3.5 s after. At 2.6 s exactly one has
        // been added, which shows that the frozen time was not caught up.
        h.advance(2.6);
        EXPECT_EQ(game->spawnIndex, (spawned + 1) % 50);
        EXPECT_LT(game->groundA->getPositionX(), ground);
    }
}

// ---------------------------------------------------------------------------------------------
// The pattern draw

// The seed of the device sequence whose first draw in [low, high] is `value`.
unsigned seedDrawing(int low, int high, int value) {
    // Tries seeds until one gives the wanted draw. The generator and distribution must be of the
    // same types, and used as freshly, as in the game. The results of uniform_int_distribution
    // differ between standard libraries, so a search works where fixed seeds would not. The last
    // seed tried stays set as the device seed.
    for (unsigned seed = 1; seed < 100000; ++seed) {
        engine::platform::setDeviceSeed(seed);
        std::mt19937 generator(engine::platform::deviceSeed());
        if (std::uniform_int_distribution<int>(low, high)(generator) == value) return seed;
    }
    // Marks the test as failed without leaving it; the seed returned then merely lets the caller
    // go on to its own checks.
    ADD_FAILURE() << "no seed draws " << value;
    return 1;
}

// Each row fixes the first draw through the seed and checks the pattern that comes of it. In
// October the farm draws from 1 to 20: 1 and 2 stand as they are, while 3 and 17 both become
// pattern 4. The Christmas form draws from 5 to 7 and ignores October.
TEST(CarrotPattern, OctoberDrawsGiveTheHalloweenMissionForTheThirdKind) {
    struct Row {
        const char* name;
        const Form& form;
        int month;
        int low, high, drawn;
        int pattern;
        bool logged;
    };
    const Row rows[] = {
        {"June draws 2", kFarm, 6, 1, 3, 2, 2, false},
        {"October draws 1", kFarm, 10, 1, 20, 1, 1, true},
        {"October draws 2", kFarm, 10, 1, 20, 2, 2, true},
        // The third kind never comes in October: its mission could not be won.
        {"October draws 3", kFarm, 10, 1, 20, 3, 4, true},
        {"October draws 17", kFarm, 10, 1, 20, 17, 4, true},
        {"Christmas draws 7 in October", kChristmas, 10, 5, 7, 7, 7, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        GameHarness h;
        h.setNow(2026, row.month, 15);
        h.launch();
        const unsigned seed = seedDrawing(row.low, row.high, row.drawn);
        // Set again right before the game opens, because the search has been reading the device
        // sequence. Anything that drew from it between here and the scene's set-up would shift the
        // result.
        engine::platform::setDeviceSeed(seed);
        if (row.form.christmas)
            goToCarrotXmas();
        else
            goToCarrot();
        ASSERT_TRUE(h.runUntil([&] { return h.sceneClass() == row.form.scene; }, 5));
        EXPECT_EQ(liveGame()->pattern, row.pattern);
        // The log line is compared in both directions: June's farm game must not write it, the
        // October and Christmas rows must.
        EXPECT_EQ(h.logged(str("pattern [%d]", row.pattern)), row.logged);
    }
}

}  // namespace
