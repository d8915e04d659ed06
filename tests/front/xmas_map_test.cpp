// The Christmas map as a player and the host meet it: its winter layout and music, the first
// visit's uncounted ad panel and the rotation after it, the fixed days of December 2016, the exit
// question, the game buttons (the sheep button stopping the music), the snow in front of the
// buttons that lets taps through, the farmer's tap box and the badge button.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "core/Management.h"
#include "core/SceneChanges.h"
#include "core/popup_message.h"
#include "engine/audio.h"
#include "engine/clip_node.h"
#include "engine/menu.h"
#include "engine/platform.h"
#include "engine/settings_store.h"
#include "engine/sprite.h"
#include "front/map_xmas.h"
#include "front/popup_badge.h"
#include "front/snow.h"
#include "front/xmas_support.h"
#include "front/xmas_tree.h"
#include "parents/lexiboo_banner.h"
#include "parents/shop_icn.h"
#include "support/harness.h"

namespace {

using tuppel_test::enterXmasMap;
using tuppel_test::GameHarness;
using tuppel_test::launchInDecember;
using tuppel_test::stopCareTimers;

// Each test builds its own harness, launches on a December day, enters the map once its fade is
// over, and then checks the map's own nodes and the sounds, host calls and log lines the harness
// recorded. Tests that check the effect of one action clear those records just before it, so the
// lists hold what that action caused. Table tests start a new game for each row, because visit
// counts and flags live in the shared Management object and outlast a scene. Language and stored
// badges have to be set before the launch, the date is set as part of it, and most taps wait until
// the greeting is past.
constexpr const char* kPop = "snd/sfx/pop_small.wav";
constexpr const char* kXmasMusic = "snd/bgm/xmas.mp3";

Management* management() {
    return Management::sharedManagement();
}

// Counts whole-string matches, so a host call with other arguments is not included. The cast gives
// an int that compares with plain literals without mixing signedness.
int countOf(const std::vector<std::string>& list, const std::string& what) {
    return static_cast<int>(std::count(list.begin(), list.end(), what));
}

std::vector<std::string> voicesSince(const GameHarness& h, std::size_t from = 0) {
    std::vector<std::string> voices;
    // Searching backwards from index 0 can match only at the very start, so this is a prefix test:
    // "snd/voice/badge_0.mp3" is kept and "snd/sfx/pop_small.wav" is dropped.
    for (const std::string& path : h.effectsPlayed(from))
        if (path.rfind("snd/voice/", 0) == 0) voices.push_back(path);
    return voices;
}

bool isHello(const std::string& voice) {
    return voice.rfind("snd/voice/hello_", 0) == 0;
}

// One "panel" per ad-panel call, then the corner shown ("banner", "icon"), joined by spaces.
std::string visitSummary(const GameHarness& h) {
    // The words come in this fixed order whatever happened first, and an empty string means no ad
    // at all. Panel calls are read from the records, so these must be cleared before the visit;
    // the banner and icon are looked up among the nodes present now.
    std::string out;
    for (int i = 0; i < countOf(h.hostCallTexts(), "addPanelToView()"); ++i)
        out += out.empty() ? "panel" : " panel";
    if (h.find<lexiboo_banner>()) out += out.empty() ? "banner" : " banner";
    if (h.find<shop_icn>()) out += out.empty() ? "icon" : " icon";
    return out;
}

TEST(XmasMap, WinterLayoutWithTheTreeSheepAndFarmer) {
    GameHarness h;
    launchInDecember(h);
    map_xmas* map = enterXmasMap(h);
    ASSERT_NE(map, nullptr);
    // The design size, from which the expected points are worked out: the tree, for example,
    // stands at (512 - 360, 384 + 30) = (152, 414).
    const float w = 1024, hh = 768;

    ASSERT_NE(map->tree, nullptr);
    EXPECT_EQ(map->tree->getPicturePath(), "img/xmas/barn_map_tree.png");
    EXPECT_EQ(map->tree->getPosition(), engine::Vec2(w / 2 - 360, hh / 2 + 30));
    EXPECT_EQ(map->tree->getLocalZOrder(), 2);
    EXPECT_EQ(map->tree->getParent(), map);
    EXPECT_FALSE(h.findByPicture("img/xmas/barn_map_bg01.png").empty());
    ASSERT_FALSE(h.findByPicture("img/xmas/barn_map_bg00.png").empty());
    // Order 11 puts this layer in front of the tree (2) and the mole clip (3) but behind the
    // farmer (20).
    EXPECT_EQ(h.findByPicture("img/xmas/barn_map_bg00.png")[0]->getLocalZOrder(), 11);

    ASSERT_NE(map->moleNode, nullptr);
    EXPECT_EQ(map->moleNode->getFile(), "lwf/xmas/dudu/dudu.lwf");
    EXPECT_EQ(map->moleNode->getLocalZOrder(), 3);
    ASSERT_NE(map->nappingSheep2, nullptr);
    EXPECT_EQ(map->nappingSheep1->getPosition(), engine::Vec2(w / 2 + 250, hh / 2 - 50));
    EXPECT_FLOAT_EQ(map->nappingSheep1->getScale(), 0.7f);
    // The negative x scale mirrors this sheep, so the two axes differ and are read separately.
    EXPECT_FLOAT_EQ(map->nappingSheep2->getScaleX(), -0.8f);
    EXPECT_FLOAT_EQ(map->nappingSheep2->getScaleY(), 0.8f);
    EXPECT_EQ(map->nappingSheep3->getFile(), "lwf/xmas/map_sheep_sleep02/map_sheep_sleep02.lwf");
    EXPECT_FLOAT_EQ(map->nappingSheep3->getScale(), 0.9f);

    // The one lamb breathes for as long as the map runs.
    engine::ClipNode* lamb = nullptr;
    // Clips are told apart by file alone; were there several with this file, the last one found
    // would be kept.
    for (engine::ClipNode* clip : h.findAll<engine::ClipNode>())
        if (clip->getFile() == "lwf/lamb_total/lamb_total.lwf") lamb = clip;
    ASSERT_NE(lamb, nullptr);
    EXPECT_EQ(lamb->getPosition(), engine::Vec2(w / 2 + 330, hh / 2 + 50));
    EXPECT_TRUE(lamb->isFlipX());
    EXPECT_FLOAT_EQ(lamb->getScale(), 0.7f);
    // Four seconds on, the label must still be the breathing one, so a movement that plays once
    // and stops would fail here.
    h.advance(4.0);
    EXPECT_EQ(lamb->currentLabel("lamb_total"), "good_breath");

    ASSERT_NE(map->farmer, nullptr);
    EXPECT_EQ(map->farmer->getFile(), "lwf/farmer_pop/farmer_pop.lwf");
    EXPECT_EQ(map->farmer->getPosition(), engine::Vec2(w / 2 - 500, 200));
    EXPECT_EQ(map->farmer->getLocalZOrder(), 20);
    EXPECT_EQ(map->farmer->currentLabel("farmer_pop"), "breath");
    ASSERT_NE(map->carrotMenu, nullptr);
    // This comes to (152, 434), and the sheep menu below to (912, 314): the points the game button
    // test taps. Moving a menu means changing both tests.
    EXPECT_EQ(map->carrotMenu->getPosition(), engine::Vec2(w / 2 - 360, hh / 2 + 50));
    EXPECT_EQ(map->sheepMenu->getPosition(), engine::Vec2(w / 2 + 400, hh / 2 - 70));
}

TEST(XmasMap, ChristmasTrackStartsOnlyWhenNoneIsPlaying) {
    for (bool otherTrack : {false, true}) {
        SCOPED_TRACE(otherTrack);
        GameHarness h;
        launchInDecember(h);
        engine::AudioEngine* audio = engine::AudioEngine::getInstance();
        // Silences whatever the launch left playing, so the map meets either no music or exactly
        // the track chosen below.
        audio->stopBackgroundMusic();
        if (otherTrack) {
            // A volume unlike the map's own 0.6 shows that the map leaves a running track's
            // loudness alone as well as the track.
            audio->setBackgroundMusicVolume(0.3f);
            audio->playBackgroundMusic("snd/bgm/bgm_intro.mp3", true);
        }
        enterXmasMap(h);
        EXPECT_TRUE(h.musicPlaying());
        EXPECT_EQ(h.musicPath(), otherTrack ? "snd/bgm/bgm_intro.mp3" : kXmasMusic);
        EXPECT_FLOAT_EQ(h.musicVolume(), otherTrack ? 0.3f : 0.6f);
    }
}

TEST(XmasMap, FirstVisitShowsThePanelUncountedExceptOnTheFixedDays) {
    // Each entry of visits is the summary expected for one visit in a row. In the ordinary row the
    // first panel is uncounted, then counts 1 to 4 give banner, panel, icon and banner again, so
    // five visits end at 4.
    struct Row {
        const char* name;
        int year, day;
        std::vector<std::string> visits;
        int countAfter;
        bool firstVisitAfter;
    };
    // The 2016 rows take 1 and 22 December as fixed days and 23 December as the first day back to
    // normal. The 2026 row lies between those dates in another year, so a check that ignored the
    // year would fail.
    const Row rows[] = {
        {"an ordinary December",
         2026,
         10,
         {"panel", "banner", "panel", "icon", "banner"},
         4,
         false},
        {"1 December 2016", 2016, 1, {"", "", ""}, 0, true},
        {"22 December 2016", 2016, 22, {"", ""}, 0, true},
        {"23 December 2016", 2016, 23, {"panel", "banner", "panel"}, 2, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        GameHarness h;
        launchInDecember(h, row.year, row.day);
        // A fixed day never uses up the first visit, so the flag still being set afterwards also
        // identifies these rows.
        const bool fixedDays = row.firstVisitAfter;
        for (std::size_t visit = 0; visit < row.visits.size(); ++visit) {
            SCOPED_TRACE("visit " + std::to_string(visit + 1));
            // Without this, panel calls, log lines and voices from earlier visits would be counted
            // again.
            h.clearRecords();
            ASSERT_NE(enterXmasMap(h), nullptr);
            EXPECT_EQ(visitSummary(h), row.visits[visit]);
            // This line marks the uncounted first visit, so it must be absent on later visits and
            // on the fixed days.
            EXPECT_EQ(h.logged("0- --- - - - - - - - - - - - - - -"), !fixedDays && visit == 0);
            EXPECT_TRUE(h.logged("------------- " + std::to_string(row.year) + " 12 " +
                                 std::to_string(row.day)));
            EXPECT_TRUE(h.logged("not all badge"));
            // The first visit, and every visit on the fixed days, says hello a second later.
            h.advance(1.0);
            const std::vector<std::string> voices = voicesSince(h);
            // Exactly one voice per visit is required, which also guards the index below. On later
            // counted visits it must be something other than a hello.
            ASSERT_EQ(voices.size(), 1u);
            EXPECT_EQ(isHello(voices[0]), fixedDays || visit == 0) << voices[0];
        }
        EXPECT_EQ(management()->mapVisitCount, row.countAfter);
        EXPECT_EQ(management()->isFirstMapVisit, row.firstVisitAfter);

        // Leaving hides whatever ad the host shows.
        h.clearRecords();
        goToTitle();
        h.frames(2);
        EXPECT_EQ(countOf(h.hostCallTexts(), "hidePanelToView()"), 1);
    }
}

TEST(XmasMap, BackKeyAsksInKoreanOrEnglishAndOnlyOkEndsTheGame) {
    using L = engine::platform::LanguageCode;
    const std::pair<int, const char*> rows[] = {
        {L::kEnglish, "Are you sure want to exit?"},
        {L::kKorean, "정말 종료 하시겠습니까?"},
        // "language" 2 has no question of its own here.
        {L::kChineseSimplified, "Are you sure want to exit?"},
    };
    for (const auto& [language, text] : rows) {
        SCOPED_TRACE(language);
        GameHarness h;
        // Set ahead of the launch, so the game starts up in this language.
        h.setLanguage(language);
        launchInDecember(h);
        map_xmas* map = enterXmasMap(h);
        ASSERT_NE(map, nullptr);
        h.advance(1.0);
        h.pressBack();
        popup_message* question = h.find<popup_message>();
        ASSERT_NE(question, nullptr);
        EXPECT_EQ(question->index, 2);
        // A message that was never set reads as empty here and fails the comparison instead of
        // being dereferenced.
        EXPECT_EQ(question->message.value_or(""), text);
        // The popup reports its answer through this interface, so it has to point at the map that
        // opened it.
        EXPECT_EQ(question->delegate, static_cast<popup_message_Delegate*>(map));

        h.advance(0.5);
        // Cleared after the popup has opened, so the single pop below belongs to the No button.
        h.clearRecords();
        h.tapNode(question->noItem);
        EXPECT_EQ(h.find<popup_message>(), nullptr);
        EXPECT_EQ(h.effectsPlayed(), std::vector<std::string>{kPop});
        EXPECT_FALSE(h.ended());

        h.pressBack();
        // Looked up again because the first popup left the scene with the No tap and its pointer
        // must not be reused. This also shows that the back key still asks after a refusal.
        question = h.find<popup_message>();
        ASSERT_NE(question, nullptr);
        h.advance(0.5);
        h.tapNode(question->okItem);
        EXPECT_TRUE(h.ended());
    }
}

TEST(XmasMap, GameButtonsOpenTheirGamesAndOnlyTheSheepStopsTheMusic) {
    struct Row {
        const char* name;
        float x, y;
        bool popupShown;
        std::vector<std::string> effects;
        const char* target;  // "" when the map stays
        bool musicAfterTap;
    };
    // With the parents' flag set, the first pop still sounds, but the second pop, the scene change
    // and the music stop do not happen.
    const Row rows[] = {
        {"barn", 512, 504, false, {kPop}, "barn_main", true},
        {"carrot", 152, 434, false, {kPop, kPop}, "carrot_main_xmas", true},
        {"carrot, parents' flag set", 152, 434, true, {kPop}, "", true},
        {"sheep", 912, 314, false, {kPop, kPop}, "sheep_new_main", false},
        {"sheep, parents' flag set", 912, 314, true, {kPop}, "", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        GameHarness h;
        launchInDecember(h);
        enterXmasMap(h);
        h.advance(1.0);  // past the greeting
        // If the music were already silent, the sheep row would pass without the button having
        // stopped anything.
        ASSERT_TRUE(h.musicPlaying());
        // Set after entry and greeting, so the flag can affect nothing but the tap.
        management()->isPopupShown = row.popupShown;
        h.clearRecords();
        h.tap(row.x, row.y);
        EXPECT_EQ(h.effectsPlayed(), row.effects);
        EXPECT_EQ(h.musicPlaying(), row.musicAfterTap);
        if (!row.musicAfterTap) {
            // Stopped after the second pop, before the scene changes.
            int lastPop = -1, stop = -1;
            // Keeps the last index of each kind in the audio record. With pops at 0 and 1 and the
            // stop at 2, the check is 2 > 1; with no stop recorded, -1 fails it.
            for (std::size_t i = 0; i < h.audio().size(); ++i) {
                if (h.audio()[i].op == "playEffect") lastPop = static_cast<int>(i);
                if (h.audio()[i].op == "stopMusic") stop = static_cast<int>(i);
            }
            EXPECT_GT(stop, lastPop);
        }
        h.advance(1.5);
        // An empty target starts with the terminating zero, which counts as false, so the expected
        // scene is then the map itself.
        EXPECT_EQ(h.sceneClass(), *row.target ? row.target : "map_xmas");
    }
}

TEST(XmasMap, SnowFallsInFrontOfTheButtonsAndTheirTapsGoThrough) {
    GameHarness h;
    launchInDecember(h);
    map_xmas* map = enterXmasMap(h);
    ASSERT_NE(map, nullptr);
    // One flake a second; none has fallen out of sight yet.
    const std::size_t before = h.findAll<snow>().size();
    h.advance(3.0);
    const std::vector<snow*> flakes = h.findAll<snow>();
    ASSERT_EQ(flakes.size(), before + 3);
    for (const snow* flake : flakes) {
        EXPECT_EQ(flake->getParent(), map);
        EXPECT_EQ(flake->getLocalZOrder(), 100);
        // Content size leaves out the node's scale, so it tells the two kinds apart even though
        // both are scaled down.
        const bool big = flake->getContentSize().width == 100;
        EXPECT_EQ(flake->bodyClip->getFile(), big ? "lwf/xmas/index_snow02/index_snow02.lwf"
                                                  : "lwf/xmas/index_snow01/index_snow01.lwf");
        EXPECT_FLOAT_EQ(flake->getScale(), big ? 0.8f : 0.5f);
        EXPECT_GT(flake->getNumberOfRunningActions(), 0);  // the sway
    }

    // A flake right over the barn button: the tap still opens the barn.
    snow* flake = flakes.front();
    // Ends the sway, and the next line ends the per-frame update, so the flake stays where it is
    // put and really covers the button when the tap comes.
    flake->stopAllActions();
    flake->unscheduleUpdate();
    flake->setPosition(512, 504);
    flake->setScale(1.0f);
    h.clearRecords();
    h.tap(512, 504);
    EXPECT_EQ(h.effectsPlayed(), std::vector<std::string>{kPop});
    h.advance(1.5);
    EXPECT_EQ(h.sceneClass(), "barn_main");
    // The flakes are children of the map and must be gone once the barn has replaced it.
    EXPECT_TRUE(h.findAll<snow>().empty());
}

TEST(XmasMap, FarmerLaughsAndJokesInHisBox) {
    struct Row {
        float x, y;
        bool hit;
    };
    // The box: 12 < x < 212 and y < 180.
    const Row rows[] = {
        {100, 100, true}, {13, 179, true}, {12, 100, false}, {212, 100, false}, {100, 180, false}};
    // All limits are exclusive. (13, 179) is just inside on two sides, while each miss sits
    // exactly on one limit with its other coordinate well within the box.
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.x) + ", " + std::to_string(row.y));
        GameHarness h;
        launchInDecember(h);
        stopCareTimers();
        map_xmas* map = enterXmasMap(h);
        ASSERT_NE(map, nullptr);
        h.advance(1.2);  // past the greeting
        // Scripted after the greeting and right before the tap, with the care timers already
        // stopped, so the tap draws the 3 and picks joke_3_0.
        h.scriptRand({3});
        h.clearRecords();
        h.tap(row.x, row.y);
        // A miss must leave him breathing and silent, so label and voice are checked in both
        // cases.
        EXPECT_EQ(map->farmer->currentLabel("farmer_pop"), row.hit ? "laugh" : "breath");
        EXPECT_EQ(voicesSince(h), row.hit ? std::vector<std::string>{"snd/voice/joke_3_0.mp3"}
                                          : std::vector<std::string>{});
    }
}

