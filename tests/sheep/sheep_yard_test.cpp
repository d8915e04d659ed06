// The sheep yard as a player and the host meet it: the sheep drawn as the stored care keys say
// and catching up with them, feeding with straw, selecting a sheep for the care buttons, the busy
// yard under a care layer, the ways out, the music, the help popup and the ad banner rule.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "barn/gam.h"
#include "barn/pumpkin.h"
#include "core/Management.h"
#include "core/SceneChanges.h"
#include "core/popup_info.h"
#include "engine/audio.h"
#include "engine/clip_node.h"
#include "engine/director.h"
#include "engine/menu.h"
#include "engine/platform.h"
#include "engine/settings_store.h"
#include "sheep/sheep_clean.h"
#include "sheep/sheep_cut.h"
#include "sheep/sheep_new_main.h"
#include "sheep/sheeps.h"
#include "sheep/straw_sheep.h"
#include "sheep/yard_support.h"
#include "support/harness.h"

namespace {

using tuppel_test::GameHarness;
using yard_test::key;
using yard_test::launchIntoYard;

// The sound that the tests look for first when a bundle is picked up, a sheep is tapped or a
// button answers; its absence shows that a handler returned before doing anything audible.
constexpr const char* kPop = "snd/sfx/pop_small.wav";
constexpr const char* kIntro = "snd/bgm/bgm_intro.mp3";

// Counts how often either lamb sound was played, starting at an index into the harness's audio
// log. Take that index from h.audio().size() before the action under test; 0 counts from the start
// of the harness, launch included.
int bleatsSince(const GameHarness& h, std::size_t from) {
    int n = 0;
    for (const std::string& path : h.effectsPlayed(from))
        if (path == "snd/animal/sfx_sleep_lamb_01.mp3" ||
            path == "snd/animal/sfx_sleep_lamb_02.mp3")
            ++n;
    return n;
}

// Counts whole entries equal to the text, not substrings, so a log line with anything before or
// after it is left out.
int countOf(const std::vector<std::string>& list, const std::string& what) {
    return static_cast<int>(std::count(list.begin(), list.end(), what));
}

// ---- The sheep as stored

struct LookCase {
    const char* name;
    int stage, hungry, stress;
    // Number of the movie the sheep must show, as in "sheep3_0" plus look. Stages 0 to 3 give 1 to
    // 4, and stage 4 shares 4 with stage 3.
    int look;
    engine::Size box;
    engine::Vec2 body, bubble;
    const char* bubbleLabel;  // nullptr: hidden
    int bleats;
};

// googletest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of LookCase. Without it a failing case would be printed as the raw bytes of the struct.
void PrintTo(const LookCase& c, std::ostream* os) {
    *os << c.name;
}

// The rows fix both the geometry and the rank of the bubbles: stress wins over hunger, hunger over
// dirt. A need counts from 50 on, so 49 and 49 show nothing. Hunger and stress come with one bleat
// at build time, while dirt alone is silent.
const LookCase kLooks[] = {
    {"Shorn", 0, 0, 0, 1, {400, 400}, {0, 400}, {20, 680}, nullptr, 0},
    {"Growing", 1, 0, 0, 2, {400, 400}, {10, 440}, {10, 680}, nullptr, 0},
    {"Woollier", 2, 0, 0, 3, {510, 500}, {0, 500}, {100, 780}, nullptr, 0},
    {"FullWool", 3, 0, 0, 4, {580, 550}, {0, 550}, {150, 790}, nullptr, 0},
    // Dirty from the start: the woolly clip in the first box, the bubble lower.
    {"Dirty", 4, 0, 0, 4, {400, 400}, {0, 400}, {150, 720}, "dirty", 0},
    {"DirtyAndHungryShowsHunger", 4, 50, 0, 4, {400, 400}, {0, 400}, {150, 720}, "hungry", 1},
    {"StressBeforeHunger", 0, 50, 50, 1, {400, 400}, {0, 400}, {20, 680}, "stress", 1},
    {"AlmostHungryIsNotHungry", 2, 49, 49, 3, {510, 500}, {0, 500}, {100, 780}, nullptr, 0},
};

class SheepYardLook : public ::testing::TestWithParam<LookCase> {};

TEST_P(SheepYardLook, SheepShowsItsStoredState) {
    const LookCase& c = GetParam();
    GameHarness h;
    // The keys are written before the launch because this test is about a sheep built from them;
    // SheepYardGrowth covers values that change while the yard is on screen. Keys number the sheep
    // from 1, whereas yardSheep counts from 0, so sheep 3 is yardSheep[2].
    h.storeInt(key(3, "status"), c.stage);
    h.storeInt(key(3, "hungry"), c.hungry);
    h.storeInt(key(3, "stress"), c.stress);
    sheep_new_main* yard = launchIntoYard(h);
    ASSERT_NE(yard, nullptr);
    sheeps* sheep = yard->yardSheep[2];
    ASSERT_NE(sheep, nullptr);

    EXPECT_EQ(sheep->sheepNo, 3);
    EXPECT_EQ(sheep->shownStatus, c.stage);
    // The movie name is used three times: as folder, as file and as the clip whose label is asked
    // for. Look 4 gives "sheep3_04" and so "newlwf/sheep3_04/sheep3_04.lwf".
    const std::string movie = "sheep3_0" + std::to_string(c.look);
    EXPECT_EQ(sheep->bodyClip->getFile(), "newlwf/" + movie + "/" + movie + ".lwf");
    EXPECT_EQ(sheep->bodyClip->currentLabel(movie), "breath");
    EXPECT_EQ(sheep->getContentSize().width, c.box.width);
    EXPECT_EQ(sheep->getContentSize().height, c.box.height);
    EXPECT_EQ(sheep->bodyClip->getPosition(), c.body);
    EXPECT_EQ(sheep->emoClip->getPosition(), c.bubble);
    // The label is compared only for a visible bubble; for a hidden one the label it may still
    // carry is of no interest.
    if (c.bubbleLabel) {
        EXPECT_TRUE(sheep->emoClip->isVisible());
        EXPECT_EQ(sheep->emoClip->currentLabel("sheep_emo"), c.bubbleLabel);
    } else {
        EXPECT_FALSE(sheep->emoClip->isVisible());
    }
    // Index 0 takes in the whole run, so a bleat made while the yard was being built is counted
    // too.
    EXPECT_EQ(bleatsSince(h, 0), c.bleats);
    // Sheep 3 stands mirrored at the scale of the yard.
    EXPECT_FLOAT_EQ(sheep->getScaleX(), -0.4f);
    EXPECT_FLOAT_EQ(sheep->getScaleY(), 0.4f);
}

// The generator turns the row name into part of the test name, so each name must be unique within
// the table and hold nothing but letters and digits; googletest rejects duplicates and other
// characters.
INSTANTIATE_TEST_SUITE_P(SheepYardStored, SheepYardLook, ::testing::ValuesIn(kLooks),
                         [](const auto& row) { return std::string(row.param.name); });

// Raises one living sheep through the stages 1 to 4 in order. The steps build on each other: the
// box of the last one is right only because the sheep grew into full wool on screen first.
TEST(SheepYardGrowth, CatchesUpWithEachStoredStageWithABleat) {
    GameHarness h;
    sheep_new_main* yard = launchIntoYard(h);
    sheeps* sheep = yard->yardSheep[0];
    engine::SettingsStore* store = engine::SettingsStore::getInstance();

    struct Step {
        int stage, look;
        engine::Size box;
        engine::Vec2 body, bubble;
    };
    // Grown on screen into full wool the box is wider than built so; dirt keeps the wool.
    const Step steps[] = {{1, 2, {400, 400}, {10, 440}, {10, 680}},
                          {2, 3, {510, 500}, {0, 500}, {100, 780}},
                          {3, 4, {610, 550}, {0, 550}, {150, 790}},
                          {4, 4, {610, 550}, {0, 550}, {150, 790}}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.stage);
        // Marked before the store is written, so that the count below holds the bleat of this step
        // alone and not those of earlier stages.
        const std::size_t from = h.audio().size();
        // Changes the live value under a running yard and calls nothing on the sheep, which has to
        // notice the new stage by itself within the next two frames.
        store->setIntegerForKey("sheep_1_status", s.stage);
        // The dirty bubble comes up in one frame, the stage in the next.
        h.frames(2);
        EXPECT_EQ(sheep->shownStatus, s.stage);
        const std::string movie = "sheep1_0" + std::to_string(s.look);
        EXPECT_EQ(sheep->bodyClip->getFile(), "newlwf/" + movie + "/" + movie + ".lwf");
        EXPECT_EQ(sheep->bodyClip->currentLabel(movie), "breath");
        // At stage 3 the width is 610 here against 580 in kLooks for a sheep built with full wool.
        // At stage 4 the box stays 610 by 550, whereas a sheep built dirty gets 400 by 400.
        EXPECT_EQ(sheep->getContentSize().width, s.box.width);
        EXPECT_EQ(sheep->getContentSize().height, s.box.height);
        EXPECT_EQ(sheep->bodyClip->getPosition(), s.body);
        EXPECT_EQ(sheep->emoClip->getPosition(), s.bubble);
        // Exactly one bleat for each stage, also for the step from 3 to 4, where the movie stays
        // the same.
        EXPECT_EQ(bleatsSince(h, from), 1);
    }
    EXPECT_EQ(sheep->emoClip->currentLabel("sheep_emo"), "dirty");
}

