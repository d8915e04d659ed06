// The farm map as a player and the host meet it: the greeting chosen on entry, the promotion
// corner over several visits and dates, the music by season, the farmer's tap, the game buttons'
// gate and the badge button, the art of each season, and the live pointer's lifetime.
#include "front/map_page.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/Management.h"
#include "core/SceneChanges.h"
#include "core/popup_message.h"
#include "engine/clip_node.h"
#include "engine/director.h"
#include "engine/menu.h"
#include "engine/platform.h"
#include "engine/scheduler.h"
#include "engine/settings_store.h"
#include "engine/sprite.h"
#include "front/map_xmas.h"
#include "front/popup_badge.h"
#include "front/xmas_support.h"
#include "parents/lexiboo_banner.h"
#include "parents/shop_icn.h"
#include "support/harness.h"

namespace {

using tuppel_test::GameHarness;

// Compared as a full path against whole effect lists, so a list that holds it twice expects two
// separate plays and an empty list expects silence.
constexpr const char* kPop = "snd/sfx/pop_small.wav";

Management* management() {
    return Management::sharedManagement();
}

// The sheep-care timers draw from rand every 3 s; stopping them keeps a scripted rand for the map.
void stopCareTimers() {
    // Run after launch() and before scriptRand(): a care timer that fires in between would take
    // the next scripted value, and each later draw of the map would be one off.
    engine::Director::getInstance()->getScheduler()->unscheduleAllForTarget(management());
}

// Goes to the farm map and steps until its fade is over (touches reach it only then).
map_page* enterFarmMap(GameHarness& h) {
    goToFarmMap();
    // One frame lets a requested scene change begin. On a repeat visit the class name is already
    // "map_page", so without this step the wait below could be satisfied by the map being left.
    h.frames(1);
    // EXPECT, since ASSERT cannot be used in a function that returns a value. After a timeout the
    // helper still returns whatever the live pointer holds, so a test that uses the result checks
    // it for null first.
    EXPECT_TRUE(h.runUntil(
        [&] {
            return h.sceneClass() == "map_page" &&
                   !engine::Director::getInstance()->isInTransition();
        },
        3));
    return map_page::sharedmap_page();
}

// Keeps the order of play and drops the pops and other effects, so a test can compare the result
// with the exact list of voices it expects.
std::vector<std::string> voicesSince(const GameHarness& h, std::size_t from) {
    std::vector<std::string> voices;
    // rfind with start position 0 can match only at the beginning, which makes this a starts-with
    // test; a path with the folder name further in is not taken.
    for (const std::string& path : h.effectsPlayed(from))
        if (path.rfind("snd/voice/", 0) == 0) voices.push_back(path);
    return voices;
}

// The cast turns the signed count of std::count into the int that the expectations compare with
// literals.
int countOf(const std::vector<std::string>& list, const std::string& what) {
    return static_cast<int>(std::count(list.begin(), list.end(), what));
}

// Each row sets the state the greeting depends on, scripts the random draws and then names the one
// voice that must follow. The rows also fix the precedence: a first visit beats a new badge, a new
// badge beats the choice by games tried, and a random draw matters in what remains.
TEST(MapGreeting, OneVoiceChosenOnEntryAndSpokenAfterOneSecond) {
    struct Row {
        const char* name;
        bool firstVisit;
        int badgeNew;
        bool barn, carrot, sheep;
        int month;
        int language;
        // Values the game's draws take in order, each reduced to the range of its draw. The hello
        // rows show it: 3 gives hello_3, 4 gives hello_4 and 7 gives hello_2, as 7 % 5 = 2. A
        // badge row needs none.
        std::vector<int> rand;
        // Where the name ends in a language digit, it is 1 in the Korean rows and 0 in the English
        // and Chinese ones. The October joke has no such digit, and its number is the draw plus
        // one: 2 gives zombi3.
        const char* voice;
    };
    using L = engine::platform::LanguageCode;
    // With a game left to try, the first draw decides by parity. In the odd row 5 selects a joke
    // and 6 then picks it, 6 % 4 = 2, hence joke_2_0.
    const Row rows[] = {
        {"first visit",
         true,
         0,
         false,
         false,
         false,
         6,
         L::kEnglish,
         {3},
         "snd/voice/hello_3_0.mp3"},
        {"first visit in Korean",
         true,
         0,
         false,
         false,
         false,
         6,
         L::kKorean,
         {7},
         "snd/voice/hello_2_1.mp3"},
        {"first visit before a new badge",
         true,
         1,
         false,
         false,
         false,
         6,
         L::kEnglish,
         {4},
         "snd/voice/hello_4_0.mp3"},
        {"new badge",
         false,
         1,
         false,
         false,
         false,
         6,
         L::kEnglish,
         {},
         "snd/voice/badge_new_0.mp3"},
        {"new badge in Korean, all games tried",
         false,
         1,
         true,
         true,
         true,
         6,
         L::kKorean,
         {},
         "snd/voice/badge_new_1.mp3"},
        // Even: a mission hint, then the mission (2 + 1) and its version (1 + 1).
        {"a game left, even rand",
         false,
         0,
         true,
         true,
         false,
         6,
         L::kEnglish,
         {4, 2, 1},
         "snd/voice/map_mission_3_2_0.mp3"},
        {"a game left, odd rand",
         false,
         0,
         true,
         false,
         true,
         6,
         L::kChineseSimplified,
         {5, 6},
         "snd/voice/joke_2_0.mp3"},
        // No parity draw: the 4 goes to the joke itself (4 % 4 = 0).
        {"all games tried",
         false,
         0,
         true,
         true,
         true,
         6,
         L::kEnglish,
         {4, 1},
         "snd/voice/joke_0_0.mp3"},
        {"all games tried in October",
         false,
         0,
         true,
         true,
         true,
         10,
         L::kEnglish,
         {2},
         "snd/voice/zombi3.mp3"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        GameHarness h;
        h.setNow(2026, row.month, 15);
        h.setLanguage(row.language);
        h.launch();
        stopCareTimers();
        Management* m = management();
        // The flags are set after launch() and before the map is requested, because the greeting
        // is chosen on entry and a later change would come too late.
        m->isFirstMapVisit = row.firstVisit;
        m->isBarnPlayed = row.barn;
        m->isCarrotPlayed = row.carrot;
        m->isSheepPlayed = row.sheep;
        engine::SettingsStore::getInstance()->setIntegerForKey("badge_new", row.badgeNew);
        // Scripted last, so that nothing in the set-up can use up a value meant for the greeting.
        h.scriptRand(row.rand);

        h.clearRecords();
        // Calls goToFarmMap() directly, not enterFarmMap(): that helper waits out the fade, and
        // the time since the request would no longer be known.
        goToFarmMap();
        // The voice is due one second in. At 0.9 s there must be silence, and the second step
        // brings the total to 1.9 s, by when exactly one voice has been heard.
        h.advance(0.9);
        EXPECT_TRUE(voicesSince(h, 0).empty());
        // The first visit asks for the ad panel at once, not with the voice.
        EXPECT_EQ(countOf(h.hostCallTexts(), "addPanelToView()"), row.firstVisit ? 1 : 0);
        h.advance(1.0);
        EXPECT_EQ(voicesSince(h, 0), std::vector<std::string>{row.voice});
        // Holds for every row: the first visit clears the flag by itself, and the other rows must
        // not set it.
        EXPECT_FALSE(m->isFirstMapVisit);
    }
}

// Per visit: one "panel" per ad-panel call, then the corner shown ("banner", "icon"), joined by
// spaces; "" for a visit with neither.
std::string visitSummary(const GameHarness& h) {
    std::string out;
    for (int i = 0; i < countOf(h.hostCallTexts(), "addPanelToView()"); ++i)
        out += out.empty() ? "panel" : " panel";
    // The separator depends on what is already there, so there is never a leading space. Expected
    // strings must keep the order panel, banner, icon, as in "panel banner".
    if (h.find<lexiboo_banner>()) out += out.empty() ? "banner" : " banner";
    if (h.find<shop_icn>()) out += out.empty() ? "icon" : " icon";
    return out;
}

// On rotating days the visit count modulo 3 picks the corner: 0 the banner, 1 the ad panel, 2 the
// shop icon. Starting at 0, five visits see counts 0, 1, 2, 3, 4 and leave 5. On the fixed days no
// corner appears and the count stands still. The December 2016 rows sit on both sides of each
// change, and the 2017 row shows that the year matters too.
TEST(MapRotation, CornerByVisitCountAndNoneOnTheFixedDays) {
    struct Row {
        const char* name;
        int year, month, day;
        // Left by the Christmas map before the first farm-map entry.
        int countBefore;
        // Adds one panel call to the first entry, independent of the rotation. That is why an
        // ordinary first visit reads "panel banner" though count 0 stands for the banner alone,
        // and why a fixed day still starts with "panel".
        bool firstVisit;
        // One summary for each entry in turn, all within the same run of the game, so the count
        // carries over from one to the next.
        std::vector<std::string> visits;
        // On a rotating day this is countBefore plus the number of visits, for example 1 + 3 = 4
        // in the last row; on a fixed day it equals countBefore.
        int countAfter;
    };
    const Row rows[] = {
        {"an ordinary day",
         2026,
         6,
         15,
         0,
         true,
         {"panel banner", "panel", "icon", "banner", "panel"},
         5},
        {"1 December 2016", 2016, 12, 1, 0, true, {"panel", "", ""}, 0},
        {"22 December 2016", 2016, 12, 22, 0, true, {"panel", ""}, 0},
        {"23 December 2016", 2016, 12, 23, 0, true, {"panel banner", "panel", "icon"}, 3},
        {"30 November 2016", 2016, 11, 30, 0, true, {"panel banner", "panel"}, 2},
        {"5 December 2017", 2017, 12, 5, 0, true, {"panel banner", "panel"}, 2},
        {"count shared with the Christmas map",
         2026,
         6,
         15,
         1,
         false,
         {"panel", "icon", "banner"},
         4},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        GameHarness h;
        h.setNow(row.year, row.month, row.day);
        h.launch();
        management()->mapVisitCount = row.countBefore;
        management()->isFirstMapVisit = row.firstVisit;
        // Month and day are not padded with zeros: 15 June 2026 gives "------------- 2026 6 15".
        const std::string dateLine = "------------- " + std::to_string(row.year) + " " +
                                     std::to_string(row.month) + " " + std::to_string(row.day);
        for (std::size_t visit = 0; visit < row.visits.size(); ++visit) {
            SCOPED_TRACE("visit " + std::to_string(visit + 1));
            // visitSummary() counts all recorded host calls, so without this a panel from an
            // earlier visit would be counted again.
            h.clearRecords();
            ASSERT_NE(enterFarmMap(h), nullptr);
            EXPECT_EQ(visitSummary(h), row.visits[visit]);
            EXPECT_TRUE(h.logged(dateLine));
            // The all-badges check runs on every entry, whatever the date.
            EXPECT_TRUE(h.logged("not all badge"));
        }
        EXPECT_EQ(management()->mapVisitCount, row.countAfter);
        // Leaving hides whatever ad the host shows.
        h.clearRecords();
        goToTitle();
        h.frames(2);
        EXPECT_EQ(countOf(h.hostCallTexts(), "hidePanelToView()"), 1);
    }
}

// ---- Layout by season

// The node of the map showing `asset` (a picture or a clip file) at `at`, or null.
engine::Node* placed(const GameHarness& h, const std::string& asset, const engine::Vec2& at) {
    // Searches the running scene by asset first and by position second, because one file can stand
    // in several places: the three lambs differ only in where they are. The parent is not looked
    // at here, so the caller checks it.
    std::vector<engine::Node*> nodes = h.findByPicture(asset);
    for (engine::ClipNode* clip : h.findAll<engine::ClipNode>())
        if (clip->getFile() == asset) nodes.push_back(clip);
    for (engine::Node* node : nodes)
        if (node->getPosition() == at) return node;
    return nullptr;
}

// One element of the map's art: a picture or a clip, where it stands and how it is drawn.
struct Element {
    const char* asset = nullptr;
    engine::Vec2 at;
    int z = 0;
    float scaleX = 1, scaleY = 1;
    engine::ClipNode* map_page::*field = nullptr;  // null: no field keeps it
    const char* movie = nullptr;                   // the loop it starts with, if any
    // Compared only when movie is set, since a label is asked for by the movie's name.
    const char* label = nullptr;
    // Unlike the label, this is checked on every clip, so an ambient clip that came out mirrored
    // would fail as well.
    bool flipX = false;
};

// Leaves scale 1, no field and no movie, so for a plain picture only the presence, parent, z-order
// and scale are checked.
Element art(const char* asset, engine::Vec2 at, int z) {
    Element e;
    e.asset = asset;
    e.at = at;
    e.z = z;
    return e;
}

// Fixes the z-order at 1 and names no movie: what such a clip is playing is not part of the
// expectation.
Element ambient(const char* asset, engine::Vec2 at, engine::ClipNode* map_page::*field = nullptr) {
    Element e = art(asset, at, 1);
    e.field = field;
    return e;
}

// For clips that must still be in their idle loop when the test looks; movie and label name the
// timeline and the state it has to be in.
Element looping(const char* asset, engine::Vec2 at, int z, float sx, float sy,
                engine::ClipNode* map_page::*field, const char* movie, const char* label,
                bool flipX = false) {
    Element e = art(asset, at, z);
    e.scaleX = sx;
    e.scaleY = sy;
    e.field = field;
    e.movie = movie;
    e.label = label;
    e.flipX = flipX;
    return e;
}

TEST(MapLayout, OrdinaryAndHalloweenArtStandWhereTheyBelong) {
    // The design size, whose centre is (512, 384). Positions are written as offsets from it, so
    // the duck at w / 2 + 210, hh / 2 - 210 stands at (722, 174).
    constexpr float w = 1024, hh = 768;
    struct Season {
        const char* name;
        int month;
        std::vector<Element> elements;
        // The art that belongs to the other season alone. Finding any of it means the two sets
        // were mixed, even if every expected element is in place.
        std::vector<const char*> absent;
    };
    const char* lamb = "lwf/lamb_total/lamb_total.lwf";
    const char* ghost = "lwf/halloween/lamb_ghost/lamb_ghost.lwf";
    // Duck, chimney and smoke are the same in both seasons, so both lists share these three
    // elements and a change here affects both.
    const Element duck = ambient("lwf/pond_duck/pond_duck.lwf", {w / 2 + 210, hh / 2 - 210},
                                 &map_page::pondDuckNode);
    const Element chimney =
        ambient("lwf/chimney/chimney.lwf", {w / 2 - 40, hh / 2 + 300}, &map_page::chimneyNode);
    const Element smoke =
        ambient("lwf/smoke/smoke.lwf", {w / 2 - 40, hh / 2 + 410}, &map_page::smokeNode);
    // The ghost sheep come from another file but keep the movie name "lamb_total" and its labels,
    // while the zombie farmer has a movie and label of his own. Code that starts a clip by name
    // has to follow the season for the farmer and not for the sheep.
    const Season seasons[] = {
        {"ordinary",
         6,
         {
             art("img/map/barn_map_bg.png", {w / 2, hh / 2}, 0),
             art("img/map/barn_map_vege.png", {w / 2 - 440, hh / 2 - 150}, 2),
             art("img/map/barn_map_bg_grass.png", {w / 2, 30}, 11),
             ambient("lwf/dudu3/dudu3.lwf", {w / 2 - 290, hh / 2 + 110}, &map_page::moleNode),
             duck,
             chimney,
             smoke,
             looping(lamb, {w / 2 + 210, hh / 2 - 20}, 1, 0.5f, 0.5f, &map_page::lamb1,
                     "lamb_total", "good_breath"),
             looping(lamb, {w / 2 + 330, hh / 2 + 10}, 1, 0.4f, 0.4f, &map_page::lamb2,
                     "lamb_total", "good_breath"),
             looping(lamb, {w / 2 + 380, hh / 2 - 60}, 1, 0.4f, 0.4f, &map_page::lamb3,
                     "lamb_total", "good_walk", true),
             looping("lwf/farmer_pop/farmer_pop.lwf", {w / 2 - 400, 200}, 20, 0.8f, 0.8f,
                     &map_page::farmer, "farmer_pop", "breath"),
         },
         {"img/halloween/barn_map-bg.png", "img/halloween/barn_pumpkin.png",
          "img/halloween/barn_fence.png", "lwf/halloween/skeleton_tree/skeleton_tree.lwf",
          "lwf/halloween/pumpkin_light/pumpkin_light.lwf", ghost}},
        {"Halloween",
         10,
         {
             art("img/halloween/barn_map-bg.png", {w / 2, hh / 2}, 0),
             art("img/halloween/barn_pumpkin.png", {w / 2 - 470, hh / 2 - 150}, 2),
             art("img/halloween/barn_fence.png", {w / 2 + 360, hh / 2 - 100}, 11),
             ambient("lwf/halloween/skeleton_tree/skeleton_tree.lwf", {w / 2 - 550, hh / 2 + 270}),
             ambient("lwf/halloween/pumpkin_light/pumpkin_light.lwf", {w / 2 - 460, hh / 2 - 30}),
             ambient("lwf/halloween/dudu_ghost/dudu_ghost.lwf", {w / 2 - 340, hh / 2 + 40},
                     &map_page::moleNode),
             duck,
             chimney,
             smoke,
             looping(ghost, {w / 2 + 240, hh / 2 - 20}, 1, 1.0f, 1.0f, &map_page::lamb1,
                     "lamb_total", "good_breath"),
             looping(ghost, {w / 2 + 370, hh / 2 + 10}, 1, 0.9f, 0.9f, &map_page::lamb2,
                     "lamb_total", "good_breath"),
             looping(ghost, {w / 2 + 480, hh / 2 - 60}, 1, -1.0f, 1.0f, &map_page::lamb3,
                     "lamb_total", "good_walk", true),
             looping("lwf/halloween/farmer_zombie/farmer_zombie.lwf", {w / 2 - 400, 300}, 20, 0.8f,
                     0.8f, &map_page::farmer, "f_zombie", "breathaaa"),
         },
         {"img/map/barn_map_bg.png", "img/map/barn_map_vege.png", "img/map/barn_map_bg_grass.png",
          "lwf/dudu3/dudu3.lwf", lamb, "lwf/farmer_pop/farmer_pop.lwf"}},
    };
    for (const Season& season : seasons) {
        SCOPED_TRACE(season.name);
        GameHarness h;
        h.setNow(2026, season.month, 15);
        h.launch();
        map_page* map = enterFarmMap(h);
        ASSERT_NE(map, nullptr);
        // Long enough for every loop to have ended and started again.
        h.advance(4.0);
        for (const Element& e : season.elements) {
            SCOPED_TRACE(e.asset);
            engine::Node* node = placed(h, e.asset, e.at);
            ASSERT_NE(node, nullptr);
            EXPECT_EQ(node->getParent(), map);
            EXPECT_EQ(node->getLocalZOrder(), e.z);
            EXPECT_FLOAT_EQ(node->getScaleX(), e.scaleX);
            EXPECT_FLOAT_EQ(node->getScaleY(), e.scaleY);
            // The field must point to this very node. The three sheep share one file, so only the
            // identity check notices two of their fields being swapped.
            if (e.field) {
                EXPECT_EQ(map->*e.field, node);
            }
            auto* clip = dynamic_cast<engine::ClipNode*>(node);
            if (clip) {
                EXPECT_EQ(clip->isFlipX(), e.flipX);
            }
            if (e.movie) {
                // Ends the test here if the node is a picture, because the next two lines
                // dereference clip.
                ASSERT_NE(clip, nullptr);
                EXPECT_EQ(clip->currentLabel(e.movie), e.label);
                EXPECT_TRUE(clip->isPlaying(e.movie));
            }
        }
        for (const char* asset : season.absent) {
            // An asset name may be a picture or a clip file, so both kinds are searched, as in
            // placed().
            EXPECT_TRUE(h.findByPicture(asset).empty()) << asset;
            for (engine::ClipNode* clip : h.findAll<engine::ClipNode>())
                EXPECT_NE(clip->getFile(), asset);
        }
    }
}

// The live pointer of a map is set for exactly as long as the map is on stage.
TEST(MapLifetime, BothMapsClearTheirLivePointerWhenTheyLeaveTheStage) {
    // Leaves each map for the barn and watches the live pointer frame by frame: set all through
    // the way out, null from the frame of the exit event on, and still null once the barn has
    // taken over.
    struct Row {
        const char* name;
        int month;
        const char* scene;
        // The lambdas below capture nothing, so they convert to plain function pointers, and one
        // loop serves both map classes.
        bool (*live)();
    };
    const Row rows[] = {
        {"farm map", 6, "map_page", [] { return map_page::sharedmap_page() != nullptr; }},
        {"Christmas map", 12, "map_xmas", [] { return map_xmas::sharedmap_xmas() != nullptr; }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        GameHarness h;
        h.setNow(2026, row.month, 15);
        h.launch();
        if (row.month == 12)
            tuppel_test::enterXmasMap(h);
        else
            enterFarmMap(h);
        ASSERT_TRUE(row.live());
        const std::string exit = std::string("exit:") + row.scene;
        goToBarn();
        // The exit event is looked for before each step, so the pointer is checked in every frame
        // that has not yet seen it. The limit of 300 frames turns a map that never leaves into a
        // failure at the ASSERT below, not an endless loop.
        for (int i = 0; i < 300 && countOf(h.sceneEvents(), exit) == 0; ++i) {
            EXPECT_TRUE(row.live()) << "frame " << i;
            h.frames(1);
        }
        ASSERT_EQ(countOf(h.sceneEvents(), exit), 1);
        EXPECT_FALSE(row.live());
        // The destructor's log line must be there in the same frame as the exit, so nothing may
        // keep the map alive past that point.
        EXPECT_TRUE(h.logged(std::string(row.scene) + "::~" + row.scene + "()"));
        ASSERT_TRUE(h.runUntil([&] { return h.sceneClass() == "barn_main"; }, 5));
        EXPECT_FALSE(row.live());
    }
}

// Enters the farm map twice in a row and counts the playMusic calls of the second entry: none for
// the ordinary track, which plays on, and one for the Halloween track. In both cases the same
// track is current afterwards.
TEST(MapMusic, HalloweenRestartsOnEveryEntryOtherTracksGoOn) {
    struct Row {
        int month;
        const char* track;
        float volume;
        int startsOnSecondEntry;
    };
    const Row rows[] = {{6, "snd/bgm/bgm_intro.mp3", 0.3f, 0},
                        {10, "snd/bgm/halloween.mp3", 0.6f, 1}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.month);
        GameHarness h;
        h.setNow(2026, row.month, 15);
        h.launch();
        enterFarmMap(h);
        EXPECT_EQ(h.musicPath(), row.track);
        EXPECT_TRUE(h.musicPlaying());
        EXPECT_FLOAT_EQ(h.musicVolume(), row.volume);
        // Drops the start made by the first entry, so that the count below belongs to the second
        // alone.
        h.clearRecords();
        enterFarmMap(h);
        int starts = 0;
        for (const engine::AudioCall& call : h.audio())
            if (call.op == "playMusic") ++starts;
        EXPECT_EQ(starts, row.startsOnSecondEntry);
        EXPECT_EQ(h.musicPath(), row.track);
    }
}

TEST(MapFarmer, TapInHisBoxLaughsAndJokesBySeason) {
    struct Row {
        const char* name;
        int month;
        float x, y;
        // An ordinary tap takes one draw, for the joke. A Halloween tap takes two: the parity of
        // the first picks the clip and the second the voice, so {4, 0} gives "arrrgg" with zombi1
        // and {3, 1} gives "erhhh" with zombi2.
        std::vector<int> rand;
        const char* label;  // "" when the tap misses
        const char* voice;
    };
    // Ordinary box: 112 < x < 312; Halloween box: 162 < x < 362; both y < 180.
    const Row rows[] = {
        {"ordinary", 6, 200, 100, {2}, "laugh", "snd/voice/joke_2_0.mp3"},
        {"ordinary, right of the box", 6, 312, 100, {2}, "", ""},
        {"ordinary, above the box", 6, 200, 180, {2}, "", ""},
        {"Halloween, even", 10, 300, 50, {4, 0}, "arrrgg", "snd/voice/zombi1.mp3"},
        {"Halloween, odd", 10, 350, 50, {3, 1}, "erhhh", "snd/voice/zombi2.mp3"},
        {"Halloween, left of the box", 10, 150, 50, {3, 1}, "", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        GameHarness h;
        h.setNow(2026, row.month, 15);
        h.launch();
        stopCareTimers();
        map_page* map = enterFarmMap(h);
        ASSERT_NE(map, nullptr);
        h.advance(0.5);  // past the greeting
        const std::string movie = row.month == 10 ? "f_zombie" : "farmer_pop";
        const std::string idle = row.month == 10 ? "breathaaa" : "breath";
        // Scripted only after entry, as the greeting makes draws of its own there and would take
        // the values meant for the tap.
        h.scriptRand(row.rand);
        h.clearRecords();
        h.tap(row.x, row.y);
        if (*row.label) {
            EXPECT_EQ(map->farmer->currentLabel(movie), row.label);
            EXPECT_EQ(h.effectsPlayed(), std::vector<std::string>{row.voice});
            ASSERT_FALSE(h.audio().empty());
            // Silencing the other effects has to come first; done after the voice had started, it
            // would cut off the joke itself.
            EXPECT_EQ(h.audio().front().op, "stopAllEffects");
            // Back to idle once the clip ends.
            h.advance(1.0);
            EXPECT_EQ(map->farmer->currentLabel(movie), idle);
        } else {
            EXPECT_EQ(map->farmer->currentLabel(movie), idle);
            EXPECT_TRUE(h.effectsPlayed().empty());
        }
    }
}

// Taps each game button with the flag clear and with it set. With the flag set the map must stay
// and the game must not be marked as played, though two of the buttons still make a sound.
TEST(MapButtons, GameButtonsAnswerOnlyWithoutTheParentsFlag) {
    struct Row {
        const char* name;
        float x, y;
        bool popupShown;
        // The barn's one pop depends on the flag. Carrot and sheep play one pop whatever the flag
        // says and a second only when the game opens, hence two against one.
        std::vector<std::string> effects;
        const char* target;  // "" when the map stays
        // Points to the Management field that records this game as played, so one line can check a
        // different field for each row.
        bool Management::*taken;
    };
    const Row rows[] = {
        {"barn", 512, 504, false, {kPop}, "barn_main", &Management::isBarnPlayed},
        {"barn, flag set", 512, 504, true, {}, "", &Management::isBarnPlayed},
        {"carrot", 182, 264, false, {kPop, kPop}, "carrot_main", &Management::isCarrotPlayed},
        {"carrot, flag set", 182, 264, true, {kPop}, "", &Management::isCarrotPlayed},
        {"sheep", 872, 284, false, {kPop, kPop}, "sheep_new_main", &Management::isSheepPlayed},
        {"sheep, flag set", 872, 284, true, {kPop}, "", &Management::isSheepPlayed},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        GameHarness h;
        h.launch();
        enterFarmMap(h);
        h.advance(1.0);  // past the greeting
        // Set after the map has been entered, so the flag meets the tap and not the entry.
        management()->isPopupShown = row.popupShown;
        h.clearRecords();
        h.tap(row.x, row.y);
        EXPECT_EQ(h.effectsPlayed(), row.effects);
        // Checked before any time passes: the tap itself marks the game as played, not the arrival
        // in the new scene.
        EXPECT_EQ(management()->*row.taken, *row.target != '\0');
        h.advance(1.5);
        EXPECT_EQ(h.sceneClass(), *row.target ? row.target : "map_page");
    }
}

// The three game buttons share one picture; the name each carries tells a player without the
// map's art which game it opens.
TEST(MapButtons, EachGameButtonCarriesTheNameOfWhatItOpens) {
    // Looks in the menus directly under the map and at their direct items, and returns the name of
    // the first item that covers the point. "?" means that no item does, and it matches none of
    // the expected names.
    auto nameAt = [](engine::Node* map, float x, float y) -> std::string {
        for (engine::Node* child : map->getChildren()) {
            if (!dynamic_cast<engine::Menu*>(child)) continue;
            for (engine::Node* n : child->getChildren())
                if (auto* item = dynamic_cast<engine::MenuItem*>(n);
                    item && item->containsWorldPoint({x, y}))
                    return item->getName();
        }
        return "?";
    };
    {
        // Each map has a block of its own, so the first harness is destroyed before the second is
        // built.
        GameHarness h;
        h.launch();
        engine::Node* map = enterFarmMap(h);
        ASSERT_NE(map, nullptr);
        EXPECT_EQ(nameAt(map, 512, 504), "barn");
        EXPECT_EQ(nameAt(map, 182, 264), "carrot field");
        EXPECT_EQ(nameAt(map, 872, 284), "sheep yard");
    }
    {
        GameHarness h;
        tuppel_test::launchInDecember(h);
        engine::Node* map = tuppel_test::enterXmasMap(h);
        ASSERT_NE(map, nullptr);
        EXPECT_EQ(nameAt(map, 512, 504), "barn");
        EXPECT_EQ(nameAt(map, 152, 434), "carrot field");
        EXPECT_EQ(nameAt(map, 912, 314), "sheep yard");
    }
}

TEST(MapButtons, BadgeButtonPulsesWhileUnseenAndItsPopupClearsIt) {
    GameHarness h;
    // Stored before launch(), so the game starts as if an earlier run had left a badge unseen.
    h.storeInt("badge_new", 1);
    h.launch();
    map_page* map = enterFarmMap(h);
    ASSERT_NE(map, nullptr);
    EXPECT_GT(map->badgeItem->getNumberOfRunningActions(), 0);
    EXPECT_TRUE(map->newBadgeMark->isVisible());
    EXPECT_EQ(map->newBadgeMark->getPicturePath(), "img/badge/barn_bad_bt00_0.png");

    h.advance(1.0);
    h.clearRecords();
    h.tap(1024 - 190, 768 - 65);
    EXPECT_EQ(h.effectsPlayed(), (std::vector<std::string>{kPop, "snd/voice/badge_0.mp3"}));
    EXPECT_NE(h.find<popup_badge>(), nullptr);
    EXPECT_EQ(map->badgeItem->getNumberOfRunningActions(), 0);
    // The pulse is a running action, and stopping it halfway could leave the button at an
    // in-between size, so the scale must be back at exactly 1.
    EXPECT_FLOAT_EQ(map->badgeItem->getScale(), 1.0f);
    EXPECT_FALSE(map->newBadgeMark->isVisible());
    // Read from what was flushed, so a value changed in memory but not yet written out would fail
    // here.
    EXPECT_EQ(h.flushed()["badge_new"].asInt(), 0);
    EXPECT_EQ(countOf(h.hostCallTexts(), "trackEvent(5)"), 1);

    // Seen: the next visit neither pulses nor shows the mark.
    h.clearRecords();
    // The pointer is taken anew because the earlier map has left the stage and must not be touched
    // any more.
    map = enterFarmMap(h);
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->badgeItem->getNumberOfRunningActions(), 0);
    EXPECT_FALSE(map->newBadgeMark->isVisible());
}

// Opens the help popup and lets a second pass with it on screen; the game loop and the music must
// both still be running.
TEST(MapButtons, HelpDoesNotPauseTheMap) {
    GameHarness h;
    h.launch();
    map_page* map = enterFarmMap(h);
    ASSERT_NE(map, nullptr);
    h.clearRecords();
    h.tap(1024 - 70, 768 - 65);
    EXPECT_EQ(h.effectsPlayed(), std::vector<std::string>{kPop});
    ASSERT_FALSE(h.findByPicture("img/map/barn_map_popup_0.png").empty());
    h.advance(1.0);
    EXPECT_TRUE(h.loopRunning());
    EXPECT_TRUE(h.musicPlaying());
}

}  // namespace

// For each language, presses back, answers no, then presses back again and answers OK. The first
// answer closes the question and leaves the game running; the second ends it.
TEST(MapExit, BackKeyAsksAndOnlyOkEndsTheGame) {
    using L = engine::platform::LanguageCode;
    const std::pair<int, const char*> rows[] = {
        {L::kEnglish, "Are you sure want to exit?"},
        {L::kKorean, "정말 종료 하시겠습니까?"},
        {L::kChineseSimplified, "要结束游戏程序吗?"},
    };
    for (const auto& [language, text] : rows) {
        SCOPED_TRACE(text);
        GameHarness h;
        h.setLanguage(language);
        h.launch();
        map_page* map = enterFarmMap(h);
        ASSERT_NE(map, nullptr);
        h.advance(1.0);
        h.pressBack();
        popup_message* question = h.find<popup_message>();
        ASSERT_NE(question, nullptr);
        EXPECT_EQ(question->index, 2);
        // The message is optional, so a missing one is compared as an empty string and fails the
        // check without being dereferenced.
        EXPECT_EQ(question->message.value_or(""), text);
        // The cast converts the map to its delegate base before the comparison, since the address
        // of a base part can differ from that of the whole object.
        EXPECT_EQ(question->delegate, static_cast<popup_message_Delegate*>(map));

        h.advance(0.5);
        h.clearRecords();
        h.tapNode(question->noItem);
        EXPECT_EQ(h.find<popup_message>(), nullptr);
        EXPECT_EQ(h.effectsPlayed(), std::vector<std::string>{kPop});
        EXPECT_FALSE(h.ended());

        h.pressBack();
        // Looked up again, as the first question is gone after the no and its pointer must not be
        // reused.
        question = h.find<popup_message>();
        ASSERT_NE(question, nullptr);
        h.advance(0.5);
        h.tapNode(question->okItem);
        EXPECT_TRUE(h.ended());
    }
}