TEST(XmasMap, BadgeButtonAsOnTheFarmMapAndBadgeSixteenOnEntry) {
    GameHarness h;
    h.storeInt("badge_new", 1);
    // Badges 1 to 15 are owned before the launch, so entering the map is what completes the set
    // and awards number 16.
    for (int n = 1; n <= 15; ++n) h.storeInt("badge_" + std::to_string(n), 1);
    launchInDecember(h);
    map_xmas* map = enterXmasMap(h);
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(h.storedInt("badge_16"), 1);
    // The flushed copy is checked as well, so a badge that was set but not written out would fail.
    EXPECT_EQ(h.flushed()["badge_16"].asInt(), 1);
    EXPECT_GT(map->badgeItem->getNumberOfRunningActions(), 0);
    EXPECT_TRUE(map->newBadgeMark->isVisible());

    h.advance(1.0);
    h.clearRecords();
    h.tap(1024 - 190, 768 - 65);
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(h.effectsPlayed(), (std::vector<std::string>{kPop, "snd/voice/badge_0.mp3"}));
    EXPECT_NE(h.find<popup_badge>(), nullptr);
    // Opening the popup uses up the news: the button stops moving, the mark hides and the flushed
    // badge_new returns to 0.
    EXPECT_EQ(map->badgeItem->getNumberOfRunningActions(), 0);
    EXPECT_FALSE(map->newBadgeMark->isVisible());
    EXPECT_EQ(h.flushed()["badge_new"].asInt(), 0);
    EXPECT_EQ(countOf(h.hostCallTexts(), "trackEvent(5)"), 1);
}

}  // namespace