// ---- Feeding

// A point on straw 1 that lies on no other bundle.
const engine::Vec2 kOnStrawOne{260, 570};

// Follows one bundle through its whole round: dropped on a hungry sheep, hidden, out of reach,
// then brought back by the button. Along the way it separates the live hunger value from the one
// last flushed to storage.
TEST(SheepYardStraw, FeedingResetsHungerWhichReachesStorageWithTheNextFlush) {
    GameHarness h;
    h.storeInt(key(2, "hungry"), 50);
    sheep_new_main* yard = launchIntoYard(h);
    sheeps* sheep = yard->yardSheep[1];
    // Makes sure the sheep really starts out hungry, as otherwise the change to "happy" further
    // down would prove less.
    ASSERT_EQ(sheep->emoClip->currentLabel("sheep_emo"), "hungry");
    straw_sheep* straw = yard->straws[0];

    const engine::Vec2 onSheep = yard_test::centreOf(sheep);
    const std::size_t from = h.audio().size();
    h.drag(kOnStrawOne.x, kOnStrawOne.y, onSheep.x, onSheep.y, 10);

    // The pop comes with picking the bundle up, so it must precede the bleat that the feeding
    // brings.
    EXPECT_EQ(h.effectsPlayed(from).front(), kPop);
    // The two reads are meant to differ: the live value is already 0 while the flushed copy still
    // holds 50. Were feeding to flush by itself, the second check would fail.
    EXPECT_EQ(h.storedInt(key(2, "hungry")), 0);
    EXPECT_EQ(h.flushed()[key(2, "hungry")].asInt(), 50);
    EXPECT_TRUE(sheep->emoClip->isVisible());
    EXPECT_EQ(sheep->emoClip->currentLabel("sheep_emo"), "happy");
    EXPECT_EQ(bleatsSince(h, from), 1);
    // The bundle waits unseen at home.
    EXPECT_FALSE(straw->isVisible());
    EXPECT_EQ(straw->getOpacity(), 0);
    EXPECT_EQ(straw->getPosition(), straw->homePos);

    // The next flush (here the hunger tick's, drawing no raise) stores it.
    engine::platform::scriptCRand({1, 1, 1, 1});
    // The scripted draws must be in place before this call, because the hunger tick takes them
    // while it runs. A raise here would spoil the 0 expected next.
    Management::sharedManagement()->setTimerHungry(3.0f);
    EXPECT_EQ(h.flushed()[key(2, "hungry")].asInt(), 0);

    // A fed bundle cannot be picked up until the straw button brings it back.
    h.drag(kOnStrawOne.x, kOnStrawOne.y, onSheep.x, onSheep.y, 5);
    EXPECT_FALSE(straw->isVisible());
    yard_test::tapButton(h, "img/sheep_new/barn_sheep_bt_02.png");
    h.advance(1.1);  // the fade starts with the frame after the tap
    EXPECT_TRUE(straw->isVisible());
    EXPECT_EQ(straw->getOpacity(), 255);
    EXPECT_EQ(countOf(h.logLines(), "asdasd"), 5);
}

