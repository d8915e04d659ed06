// The washing game over the yard: rubbing the six spots off with the sponge held, the praise and
// the closing that store the sheep washed, the ways out that leave it dirty, and the bubbles.
#include "sheep/sheep_clean.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/audio.h"
#include "engine/clip_node.h"
#include "engine/menu.h"
#include "engine/particle_system.h"
#include "engine/platform.h"
#include "sheep/dirt.h"
#include "sheep/sheep_new_main.h"
#include "sheep/sheep_normal.h"
#include "sheep/sheeps.h"
#include "sheep/sponge.h"
#include "sheep/yard_support.h"
#include "support/harness.h"

namespace {

using tuppel_test::GameHarness;
using yard_test::key;

constexpr const char* kBrush = "snd/sfx/sfx_wash_brush_tongue.m4a";
constexpr int kSponge = 0;
constexpr int kOtherFinger = 1;

// A yard with sheep n dirty and its washing layer open and at rest.
sheep_clean* openWashing(GameHarness& h, int n) {
    h.storeInt(key(n, "status"), 4);
    sheep_new_main* yard = yard_test::launchIntoYard(h);
    yard_test::openCareLayer(h, yard, n, true);
    return sheep_clean::sharedsheep_clean();
}

// The spots in creation order (the layer keeps no pointer to them).
std::vector<dirt*> spotsOf(const GameHarness& h) {
    return h.findAll<dirt>();
}

void holdSponge(GameHarness& h, sheep_clean* layer) {
    const engine::Vec2 at = yard_test::centreOf(layer->spongeTool);
    h.touchDown(kSponge, at.x, at.y);
}

// `moves` moves of one finger on the spot's centre (a point apart each time).
void rub(GameHarness& h, int finger, const dirt* spot, int moves) {
    const engine::Vec2 at = yard_test::centreOf(spot);
    for (int i = 0; i < moves; ++i) h.touchMove(finger, at.x + static_cast<float>(i % 2), at.y);
}

int countOf(const std::vector<std::string>& list, const std::string& what) {
    return static_cast<int>(std::count(list.begin(), list.end(), what));
}

struct WashCase {
    const char* name;
    int sheep;
    int device;  // language code
    int praise;  // the rand drawn for the voice
    const char* voice;
    engine::Vec2 sheepAt;
};

void PrintTo(const WashCase& c, std::ostream* os) {
    *os << c.name;
}

class SheepCleanWash : public ::testing::TestWithParam<WashCase> {};

TEST_P(SheepCleanWash, SixSpotsRubbedOffStoreTheSheepWashed) {
    const WashCase& c = GetParam();
    GameHarness h;
    h.setLanguage(c.device);
    sheep_clean* layer = openWashing(h, c.sheep);
    ASSERT_NE(layer, nullptr);
    sheep_new_main* yard = sheep_new_main::sharedsheep_new_main();
    EXPECT_EQ(layer->sheepNo, c.sheep);
    EXPECT_EQ(layer->woolSheep->getPosition(), c.sheepAt);
    const std::string movie = "sheep" + std::to_string(c.sheep) + "_04";
    EXPECT_EQ(layer->woolSheep->bodyClip->currentLabel(movie), "breath");

    const std::vector<dirt*> spots = spotsOf(h);
    ASSERT_EQ(spots.size(), 6u);
    holdSponge(h, layer);
    EXPECT_TRUE(layer->scrubbing);
    EXPECT_EQ(layer->spongeTool->bodyClip->currentLabel("soap"), "soap");
    for (std::size_t i = 0; i < spots.size(); ++i) {
        if (i + 1 == spots.size()) {
            rub(h, kSponge, spots[i], 29);
            engine::platform::scriptCRand({c.praise});
            rub(h, kSponge, spots[i], 1);
        } else {
            rub(h, kSponge, spots[i], 30);
        }
        EXPECT_EQ(layer->washedCount, static_cast<int>(i + 1));
    }
    const std::vector<std::string> played = h.effectsPlayed();
    EXPECT_EQ(countOf(played, kBrush), 6);
    EXPECT_EQ(countOf(played, c.voice), 1);
    EXPECT_EQ(countOf(played, "snd/sfx/success.mp3"), 1);
    EXPECT_FALSE(layer->spongeTool->isVisible());
    EXPECT_FALSE(layer->backItem->isEnabled());
    h.touchUp(kSponge, 0, 0);

    // The eighth shine starts 1.2 s after the end; each blinks for 2.2 s.
    h.advance(1.25);
    EXPECT_EQ(h.findByPicture("img/barn/barn_shine.png").size(), 8u);
    EXPECT_EQ(h.storedInt(key(c.sheep, "status")), 4);
    h.advance(2.0);
    EXPECT_EQ(sheep_clean::sharedsheep_clean(), nullptr);
    EXPECT_TRUE(h.logged("sheep_clean::~sheep_clean()"));
    EXPECT_FALSE(yard->busy);
    EXPECT_EQ(h.storedInt(key(c.sheep, "status")), 3);
    EXPECT_EQ(h.flushed()[key(c.sheep, "status")].asInt(), 3);
    EXPECT_EQ(h.flushed()[key(c.sheep, "status_time")].asInt(), 0);
    sheeps* sheep = yard->yardSheep[c.sheep - 1];
    EXPECT_EQ(sheep->shownStatus, 3);
    EXPECT_EQ(sheep->emoClip->currentLabel("sheep_emo"), "happy");

    // The wash button stays on for the washed sheep until the next selection.
    EXPECT_TRUE(yard->washButton->isEnabled());
    yard_test::tapItem(h, yard->washButton);
    ASSERT_NE(sheep_clean::sharedsheep_clean(), nullptr);
    EXPECT_EQ(sheep_clean::sharedsheep_clean()->washedCount, 0);
}

using L = engine::platform::LanguageCode;
INSTANTIATE_TEST_SUITE_P(
    SheepCleanSheep, SheepCleanWash,
    ::testing::Values(
        WashCase{"FirstSheepInEnglish", 1, L::kEnglish, 0, "snd/voice/good_1_0.mp3", {512, 434}},
        WashCase{"SecondSheepInKorean", 2, L::kKorean, 4, "snd/voice/good_2_1.mp3", {552, 464}},
        WashCase{"FourthSheepInChinese",
                 4,
                 L::kChineseSimplified,
                 2,
                 "snd/voice/good_3_0.mp3",
                 {552, 464}}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(SheepCleanRub, OnlyMovesWithTheSpongeHeldCountAndTheThirtiethRubsASpotOff) {
    GameHarness h;
    sheep_clean* layer = openWashing(h, 1);
    dirt* spot = spotsOf(h).front();

    // Without the sponge held nothing counts, and nothing is reset either.
    h.touchDown(kOtherFinger, 900, 600);
    rub(h, kOtherFinger, spot, 40);
    h.touchUp(kOtherFinger, 900, 600);
    EXPECT_EQ(spot->rubCount, 0);

    holdSponge(h, layer);
    rub(h, kSponge, spot, 29);
    EXPECT_EQ(spot->getOpacity(), 255);
    EXPECT_EQ(countOf(h.effectsPlayed(), kBrush), 0);
    // A second finger counts while the first holds the sponge.
    h.touchDown(kOtherFinger, 900, 600);
    rub(h, kOtherFinger, spot, 1);
    EXPECT_EQ(layer->washedCount, 1);
    EXPECT_EQ(countOf(h.effectsPlayed(), kBrush), 1);
    h.advance(1.1);  // the fade starts with the frame after the touch
    EXPECT_EQ(spot->getOpacity(), 0);
    // A spot rubbed off goes on counting but never acts again.
    rub(h, kSponge, spot, 40);
    EXPECT_EQ(layer->washedCount, 1);

    // Letting go of the sponge stops the soaping and the counting.
    h.touchUp(kSponge, 0, 0);
    EXPECT_FALSE(layer->scrubbing);
    EXPECT_FALSE(layer->spongeTool->bodyClip->isPlaying("soap"));
}

TEST(SheepCleanBubbles, FoamWhileAFingerMovesOverTheSheep) {
    GameHarness h;
    sheep_clean* layer = openWashing(h, 2);
    engine::ParticleSystem* bubbles = layer->spongeTool->soapParticle;
    EXPECT_FALSE(bubbles->isVisible());
    const engine::Vec2 onSheep = layer->woolSheep->getPosition();
    h.touchDown(kOtherFinger, onSheep.x, onSheep.y);
    h.touchMove(kOtherFinger, onSheep.x + 5, onSheep.y);
    EXPECT_TRUE(bubbles->isVisible());
    // Our own soap: it foams from the start, never more than it holds.
    EXPECT_EQ(bubbles->getFile(), "particle/clean.plist");
    EXPECT_GT(bubbles->getParticleCount(), 0u);
    EXPECT_LE(bubbles->getParticleCount(), static_cast<std::size_t>(bubbles->getTotalParticles()));
    h.touchMove(kOtherFinger, 5, 5);
    EXPECT_FALSE(bubbles->isVisible());
    h.touchMove(kOtherFinger, onSheep.x, onSheep.y);
    h.touchUp(kOtherFinger, onSheep.x, onSheep.y);
    EXPECT_FALSE(bubbles->isVisible());
    // The bubbles never run out while the washing lasts.
    h.advance(30.0);
    EXPECT_EQ(bubbles->getParent(), layer->spongeTool);
    EXPECT_FALSE(bubbles->isFinished());
    EXPECT_GT(bubbles->getParticleCount(), 0u);
}

TEST(SheepCleanSponge, FollowsOnlyAFingerStillOverIt) {
    GameHarness h;
    sheep_clean* layer = openWashing(h, 1);
    holdSponge(h, layer);
    const engine::Vec2 start = layer->spongeTool->getPosition();
    h.touchMove(kSponge, start.x + 40, start.y + 30);
    EXPECT_EQ(layer->spongeTool->getPosition(), engine::Vec2(start.x + 40, start.y + 30));
    // Too far at once: the sponge stays behind.
    h.touchMove(kSponge, 900, 600);
    EXPECT_EQ(layer->spongeTool->getPosition(), engine::Vec2(start.x + 40, start.y + 30));
    h.touchUp(kSponge, 900, 600);
}

struct LeaveCase {
    const char* name;
    bool backKey;
    bool afterTheEnd;
    const char* scene;
};

void PrintTo(const LeaveCase& c, std::ostream* os) {
    *os << c.name;
}

class SheepCleanLeave : public ::testing::TestWithParam<LeaveCase> {};

TEST_P(SheepCleanLeave, LeavingEarlyLeavesTheSheepDirty) {
    const LeaveCase& c = GetParam();
    GameHarness h;
    sheep_clean* layer = openWashing(h, 3);
    sheep_new_main* yard = sheep_new_main::sharedsheep_new_main();
    if (c.afterTheEnd) {
        holdSponge(h, layer);
        for (dirt* spot : spotsOf(h)) rub(h, kSponge, spot, 30);
        h.touchUp(kSponge, 0, 0);
        h.advance(1.0);
        // The back button no longer answers.
        yard_test::tapItem(h, layer->backItem);
        ASSERT_EQ(sheep_clean::sharedsheep_clean(), layer);
    }
    const std::size_t from = h.audio().size();
    if (c.backKey)
        h.pressBack();
    else
        yard_test::tapItem(h, layer->backItem);
    EXPECT_EQ(sheep_clean::sharedsheep_clean(), nullptr);
    EXPECT_EQ(h.audio()[from].op, "stopAllEffects");
    EXPECT_EQ(h.effectsPlayed(from).front(), "snd/sfx/pop_small.wav");
    h.advance(3.0);
    EXPECT_EQ(h.sceneClass(), c.scene);
    EXPECT_EQ(h.storedInt(key(3, "status")), 4);
    if (!c.backKey) {
        EXPECT_FALSE(yard->busy);
        EXPECT_EQ(yard->yardSheep[2]->shownStatus, 4);
    }
}

INSTANTIATE_TEST_SUITE_P(SheepCleanWays, SheepCleanLeave,
                         ::testing::Values(LeaveCase{"BackButton", false, false, "sheep_new_main"},
                                           LeaveCase{"BackKey", true, false, "map_page"},
                                           LeaveCase{"BackKeyWhileClosing", true, true,
                                                     "map_page"}),
                         [](const auto& row) { return std::string(row.param.name); });

}  // namespace
