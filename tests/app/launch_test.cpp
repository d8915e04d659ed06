// The launch: view and frame rate, first-run keys, the language and season keys with their log
// lines, and what going to the background and back does to the loop and the sound.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "app/GameApp.h"
#include "core/Management.h"
#include "engine/audio.h"
#include "engine/director.h"
#include "engine/platform.h"
#include "engine/view.h"
#include "support/harness.h"

namespace {

using tuppel_test::GameHarness;
namespace platform = engine::platform;

// One launch: the date and the device's language go in, and the remaining fields are what the
// stored keys and the log must show afterwards.
struct LaunchCase {
    const char* name;
    int year, month, day;
    // The platform's code for the device language; the next field is the game's own number for it,
    // which is 1 for Korean, 2 for both Chinese variants and 0 for the other rows.
    int deviceLanguage;
    int language;
    bool chinaMarket;
    bool halloween;
    bool xmas;
    const char* languageLine;  // "" for none
};

// GoogleTest finds this overload through the argument's namespace and prints the row's name in a
// failure instead of the raw bytes of the struct.
void PrintTo(const LaunchCase& c, std::ostream* os) {
    *os << c.name;
}

// The date rows sit on both sides of each season's edge: 30 September has no season, 1 and 31
// October are halloween, 1 November and 31 December are xmas, and 1 January has none again. The
// two flags are not both true in any row.
const LaunchCase kLaunches[] = {
    {"KoreanMidOctober", 2026, 10, 15, platform::kKorean, 1, false, true, false, ""},
    {"EnglishJune", 2026, 6, 15, platform::kEnglish, 0, false, false, false, ""},
    {"ChineseTaiwan", 2026, 6, 15, platform::kChineseTraditional, 2, true, false, false,
     "CHINESE_TRADITIONAL"},
    {"ChineseOther", 2026, 6, 15, platform::kChineseSimplified, 2, true, false, false,
     "CHINESE_SIMPLIFIED"},
    {"OtherLanguage", 2026, 6, 15, platform::kOther, 0, false, false, false, ""},
    {"UnknownCode", 2026, 6, 15, 42, 0, false, false, false, ""},
    {"LastOfSeptember", 2026, 9, 30, platform::kEnglish, 0, false, false, false, ""},
    {"FirstOfOctober", 2026, 10, 1, platform::kEnglish, 0, false, true, false, ""},
    {"LastOfOctober", 2026, 10, 31, platform::kEnglish, 0, false, true, false, ""},
    {"FirstOfNovember", 2026, 11, 1, platform::kEnglish, 0, false, false, true, ""},
    {"LastOfDecember", 2026, 12, 31, platform::kKorean, 1, false, false, true, ""},
    {"FirstOfJanuary", 2027, 1, 1, platform::kEnglish, 0, false, false, false, ""},
};

class LaunchTable : public ::testing::TestWithParam<LaunchCase> {};

// Date and language are set before launch because the launch derives its keys from them. The row
// is then checked through the host calls, the flushed data, the log and the scene on show.
TEST_P(LaunchTable, FirstRunStoresAndFlushesTheLaunchKeys) {
    const LaunchCase& c = GetParam();
    GameHarness h;
    h.setNow(c.year, c.month, c.day);
    h.setLanguage(c.deviceLanguage);
    h.launch();

    // The first-run analytics event is the first thing the service object does.
    std::vector<std::string> calls = h.hostCallTexts(true);
    // Must stop the test here when the list is empty, since front() on an empty vector is
    // undefined.
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.front(), "trackEvent(100)");
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "trackEvent(100)"), 1);

    Json::Value disk = h.flushed();
    EXPECT_TRUE(disk["firstSetting"].asBool());
    // Has to come before the value is read: operator[] on a non-const Json::Value adds a null
    // member for a missing key, and asInt reads null as 0, so a missing "review" would look like a
    // stored 0.
    EXPECT_TRUE(disk.isMember("review"));
    EXPECT_EQ(disk["review"].asInt(), 0);
    EXPECT_EQ(disk["language"].asInt(), c.language);
    EXPECT_EQ(disk["ChinaMarket"].asBool(), c.chinaMarket);
    EXPECT_EQ(disk["halloween"].asBool(), c.halloween);
    EXPECT_EQ(disk["xmas"].asBool(), c.xmas);
    EXPECT_EQ(h.storedInt("language"), c.language);
    // "Chinalanguage" is written (as 0) for a Chinese device only.
    EXPECT_EQ(disk.isMember("Chinalanguage"), c.chinaMarket);
    // Read only for a Chinese device, after the membership check, because the lookup itself would
    // create the key.
    if (c.chinaMarket) {
        EXPECT_EQ(disk["Chinalanguage"].asInt(), 0);
    }

    char dateLine[64];
    std::snprintf(dateLine, sizeof dateLine, "------------- %d %d %d", c.year, c.month, c.day);
    int first = h.logIndex("firstsetting");
    int date = h.logIndex(dateLine);
    // Both lines must have been found before their order means anything: a negative index for the
    // first would pass the comparison with the date. The last index needs no such check, as a
    // negative one cannot be greater than date.
    ASSERT_GE(first, 0);
    ASSERT_GE(date, 0);
    EXPECT_LT(first, date);
    EXPECT_LT(date, h.logIndex("Management::inituserData getFilePathChar Not Exist"));
    // Each line must be logged exactly when it is the row's own, so a Chinese row also proves that
    // the other variant's line is absent, and the remaining rows prove that both are.
    for (const char* line : {"CHINESE_TRADITIONAL", "CHINESE_SIMPLIFIED"})
        EXPECT_EQ(h.logged(line), std::string(line) == c.languageLine) << line;

    EXPECT_EQ(h.sceneClass(), "logo");
}