// Feeds the same sheep three times. Joy is shown twice after the first feeding and once after
// later ones, and each showing brings one bleat, so the bleats serve to count the showings.
TEST(SheepYardStraw, JoyPlaysTwiceAfterTheFirstCareThenOnceAndMakesWayForANeed) {
    GameHarness h;
    sheep_new_main* yard = launchIntoYard(h);
    sheeps* sheep = yard->yardSheep[0];
    const engine::Vec2 onSheep = yard_test::centreOf(sheep);
    // The happy label lasts 45 frames.
    auto feedAndCount = [&](int* bleats) {
        // Marked before the drag, since the first bleat comes with the drop itself and would
        // otherwise be missed.
        const std::size_t from = h.audio().size();
        h.drag(kOnStrawOne.x, kOnStrawOne.y, onSheep.x, onSheep.y, 5);
        EXPECT_EQ(sheep->emoClip->currentLabel("sheep_emo"), "happy");
        // Long enough for two rounds of the happy label, so the bubble has to be gone afterwards
        // whether joy was shown once or twice.
        h.advance(2.0);
        *bleats = bleatsSince(h, from);
        EXPECT_FALSE(sheep->emoClip->isVisible());
        // A fed bundle stays hidden until this button is tapped, so every round must end with it
        // and with time for the bundle to fade in, or the next drag would pick up nothing.
        yard_test::tapButton(h, "img/sheep_new/barn_sheep_bt_02.png");
        h.advance(1.0);
    };
    int bleats = 0;
    feedAndCount(&bleats);
    EXPECT_EQ(bleats, 2);
    feedAndCount(&bleats);
    EXPECT_EQ(bleats, 1);

    // A need that came while joy showed comes up once the bubble is gone.
    engine::SettingsStore::getInstance()->setIntegerForKey("sheep_1_stress", 50);
    // The stress is already stored when the sheep is fed, yet the happy bubble comes up first: joy
    // has precedence over a waiting need for as long as it is shown.
    h.drag(kOnStrawOne.x, kOnStrawOne.y, onSheep.x, onSheep.y, 5);
    EXPECT_EQ(sheep->emoClip->currentLabel("sheep_emo"), "happy");
    // One second is enough here because this is the third feeding, which shows joy only once.
    h.advance(1.0);
    EXPECT_TRUE(sheep->emoClip->isVisible());
    EXPECT_EQ(sheep->emoClip->currentLabel("sheep_emo"), "stress");
}

// A drop on empty ground must neither use up the bundle nor leave it lying there.
TEST(SheepYardStraw, DroppedBesideEverySheepGlidesHomeAndStaysUsable) {
    GameHarness h;
    sheep_new_main* yard = launchIntoYard(h);
    straw_sheep* straw = yard->straws[0];
    h.drag(kOnStrawOne.x, kOnStrawOne.y, 700, 200, 10);
    // Right after the release the bundle is still on its way, which shows that it glides and does
    // not jump home. After 0.2 seconds it must be back at exactly homePos.
    EXPECT_NE(straw->getPosition(), straw->homePos);
    h.advance(0.2);
    EXPECT_EQ(straw->getPosition(), straw->homePos);
    EXPECT_TRUE(straw->isVisible());
    for (int n = 1; n <= 4; ++n) EXPECT_EQ(h.storedInt(key(n, "hungry")), 0);
}

