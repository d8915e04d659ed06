// Frames far narrower than the design: the seasonal bonus of the barn and the yard keeps a margin
// of 100 points on each side, which such a frame does not have. Every scene must still play there.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "barn/gam.h"
#include "barn/pumpkin.h"
#include "core/SceneChanges.h"
#include "engine/director.h"
#include "support/harness.h"

namespace {

using tuppel_test::GameHarness;

struct Frame {
    const char* name;
    float width, height;
};

// The narrowest frames the hosts take (headless 1 wide, the window 64 wide, both up to 16384
// high), and two just under the 200 points the bonus's margins need.
const Frame kFrames[] = {
    {"Headless1x16384", 1, 16384},
    {"Window64x16384", 64, 16384},
    {"Narrow180x768", 180, 768},
    {"Narrow199x768", 199, 768},
};

struct Season {
    const char* name;
    int month, day;
};

const Season kSeasons[] = {{"Christmas", 12, 24}, {"Halloween", 10, 31}};

class NarrowFrame : public ::testing::TestWithParam<std::tuple<Frame, Season>> {};

std::string caseName(const ::testing::TestParamInfo<NarrowFrame::ParamType>& info) {
    return std::string(std::get<0>(info.param).name) + std::get<1>(info.param).name;
}

// Where the bonus stands: the whole visible width when the frame leaves no room for its margins.
engine::Node* bonusIn(GameHarness& h, bool christmas) {
    if (christmas) return h.find<gam>();
    return h.find<pumpkin>();
}

void expectBonusCentredAndTappable(GameHarness& h, bool christmas, const std::string& scene) {
    SCOPED_TRACE(scene);
    const float width = engine::Director::getInstance()->getVisibleSize().width;
    // Dropped at 5 s, in view 30 s later once it has popped in.
    h.advance(36);
    ASSERT_EQ(h.sceneClass(), scene);
    engine::Node* bonus = bonusIn(h, christmas);
    ASSERT_NE(bonus, nullptr);
    // The range 100 .. width - 100 is empty: the bonus stands at its middle, the frame's centre.
    EXPECT_NEAR(bonus->getPosition().x, width / 2, 1.0f);
    h.tapNode(bonus);
    h.frames(2);
    engine::Node* next = bonusIn(h, christmas);
    ASSERT_NE(next, nullptr);
    EXPECT_NE(next, bonus);
    EXPECT_NEAR(next->getPosition().x, width / 2, 1.0f);
}

TEST_P(NarrowFrame, BarnAndYardDropTheirBonusAtTheCentre) {
    const Frame frame = std::get<0>(GetParam());
    const Season season = std::get<1>(GetParam());
    const bool christmas = season.month == 12;
    GameHarness h;
    h.setFrameSize(frame.width, frame.height);
    h.setNow(2026, season.month, season.day);
    h.launch();

    goToBarn();
    ASSERT_TRUE(h.runUntil([&] { return h.sceneClass() == "barn_main"; }, 5));
    expectBonusCentredAndTappable(h, christmas, "barn_main");

    goToSheepYard();
    ASSERT_TRUE(h.runUntil([&] { return h.sceneClass() == "sheep_new_main"; }, 5));
    expectBonusCentredAndTappable(h, christmas, "sheep_new_main");
}

INSTANTIATE_TEST_SUITE_P(Frames, NarrowFrame,
                         ::testing::Combine(::testing::ValuesIn(kFrames),
                                            ::testing::ValuesIn(kSeasons)),
                         caseName);

// Every other scene at the narrowest frames, for a minute each: nothing in them may draw from an
// empty range either.
class EveryScene : public ::testing::TestWithParam<Frame> {};

TEST_P(EveryScene, PlaysAMinuteAtTheFrame) {
    const Frame frame = GetParam();
    struct Visit {
        void (*go)();
        const char* scene;
    };
    const Visit visits[] = {
        {goToTitle, "index_page"},   {goToFarmMap, "map_page"},
        {goToXmasMap, "map_xmas"},   {goToSheepJump, "sheep_main"},
        {goToCarrot, "carrot_main"}, {goToCarrotXmas, "carrot_main_xmas"},
    };
    for (const Season& season : kSeasons) {
        GameHarness h;
        h.setFrameSize(frame.width, frame.height);
        h.setNow(2026, season.month, season.day);
        h.launch();
        for (const Visit& visit : visits) {
            SCOPED_TRACE(std::string(season.name) + " " + visit.scene);
            visit.go();
            ASSERT_TRUE(h.runUntil([&] { return h.sceneClass() == visit.scene; }, 5));
            h.advance(60);
        }
    }
}

std::string frameName(const ::testing::TestParamInfo<Frame>& param) {
    return param.param.name;
}

INSTANTIATE_TEST_SUITE_P(Frames, EveryScene, ::testing::Values(kFrames[0], kFrames[1]), frameName);

}  // namespace