// The row's name becomes part of the test's name, so names must be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Launch, LaunchTable, ::testing::ValuesIn(kLaunches),
                         [](const auto& param) { return std::string(param.param.name); });

// The first launch leaves Chinese and halloween values behind, and the second must replace them:
// language 2 becomes 1, ChinaMarket and halloween turn false and xmas turns true. Values kept from
// the first launch would therefore show.
TEST(Launch, SecondRunSendsNoFirstRunEventAndRederivesLanguageAndSeason) {
    GameHarness h;
    h.setNow(2026, 10, 15);
    h.setLanguage(platform::kChineseSimplified);
    h.launch();
    ASSERT_TRUE(h.logged("firstsetting"));

    // A new process in the same folder, on another day, with another device language.
    h.setNow(2026, 11, 2);
    h.setLanguage(platform::kKorean);
    h.relaunch();
    std::vector<std::string> calls = h.hostCallTexts(true);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "trackEvent(100)"), 0);
    EXPECT_FALSE(h.logged("firstsetting"));
    EXPECT_TRUE(h.logged("------------- 2026 11 2"));
    Json::Value disk = h.flushed();
    EXPECT_TRUE(disk["firstSetting"].asBool());
    EXPECT_EQ(disk["language"].asInt(), 1);
    EXPECT_FALSE(disk["ChinaMarket"].asBool());
    EXPECT_FALSE(disk["halloween"].asBool());
    EXPECT_TRUE(disk["xmas"].asBool());
    // Not written for a non-Chinese language: the value of the earlier launch stays.
    EXPECT_EQ(disk["Chinalanguage"].asInt(), 0);
}

// The stored 5 differs from the 0 that a Chinese launch writes, so its survival shows that the key
// was left alone. The stored language 2 must still change to 0, and firstSetting set beforehand
// makes this count as a later run.
TEST(Launch, NonChineseDeviceLeavesChinalanguageAsItWas) {
    GameHarness h;
    h.storeInt("Chinalanguage", 5);
    h.storeInt("language", 2);
    h.storeBool("firstSetting", true);
    h.setLanguage(platform::kOther);
    h.launch();
    EXPECT_EQ(h.flushed()["Chinalanguage"].asInt(), 5);
    EXPECT_EQ(h.flushed()["language"].asInt(), 0);
    EXPECT_FALSE(h.logged("firstsetting"));
}

TEST(Launch, SetsFrameRateAndFixedHeightDesignSize) {
    GameHarness h;
    h.setFrameSize(1280, 720);
    h.launch();
    auto* director = engine::Director::getInstance();
    // Stops the test before the view is used through a null pointer.
    ASSERT_NE(director->getOpenGLView(), nullptr);
    engine::View* view = director->getOpenGLView();
    EXPECT_EQ(view->getResolutionPolicy(), engine::ResolutionPolicy::FIXED_HEIGHT);
    EXPECT_FLOAT_EQ(view->getDesignResolutionSize().width, 1024);
    EXPECT_FLOAT_EQ(view->getDesignResolutionSize().height, 768);
    EXPECT_FLOAT_EQ(director->getVisibleSize().height, 768);
    // With the height fixed at 768, the visible width follows the frame's shape: 1280 * 768 / 720
    // is about 1365.33, wider than the design width of 1024. The tolerance allows for float
    // rounding.
    EXPECT_NEAR(director->getVisibleSize().width, 1280.0 * 768 / 720, 0.01);
    EXPECT_DOUBLE_EQ(director->getAnimationInterval(), 1.0 / 60);
    EXPECT_FALSE(director->isDisplayStats());
}