TEST(SheepYardStraw, WhereTwoSheepOverlapTheLowerNumberEats) {
    GameHarness h;
    // A hunger of 20 is below the 50 at which the bubble appears, but feeding still resets it, so
    // a sheep can be fed before it asks.
    h.storeInt(key(2, "hungry"), 20);
    h.storeInt(key(3, "hungry"), 20);
    sheep_new_main* yard = launchIntoYard(h);
    // Move sheep 3 over sheep 2 so that their boxes share the drop point.
    yard->yardSheep[2]->setPosition(yard->yardSheep[1]->getPosition() + engine::Vec2(30, 0));
    // Halfway between the two positions, 15 from each, so that neither sheep is nearer to the drop
    // and only their order can decide.
    const engine::Vec2 drop = yard->yardSheep[1]->getPosition() + engine::Vec2(15, 0);
    h.drag(kOnStrawOne.x, kOnStrawOne.y, drop.x, drop.y, 10);
    EXPECT_EQ(h.storedInt(key(2, "hungry")), 0);
    // The second sheep keeps its 20: one bundle feeds one sheep, even where two lie under it.
    EXPECT_EQ(h.storedInt(key(3, "hungry")), 20);
}

// ---- Selection

struct SelectCase {
    const char* name;
    int stage;
    // The expected state of the shearing and the washing button once the sheep is selected.
    bool shear, wash;
};

void PrintTo(const SelectCase& c, std::ostream* os) {
    *os << c.name;
}

class SheepYardSelect : public ::testing::TestWithParam<SelectCase> {};

// Selects a full-wool sheep, then the sheep of the row, then nothing, and checks the buttons after
// the last two. Since sheep 1 switches shearing on, the stages that allow no care also prove that
// the button is switched off again.
TEST_P(SheepYardSelect, TappedSheepSetsTheCareButtonsByItsStage) {
    const SelectCase& c = GetParam();
    GameHarness h;
    h.storeInt(key(2, "status"), c.stage);
    h.storeInt(key(1, "status"), 3);
    sheep_new_main* yard = launchIntoYard(h);
    EXPECT_FALSE(yard->shearButton->isEnabled());
    EXPECT_FALSE(yard->washButton->isEnabled());

    // A full-wool sheep first, so that a lesser stage has something to switch off.
    yard_test::tapSheep(h, yard, 1);
    // Marked after the first tap, so the pop and the single bleat checked below belong to sheep 2.
    const std::size_t from = h.audio().size();
    yard_test::tapSheep(h, yard, 2);
    EXPECT_EQ(yard->selectedNo, 2);
    // The bracket pattern is matched as the yard logs it; for stage 3 the text is "selectSheep
    // [2]][3]".
    EXPECT_TRUE(h.logged("selectSheep [2]][" + std::to_string(c.stage) + "]"));
    EXPECT_EQ(yard->shearButton->isEnabled(), c.shear);
    EXPECT_EQ(yard->washButton->isEnabled(), c.wash);
    EXPECT_EQ(h.effectsPlayed(from).front(), kPop);
    EXPECT_EQ(bleatsSince(h, from), 1);
    // The movie follows from the stage by way of sheeps::lookOf, so a dirty sheep is looked up
    // under the full-wool movie. The clip must be in its jump right after the tap.
    const std::string movie = "sheep2_0" + std::to_string(sheeps::lookOf(c.stage));
    EXPECT_EQ(yard->yardSheep[1]->bodyClip->currentLabel(movie), "jump");

    // A touch on empty ground clears the selection and both buttons.
    h.tap(700, 200);
    EXPECT_EQ(yard->selectedNo, 0);
    EXPECT_FALSE(yard->shearButton->isEnabled());
    EXPECT_FALSE(yard->washButton->isEnabled());
}

// Shearing belongs to stage 3 alone and washing to stage 4 alone; the three stages before them
// leave both buttons off.
INSTANTIATE_TEST_SUITE_P(SheepYardStages, SheepYardSelect,
                         ::testing::Values(SelectCase{"Shorn", 0, false, false},
                                           SelectCase{"Growing", 1, false, false},
                                           SelectCase{"Woollier", 2, false, false},
                                           SelectCase{"FullWool", 3, true, false},
                                           SelectCase{"Dirty", 4, false, true}),
                         [](const auto& row) { return std::string(row.param.name); });

// A plain TEST may use the name of the parameterised suite, as googletest registers the latter
// with its prefix, as SheepYardStages/SheepYardSelect.
TEST(SheepYardSelect, JumpEndsInBreathAndTapBesideAnotherSheepKeepsTheSelection) {
    GameHarness h;
    h.storeInt(key(4, "status"), 3);
    sheep_new_main* yard = launchIntoYard(h);
    yard_test::tapSheep(h, yard, 4);
    h.advance(1.0);
    EXPECT_EQ(yard->yardSheep[3]->bodyClip->currentLabel("sheep4_04"), "breath");
    // Sheep 1's handler sees a touch beside itself, but sheep 4 is the selected one.
    yard_test::tapSheep(h, yard, 1);
    EXPECT_EQ(yard->selectedNo, 1);
}

// The buttons are set when a sheep is selected and do not follow its stage afterwards. A sheep
// that turns from 3 to 4 while selected therefore shows as dirty but leaves shearing on and
// washing off.
TEST(SheepYardSelect, ButtonsKeepTheStageOfTheSelectionWhenTheSheepTurnsDirty) {
    GameHarness h;
    h.storeInt(key(1, "status"), 3);
    sheep_new_main* yard = launchIntoYard(h);
    yard_test::tapSheep(h, yard, 1);
    engine::SettingsStore::getInstance()->setIntegerForKey("sheep_1_status", 4);
    h.frames(3);
    EXPECT_EQ(yard->yardSheep[0]->shownStatus, 4);
    EXPECT_TRUE(yard->shearButton->isEnabled());
    EXPECT_FALSE(yard->washButton->isEnabled());
}

// ---- Busy under a care layer

TEST(SheepYardBusy, CareLayerKeepsTheYardsButtonsAndSheepStill) {
    // Opens the washing layer for sheep 2, then tries a sheep and the buttons underneath. Each has
    // to return before it plays a sound, moves the selection, opens the popup or changes the
    // scene.
    GameHarness h;
    h.storeInt(key(2, "status"), 4);
    sheep_new_main* yard = launchIntoYard(h);
    yard_test::openCareLayer(h, yard, 2, true);
    ASSERT_TRUE(yard->busy);
    ASSERT_NE(sheep_clean::sharedsheep_clean(), nullptr);

    // Both marks are set after the layer is open, because opening it selects sheep 2 and makes
    // sounds and log lines of its own.
    const std::size_t from = h.audio().size();
    const std::size_t logFrom = h.logLines().size();
    yard_test::tapSheep(h, yard, 1);
    // The yard's home button lies under the washing layer's own back button: tapped directly.
    for (const char* picture : {"img/sheep_new/barn_sheep_bt_01.png",
                                "img/sheep_new/barn_sheep_bt_02.png", "img/btn/bt_help.png"})
        yard_test::tapButton(h, picture);
    yard->callbackHome(nullptr);
    h.frames(2);
    EXPECT_EQ(h.effectsPlayed(from), std::vector<std::string>{});
    EXPECT_EQ(yard->selectedNo, 2);
    EXPECT_TRUE(yard->washButton->isEnabled());
    EXPECT_EQ(h.find<popup_info>(), nullptr);
    EXPECT_EQ(h.sceneClass(), "sheep_new_main");
    // rfind with position 0 can match only at the start of the line, so this asks whether the line
    // begins with "selectSheep".
    for (std::size_t i = logFrom; i < h.logLines().size(); ++i)
        EXPECT_EQ(h.logLines()[i].rfind("selectSheep", 0), std::string::npos);
}

// ---- Two fingers

struct TwoFingerCase {
    const char* name;
    int stage;
    // Chooses the button under test: true for washing, false for shearing. The stage of the row
    // has to be the one that enables it.
    bool wash;
};

void PrintTo(const TwoFingerCase& c, std::ostream* os) {
    *os << c.name;
}

class SheepYardTwoFingers : public ::testing::TestWithParam<TwoFingerCase> {};