TEST(Launch, CreatesItsOwnViewWhenTheHostGaveNone) {
    GameHarness h;  // the process state, without the view the harness would make at launch
    ASSERT_EQ(engine::Director::getInstance()->getOpenGLView(), nullptr);
    GameApp app;
    // The application is driven by hand here, without the harness's launch: context attributes
    // first, then the launch callback that makes the view.
    app.initGLContextAttrs();
    EXPECT_TRUE(app.applicationDidFinishLaunching());
    engine::View* view = engine::Director::getInstance()->getOpenGLView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->getTitle(), "Tuppel's Barn");
    EXPECT_EQ(view->getResolutionPolicy(), engine::ResolutionPolicy::FIXED_HEIGHT);
    engine::GLContextAttrs attrs = engine::Application::getGLContextAttrs();
    EXPECT_EQ((std::vector<int>{attrs.red, attrs.green, attrs.blue, attrs.alpha, attrs.depth,
                                attrs.stencil}),
              (std::vector<int>{8, 8, 8, 8, 24, 8}));
}

TEST(Launch, BackgroundStopsLoopAndEffectsAndPausesMusic) {
    GameHarness h;
    h.launch();
    h.advance(1.0);
    auto* audio = engine::AudioEngine::getInstance();
    audio->playBackgroundMusic("snd/bgm/test.mp3", true);

    // Marks the end of the recorded audio calls, so that the loop below collects only what going
    // to the background adds. The comparison is exact, in order and in number.
    std::size_t from = h.audio().size();
    h.toBackground();
    EXPECT_FALSE(h.loopRunning());
    std::vector<std::string> ops;
    for (std::size_t i = from; i < h.audio().size(); ++i) ops.push_back(h.audio()[i].op);
    EXPECT_EQ(ops, (std::vector<std::string>{"stopAllEffects", "pauseMusic"}));
    EXPECT_FALSE(h.musicPlaying());

    // While stopped the scene does not move on: the splash is still there after ten seconds.
    h.advance(10.0);
    EXPECT_EQ(h.sceneClass(), "logo");

    // Marked again, so the calls made on the way to the background are not counted with those of
    // the return.
    from = h.audio().size();
    h.toForeground();
    EXPECT_TRUE(h.loopRunning());
    ops.clear();
    for (std::size_t i = from; i < h.audio().size(); ++i) ops.push_back(h.audio()[i].op);
    EXPECT_EQ(ops, (std::vector<std::string>{"resumeMusic"}));
    EXPECT_TRUE(h.musicPlaying());
    EXPECT_EQ(h.musicPath(), "snd/bgm/test.mp3");
}

TEST(Launch, ServiceObjectStartsWithItsInitialValues) {
    GameHarness h;
    h.launch();
    Management* m = Management::sharedManagement();
    EXPECT_EQ(m, Management::sharedManagement());
    EXPECT_TRUE(m->isFirstMapVisit);
    EXPECT_FALSE(m->isPopupShown);
    EXPECT_FALSE(m->isBarnPlayed);
    EXPECT_FALSE(m->isCarrotPlayed);
    EXPECT_FALSE(m->isSheepPlayed);
    EXPECT_FALSE(m->isMute);
    EXPECT_FALSE(m->isVibe);
    EXPECT_EQ(m->loadingPopup, nullptr);
    EXPECT_EQ(m->pendingOrnament, 0);
    EXPECT_EQ(m->mapVisitCount, 0);
    EXPECT_EQ(m->gameEnterCount, 0);
    EXPECT_TRUE(m->objDataList.empty());

    // A new process starts from the initial values again.
    m->isFirstMapVisit = false;
    m->gameEnterCount = 3;
    // The instance is fetched anew after this, because m belongs to the process before the
    // relaunch.
    h.relaunch();
    EXPECT_TRUE(Management::sharedManagement()->isFirstMapVisit);
    EXPECT_EQ(Management::sharedManagement()->gameEnterCount, 0);
}

}  // namespace