// One finger on a sheep and one on empty ground in the same event: the sheep's own handler selects
// it and the second touch clears the selection again, while the yard looks only at the first
// touch and leaves the button on. The button must then open no care game for "sheep 0".
TEST_P(SheepYardTwoFingers, CareButtonLeftOnWithNoSheepSelectedDoesNothing) {
    const TwoFingerCase& c = GetParam();
    GameHarness h;
    h.setNow(2026, 6, 1);
    h.storeInt(key(1, "status"), c.stage);
    sheep_new_main* yard = launchIntoYard(h);
    // The order matters. Touch 0 lies on sheep 1 and touch 1 on empty ground; since the yard
    // judges by the first touch alone, swapping them would not leave the button on.
    h.multiDown({{0, {172, 364}}, {1, {700, 200}}});
    h.frames(3);
    h.touchUp(0, 172, 364);
    h.touchUp(1, 700, 200);
    h.frames(1);
    engine::MenuItemImage* button = c.wash ? yard->washButton : yard->shearButton;
    // These two checks are assertions because the rest means something only in this state: no
    // sheep selected, yet a button that still answers.
    ASSERT_EQ(yard->selectedNo, 0);
    ASSERT_TRUE(button->isEnabled());

    const std::size_t from = h.audio().size();
    const std::size_t logFrom = h.logLines().size();
    yard_test::tapItem(h, button);
    h.advance(1.0);
    EXPECT_EQ(h.effectsPlayed(from), std::vector<std::string>{});
    EXPECT_FALSE(yard->busy);
    EXPECT_EQ(h.find<sheep_cut>(), nullptr);
    EXPECT_EQ(h.find<sheep_clean>(), nullptr);
    // Looks for lines that begin with "clip not found", which would tell that something had tried
    // to show a movie that does not exist.
    for (std::size_t i = logFrom; i < h.logLines().size(); ++i)
        EXPECT_EQ(h.logLines()[i].rfind("clip not found", 0), std::string::npos) << h.logLines()[i];

    // The sheep itself still opens its game.
    yard_test::openCareLayer(h, yard, 1, c.wash);
    EXPECT_TRUE(yard->busy);
    // The assertions may stand without braces here, since googletest builds its macros so that
    // they do not capture a following else.
    if (c.wash)
        ASSERT_NE(sheep_clean::sharedsheep_clean(), nullptr);
    else
        ASSERT_NE(sheep_cut::sharedsheep_cut(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(SheepYardCare, SheepYardTwoFingers,
                         ::testing::Values(TwoFingerCase{"Shear", 3, false},
                                           TwoFingerCase{"Wash", 4, true}),
                         [](const auto& row) { return std::string(row.param.name); });

// The straws answer beneath a care layer: they never look at the busy flag.
TEST(SheepYardBusy, AStrawBeneathACareLayerStillFeedsACoveredSheep) {
    for (const bool wash : {false, true}) {
        SCOPED_TRACE(wash ? "washing" : "shearing");
        // Built anew for each round, so that the open layer and the used bundle of the washing
        // round do not reach the shearing round.
        GameHarness h;
        h.storeInt(key(1, "status"), wash ? 4 : 3);
        h.storeInt(key(2, "hungry"), 50);
        sheep_new_main* yard = launchIntoYard(h);
        yard_test::openCareLayer(h, yard, 1, wash);
        ASSERT_TRUE(yard->busy);
        ASSERT_TRUE(wash ? sheep_clean::sharedsheep_clean() != nullptr
                         : sheep_cut::sharedsheep_cut() != nullptr);

        sheeps* sheep = yard->yardSheep[1];
        const engine::Vec2 onSheep = yard_test::centreOf(sheep);
        const std::size_t from = h.audio().size();
        h.drag(kOnStrawOne.x, kOnStrawOne.y, onSheep.x, onSheep.y, 10);
        const std::vector<std::string> effects = h.effectsPlayed(from);
        // The emptiness test has to come first: front() on an empty vector is undefined, and the
        // && keeps it from being reached.
        EXPECT_TRUE(!effects.empty() && effects.front() == kPop);
        EXPECT_EQ(h.storedInt(key(2, "hungry")), 0);
        EXPECT_EQ(sheep->emoClip->currentLabel("sheep_emo"), "happy");
        EXPECT_FALSE(yard->straws[0]->isVisible());
        // The layer stays open and the yard busy.
        EXPECT_TRUE(yard->busy);
        // Feeding below the layer must not close it, so the same layer is asked for again after
        // the drag.
        EXPECT_TRUE(wash ? sheep_clean::sharedsheep_clean() != nullptr
                         : sheep_cut::sharedsheep_cut() != nullptr);
    }
}

// ---- Leaving

struct LeaveCase {
    const char* name;
    int month;
    bool backKey;
    // Opens the washing layer before leaving, to check that the yard can be left from above it as
    // well.
    bool washingOpen;
    const char* map;
};

void PrintTo(const LeaveCase& c, std::ostream* os) {
    *os << c.name;
}

class SheepYardLeave : public ::testing::TestWithParam<LeaveCase> {};

// Leaves by the button or the back key and checks first what happens at once, the layer and the
// sound, then what comes with the change of scene. June leads to map_page, November and December
// to map_xmas.
TEST_P(SheepYardLeave, StopsTheSoundAndGoesToTheMapOfTheSeason) {
    const LeaveCase& c = GetParam();
    GameHarness h;
    h.setNow(2026, c.month, 15);
    // Stage 4 is stored in every case, because the washing layer can be opened only for a dirty
    // sheep.
    h.storeInt(key(1, "status"), 4);
    sheep_new_main* yard = launchIntoYard(h);
    ASSERT_TRUE(h.musicPlaying());
    if (c.washingOpen) yard_test::openCareLayer(h, yard, 1, true);

    const std::size_t from = h.audio().size();
    if (c.backKey)
        h.pressBack();
    else
        yard_test::tapButton(h, "img/btn/bt_back.png");
    EXPECT_EQ(sheep_clean::sharedsheep_clean(), nullptr);
    // Collects the audio operations by name. Only their presence is checked, not their order among
    // each other.
    std::vector<std::string> ops;
    for (std::size_t i = from; i < h.audio().size(); ++i) ops.push_back(h.audio()[i].op);
    EXPECT_NE(std::find(ops.begin(), ops.end(), "stopMusic"), ops.end());
    EXPECT_NE(std::find(ops.begin(), ops.end(), "stopAllEffects"), ops.end());
    EXPECT_EQ(h.effectsPlayed(from).back(), kPop);

    EXPECT_TRUE(h.runUntil([&] { return h.sceneClass() == c.map; }, 3));
    // The shared yard pointer must be cleared once the map is up, or callers would go on using a
    // yard that has left the stage.
    EXPECT_EQ(sheep_new_main::sharedsheep_new_main(), nullptr);
    EXPECT_EQ(countOf(h.hostCallTexts(), "hidePanelToView()"), 1);
}

INSTANTIATE_TEST_SUITE_P(
    SheepYardWays, SheepYardLeave,
    ::testing::Values(LeaveCase{"HomeButtonInJune", 6, false, false, "map_page"},
                      LeaveCase{"HomeButtonInNovember", 11, false, false, "map_xmas"},
                      LeaveCase{"BackKeyInDecember", 12, true, false, "map_xmas"},
                      LeaveCase{"BackKeyOverTheWashingLayer", 6, true, true, "map_page"}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(SheepYardJump, JumpButtonOpensTheSheepJumpingGame) {
    GameHarness h;
    launchIntoYard(h);
    const std::size_t from = h.audio().size();
    yard_test::tapButton(h, "img/sheep_new/barn_sheep_bt_01.png");
    EXPECT_EQ(h.effectsPlayed(from).front(), kPop);
    EXPECT_TRUE(h.runUntil([&] { return h.sceneClass() == "sheep_main"; }, 3));
}

// ---- Music

struct MusicCase {
    const char* name;
    int month;
    const char* playing;  // nullptr: silence
    const char* track;
    float volume;
    // True if the track must be started on entering; false if the one already playing has to go on
    // without a new start.
    bool restarted;
};

void PrintTo(const MusicCase& c, std::ostream* os) {
    *os << c.name;
}

class SheepYardMusic : public ::testing::TestWithParam<MusicCase> {};

// Launches without going to the yard, so that the music can be set up first. What plays on entry
// decides: silence and the Halloween track lead to the intro at 0.3, while the Christmas track
// stays as it is.
TEST_P(SheepYardMusic, KeepsAPlayingTrackExceptHalloweens) {
    const MusicCase& c = GetParam();
    GameHarness h;
    h.setNow(2026, c.month, 15);
    h.launch();
    yard_test::stopCareTimers();
    engine::AudioEngine* audio = engine::AudioEngine::getInstance();
    // Silences whatever the launch started, so that a row without a track really enters the yard
    // in silence.
    audio->stopBackgroundMusic();
    if (c.playing) {
        // Set to a value other than the 0.3 of the intro, so that a volume left alone can be told
        // from one the yard has set.
        audio->setBackgroundMusicVolume(0.6f);
        audio->playBackgroundMusic(c.playing, true);
    }
    // Marked after the preparation, so that the playMusic of the test itself is not counted.
    const std::size_t from = h.audio().size();
    goToSheepYard();
    ASSERT_TRUE(h.runUntil([&] { return h.sceneClass() == "sheep_new_main"; }, 3));
    EXPECT_EQ(h.musicPath(), c.track);
    EXPECT_TRUE(h.musicPlaying());
    EXPECT_TRUE(audio->isMusicLooping());
    EXPECT_FLOAT_EQ(h.musicVolume(), c.volume);
    int plays = 0;
    for (std::size_t i = from; i < h.audio().size(); ++i)
        if (h.audio()[i].op == "playMusic") ++plays;
    // The path alone would not show a restart of the same track; zero playMusic operations prove
    // that it went on.
    EXPECT_EQ(plays, c.restarted ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    SheepYardSeasons, SheepYardMusic,
    ::testing::Values(
        MusicCase{"SilenceStartsTheIntro", 6, nullptr, kIntro, 0.3f, true},
        MusicCase{"ChristmasMusicGoesOn", 12, "snd/bgm/xmas.mp3", "snd/bgm/xmas.mp3", 0.6f, false},
        MusicCase{"HalloweenGivesWayToTheIntro", 10, "snd/bgm/halloween.mp3", kIntro, 0.3f, true},
        MusicCase{"SilenceInOctober", 10, nullptr, kIntro, 0.3f, true}),
    [](const auto& row) { return std::string(row.param.name); });

// Runs both care layers with and without music. In silence the intro starts at 0.3; a playing
// track keeps both its path and its 0.6.
TEST(SheepYardMusic, CareLayersStartTheIntroOnlyInSilence) {
    for (const bool wash : {true, false}) {
        for (const bool silent : {true, false}) {
            SCOPED_TRACE(std::string(wash ? "washing" : "shearing") + (silent ? ", silent" : ""));
            GameHarness h;
            h.storeInt(key(1, "status"), wash ? 4 : 3);
            sheep_new_main* yard = launchIntoYard(h);
            engine::AudioEngine* audio = engine::AudioEngine::getInstance();
            if (silent) {
                audio->stopBackgroundMusic();
            } else {
                audio->setBackgroundMusicVolume(0.6f);
                audio->playBackgroundMusic("snd/bgm/xmas.mp3", true);
            }
            yard_test::openCareLayer(h, yard, 1, wash);
            EXPECT_TRUE(h.musicPlaying());
            EXPECT_EQ(h.musicPath(), silent ? kIntro : "snd/bgm/xmas.mp3");
            EXPECT_FLOAT_EQ(h.musicVolume(), silent ? 0.3f : 0.6f);
        }
    }
}

// ---- Help

TEST(SheepYardHelp, HelpShowsThePictureOfTheLanguageAndDoesNotPause) {
    struct Row {
        int device;
        const char* picture;
    };
    using L = engine::platform::LanguageCode;
    // The device language picks the number at the end of the picture name: English 0, Korean 1,
    // simplified Chinese 2.
    for (const Row& row : {Row{L::kEnglish, "img/sheep_new/barn_sheep_popup_0.png"},
                           Row{L::kKorean, "img/sheep_new/barn_sheep_popup_1.png"},
                           Row{L::kChineseSimplified, "img/sheep_new/barn_sheep_popup_2.png"}}) {
        SCOPED_TRACE(row.picture);
        GameHarness h;
        h.setLanguage(row.device);
        launchIntoYard(h);
        const std::size_t from = h.audio().size();
        yard_test::tapButton(h, "img/btn/bt_help.png");
        popup_info* help = h.find<popup_info>();
        ASSERT_NE(help, nullptr);
        EXPECT_EQ(help->imagePath, row.picture);
        EXPECT_EQ(help->pauseFlag, 0);
        EXPECT_EQ(h.effectsPlayed(from).front(), kPop);
        h.advance(1.0);
        // A second after the popup opened, the loop and the music must still be running, in
        // keeping with the pauseFlag of 0.
        EXPECT_TRUE(h.loopRunning());
        EXPECT_TRUE(h.musicPlaying());
    }
}

// ---- Seasonal bonus objects

template <class Bonus>
void expectBonusOfTheSeason(int month, float lowestY, float settledScale) {
    GameHarness h;
    h.setNow(2026, month, 15);
    launchIntoYard(h);
    // The yard is on stage about a second after it was built.
    h.advance(3.5);
    EXPECT_EQ(h.find<Bonus>(), nullptr);
    // Together with the 3.5 seconds before, this brackets the arrival: nothing yet at 3.5, there
    // by 4.5 seconds.
    h.advance(1.0);
    Bonus* bonus = h.find<Bonus>();
    ASSERT_NE(bonus, nullptr);
    EXPECT_EQ(bonus->getLocalZOrder(), 100);
    // It arrives at scale 0, present in the yard but not to be seen until it pops in later.
    EXPECT_EQ(bonus->getScale(), 0.0f);
    // The place is not fixed, so only its range is checked: x from 100 to 924, y from lowestY to
    // 568.
    EXPECT_GE(bonus->getPositionX(), 100);
    EXPECT_LE(bonus->getPositionX(), 1024 - 100);
    EXPECT_GE(bonus->getPositionY(), lowestY);
    EXPECT_LE(bonus->getPositionY(), 768 - 200);
    h.advance(31.0);
    EXPECT_FLOAT_EQ(bonus->getScale(), settledScale);

    // A tap replaces it by a successor in the yard, waiting unseen again.
    h.tap(bonus->getPositionX(), bonus->getPositionY());
    const std::vector<Bonus*> now = h.findAll<Bonus>();
    // Exactly one, which shows both that the successor exists and that the tapped object is gone.
    ASSERT_EQ(now.size(), 1u);
    EXPECT_EQ(now.front()->getParent(), sheep_new_main::sharedsheep_new_main());
    EXPECT_EQ(now.front()->getScale(), 0.0f);
}

TEST(SheepYardBonus, OctoberDropsAPumpkinThatPopsInThirtySecondsLater) {
    expectBonusOfTheSeason<pumpkin>(10, 250, 1.3f);
}

TEST(SheepYardBonus, ChristmasSeasonDropsAGam) {
    expectBonusOfTheSeason<gam>(11, 100, 1.0f);
}

TEST(SheepYardBonus, NoBonusOutsideTheSeasons) {
    GameHarness h;
    launchIntoYard(h);
    // Well past the 4.5 seconds by which a seasonal object would have arrived, and past its pop-in
    // as well.
    h.advance(40.0);
    EXPECT_EQ(h.find<pumpkin>(), nullptr);
    EXPECT_EQ(h.find<gam>(), nullptr);
}

// ---- Ad banner and analytics

TEST(SheepYardBanner, EveryThirdEntryShowsTheBannerOutsideTheFreeDecemberDays) {
    struct Row {
        const char* name;
        int year, month, day;
        // Running totals, not banners for each entry: {0, 0, 1, 1, 1, 2} means that the third and
        // the sixth entry showed one.
        std::vector<int> bannersAfter;  // after entries 1 to 6
    };
    const Row rows[] = {
        {"June", 2026, 6, 15, {0, 0, 1, 1, 1, 2}},
        {"TwentyThirdOfDecember2016", 2016, 12, 23, {0, 0, 1, 1, 1, 2}},
        {"TenthOfDecember2016", 2016, 12, 10, {0, 0, 0, 0, 0, 0}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        GameHarness h;
        h.setNow(row.year, row.month, row.day);
        h.launch();
        yard_test::stopCareTimers();
        // Starts the count at zero, so that the third entry of this loop is also the third that is
        // counted.
        Management::sharedManagement()->gameEnterCount = 0;
        for (int entry = 1; entry <= 6; ++entry) {
            goToSheepYard();
            // Waits for the number of enter events and not for the scene class, which is already
            // sheep_new_main from the second entry on and would end the wait too early.
            ASSERT_TRUE(h.runUntil(
                [&] { return countOf(h.sceneEvents(), "enter:sheep_new_main") == entry; }, 3));
            const std::vector<std::string> calls = h.hostCallTexts();
            EXPECT_EQ(countOf(calls, "addFlexiPointToView()"), row.bannersAfter[entry - 1]);
            // Each entry sends this event twice, so after entry 3 there must be 6, whether or not
            // the banner is shown that day.
            EXPECT_EQ(countOf(calls, "trackEvent(3)"), 2 * entry);
        }
        char date[48];
        std::snprintf(date, sizeof date, "------------- %d %d %d", row.year, row.month, row.day);
        EXPECT_TRUE(h.logged(date));
        // A row whose total is still 0 after six entries is a free day. Entries are then not
        // counted at all, so the counter stays at 0; otherwise it runs on to 6 and is not reset
        // when a banner appears.
        const bool freeDay = row.bannersAfter.back() == 0;
        EXPECT_EQ(Management::sharedManagement()->gameEnterCount, freeDay ? 0 : 6);
    }
}

// Goes yard, barn, yard. The banner at the third entry comes only if the visit to the barn counts
// too, as the yard itself has been entered just twice by then.
TEST(SheepYardBanner, TheBarnAndTheYardShareOneEntryCount) {
    GameHarness h;
    h.launch();
    yard_test::stopCareTimers();
    Management::sharedManagement()->gameEnterCount = 0;
    const struct {
        void (*go)();
        const char* scene;
    } entries[] = {{goToSheepYard, "sheep_new_main"},
                   {goToBarn, "barn_main"},
                   {goToSheepYard, "sheep_new_main"}};
    int n = 0;
    for (const auto& entry : entries) {
        ++n;
        entry.go();
        // Read after go() and before the loop runs on, as the scene enters only in a later frame.
        // The yard is visited twice, so the target has to be one more than the events so far.
        const int enters = countOf(h.sceneEvents(), std::string("enter:") + entry.scene) + 1;
        ASSERT_TRUE(h.runUntil(
            [&] { return countOf(h.sceneEvents(), std::string("enter:") + entry.scene) == enters; },
            3));
        EXPECT_EQ(countOf(h.hostCallTexts(), "addFlexiPointToView()"), n == 3 ? 1 : 0);
    }
    EXPECT_EQ(h.sceneClass(), "sheep_new_main");
}

}  // namespace
