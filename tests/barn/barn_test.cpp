// The barn scene as a player and the host meet it: what entering sets up and the ad-banner rule,
// the farmer's greeting and first mission on their time line, leaving by the Back key or the back
// button, the help popup that freezes the barn, and the missions from the first praise to the
// ending.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "barn/barn_main.h"
#include "barn/pig.h"
#include "barn/straw.h"
#include "barn_support.h"
#include "core/popup_info.h"
#include "engine/clip_node.h"
#include "engine/director.h"
#include "engine/menu.h"
#include "engine/sprite.h"

namespace {

using namespace barn_test;

// Compares each axis on its own with a strict 0.01 limit, so a position reached by a move action
// passes despite float rounding, while a node still on its way does not.
bool near(const engine::Vec2& a, const engine::Vec2& b) {
    return std::abs(a.x - b.x) < 0.01f && std::abs(a.y - b.y) < 0.01f;
}

// Pictures and clips the manifest does not describe, as the engine reports them.
std::vector<std::string> missingAssets(const GameHarness& h) {
    // Keeps the whole log line instead of a yes or no. Callers compare the result with an empty
    // vector, so a failing test prints the names of the assets that were not found.
    std::vector<std::string> missing;
    for (const std::string& line : h.logLines())
        if (line.find("not found: ") != std::string::npos) missing.push_back(line);
    return missing;
}

// Both places share x = 712 and differ in y alone: -250 is below the bottom edge, out of sight,
// and 250 is the standing place. A check against one of them therefore also tells whether the move
// has finished.
const engine::Vec2 kFarmerDown{kW / 2 + 200, -250};
const engine::Vec2 kFarmerUp{kW / 2 + 200, 250};

// ---- Entry and time line

TEST(BarnScene, EntryPlaysTheBarnAndTheFarmerGreetsAtThreeAndGivesThePigsAtSeven) {
    struct Row {
        const char* name;
        int device;
        int voice;
        int picture;
    };
    using L = engine::platform::LanguageCode;
    // Voice and picture suffixes are chosen separately. Korean uses 1 for both, but Chinese speaks
    // with voice 0 and shows picture 2, so one shared index would fail on the third row.
    const Row rows[] = {{"English", L::kEnglish, 0, 0},
                        {"Korean", L::kKorean, 1, 1},
                        {"Chinese", L::kChineseSimplified, 0, 2}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        GameHarness h;
        h.setLanguage(row.device);
        h.launch();
        // Has to come between the launch and the script: the timers belong to the running game,
        // and a draw by them would use up the single scripted value. That value, 2, selects
        // greeting number 3, hence barn_hello_3 below.
        stopCareTimers();
        h.scriptRand({2});
        barn_main* barn = enterBarn(h, false);
        ASSERT_NE(barn, nullptr);

        EXPECT_EQ(h.musicPath(), "snd/bgm/bgm_barn.mp3");
        EXPECT_TRUE(h.musicPlaying());
        EXPECT_FLOAT_EQ(h.musicVolume(), 0.6f);
        EXPECT_EQ(countOf(h.hostCallTexts(), "trackEvent(1)"), 1);
        EXPECT_TRUE(h.logged("------------- 2026 6 15"));
        EXPECT_EQ(barn->missionNo, 1);
        EXPECT_TRUE(near(barn->farmer->getPosition(), kFarmerDown));

        // The length of the audio record serves as a bookmark: effectsPlayed(from) then reports
        // what was added after this moment, which leaves out sounds from the launch and the entry.
        std::size_t from = h.audio().size();
        // The waits bracket each event closely. This one stops at 2.95 s with silence, the next
        // reaches 3.05 s with the greeting played, and 0.3 s more gives 3.35 s, when the farmer
        // has finished rising.
        h.advance(2.95);
        EXPECT_TRUE(h.effectsPlayed(from).empty());
        h.advance(0.1);
        EXPECT_EQ(h.effectsPlayed(from),
                  (std::vector<std::string>{
                      kFarmerPop, "snd/voice/barn_hello_3_" + std::to_string(row.voice) + ".mp3"}));
        h.advance(0.3);
        EXPECT_TRUE(near(barn->farmer->getPosition(), kFarmerUp));

        from = h.audio().size();
        // Written as target minus present time: 6.95 - 3.35 = 3.6 s brings the barn to 6.95 s,
        // just before the mission. The 0.1 s after it crosses the 7 s mark. Changing one wait
        // shifts the later ones.
        h.advance(6.95 - 3.35);
        EXPECT_FALSE(barn->missionStarted);
        EXPECT_TRUE(h.effectsPlayed(from).empty());
        h.advance(0.1);
        EXPECT_TRUE(barn->missionStarted);
        EXPECT_EQ(h.effectsPlayed(from),
                  (std::vector<std::string>{
                      kFarmerPop, "snd/voice/mission_pig_" + std::to_string(row.voice) + ".mp3"}));
        const std::string word = "img/barn/barn_word_1_" + std::to_string(row.picture) + ".png";
        EXPECT_EQ(h.findByPicture(word).size(), 1u);
        EXPECT_EQ(barn->farmer->currentLabel("farmer_pop"), "breath");

        // The word grows, stays 4 s and goes; the farmer goes down from 11.25 s to 11.5 s.
        h.advance(11.6 - 7.05);
        EXPECT_TRUE(h.findByPicture(word).empty());
        EXPECT_EQ(barn->missionWord, nullptr);
        EXPECT_TRUE(near(barn->farmer->getPosition(), kFarmerDown));
    }
}

TEST(BarnScene, SeasonsDressTheBarnAndDropTheirBonusObject) {
    struct Row {
        const char* name;
        int month;
        const char* owlClip;
        int lights;
        const char* bonusPicture;
    };
    const Row rows[] = {
        {"June", 6, "lwf/owl_total/owl_total.lwf", 0, nullptr},
        {"October", 10, "lwf/owl_total/owl_total.lwf", 0, "img/pumpkin.png"},
        {"December", 12, "lwf/owl_c_total/owl_c_total.lwf", 3, "img/xmas/barn_wood.png"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        GameHarness h;
        // The date must be set before enterBarn, which launches the game here and builds the
        // barn's seasonal dress on entry.
        h.setNow(2026, row.month, 24);
        enterBarn(h);
        int owls = 0, lights = 0;
        // Visits the nodes of the scene and skips those that are not clips. Counting, instead of
        // stopping at the first match, also catches an owl or a light that was added twice.
        h.walk([&](engine::Node* n) {
            auto* clip = dynamic_cast<engine::ClipNode*>(n);
            if (!clip) return;
            if (clip->getFile() == row.owlClip) ++owls;
            if (clip->getFile() == "lwf/barn_chistmas_light/barn_chistmas_light.lwf") {
                ++lights;
                EXPECT_EQ(clip->currentLabel("barn_light"), "spark");
            }
        });
        EXPECT_EQ(owls, 1);
        EXPECT_EQ(lights, row.lights);

        // 4.9 s and then 5.1 s bracket the creation of the bonus object at 5 s. Both pictures are
        // looked for, so the wrong season's object would fail as well.
        h.advance(4.9);
        EXPECT_TRUE(h.findByPicture("img/pumpkin.png").empty());
        EXPECT_TRUE(h.findByPicture("img/xmas/barn_wood.png").empty());
        h.advance(0.2);
        if (!row.bonusPicture) {
            // Takes the June barn to 45.1 s, beyond the 35 s at which a bonus object pops in, so a
            // late one would be noticed too.
            h.advance(40);
            EXPECT_TRUE(h.findByPicture("img/pumpkin.png").empty());
            EXPECT_TRUE(h.findByPicture("img/xmas/barn_wood.png").empty());
            continue;
        }
        const std::vector<engine::Node*> bonus = h.findByPicture(row.bonusPicture);
        ASSERT_EQ(bonus.size(), 1u);
        // Waiting unseen until it pops in 35 s after entry.
        EXPECT_EQ(bonus[0]->getScale(), 0.0f);
        EXPECT_EQ(bonus[0]->getLocalZOrder(), 100);
        // The place is drawn at random, so the test checks its bounds: x from 100 to 924 and y
        // from 100 to 568. The wider margin at the top leaves the upper 200 units free.
        const engine::Vec2 at = bonus[0]->getPosition();
        EXPECT_GE(at.x, 100);
        EXPECT_LE(at.x, kW - 100);
        EXPECT_GE(at.y, 100);
        EXPECT_LE(at.y, kH - 200);
        // The node found at 5.1 s is kept and watched: still at scale 0 at 34.9 s, at full size by
        // 35.8 s. Full size differs by season, 1.3 for the pumpkin and 1.0 for the wood.
        h.advance(34.9 - 5.1);
        EXPECT_EQ(bonus[0]->getScale(), 0.0f);
        h.advance(35.8 - 34.9);
        EXPECT_FLOAT_EQ(bonus[0]->getScale(), row.month == 10 ? 1.3f : 1.0f);
        EXPECT_EQ(missingAssets(h), std::vector<std::string>{});
    }
}

// ---- The ad banner and the date rule

TEST(BarnAdBanner, EveryThirdEntryOfTheBarnOrTheYardShowsTheBanner) {
    GameHarness h;
    h.launch();
    Management* m = Management::sharedManagement();
    // The launch was done above, so false is passed. Entering again from inside the barn replaces
    // the scene, which gives both an exit and a new entry for the counter.
    enterBarn(h, false);
    enterBarn(h, false);
    EXPECT_EQ(m->gameEnterCount, 2);
    EXPECT_EQ(countOf(h.hostCallTexts(), "addFlexiPointToView()"), 0);
    enterBarn(h, false);
    EXPECT_EQ(m->gameEnterCount, 3);
    EXPECT_EQ(countOf(h.hostCallTexts(), "addFlexiPointToView()"), 1);
    // Every exit hides the host's ad.
    EXPECT_EQ(countOf(h.hostCallTexts(), "hidePanelToView()"), 2);

    // Two yard entries meanwhile: the count is one, so the next barn entry is the sixth.
    m->gameEnterCount = 5;
    enterBarn(h, false);
    EXPECT_EQ(m->gameEnterCount, 6);
    EXPECT_EQ(countOf(h.hostCallTexts(), "addFlexiPointToView()"), 2);
}

TEST(BarnAdBanner, FirstToTwentySecondDecember2016NeitherCountsNorShowsTheBanner) {
    struct Row {
        int year, month, day;
        bool counts;
    };
    // The rows stand on both sides of each limit: 22 and 23 December, 30 November and 1 December,
    // and mid-December in the years before and after. A rule that ignored the year would fail on
    // 2015 and 2017.
    const Row rows[] = {{2016, 12, 1, false}, {2016, 12, 15, false}, {2016, 12, 22, false},
                        {2016, 12, 23, true}, {2017, 12, 15, true},  {2016, 11, 30, true},
                        {2015, 12, 15, true}};
    for (const Row& row : rows) {
        const std::string date = std::to_string(row.year) + " " + std::to_string(row.month) + " " +
                                 std::to_string(row.day);
        SCOPED_TRACE(date);
        GameHarness h;
        h.setNow(row.year, row.month, row.day);
        h.launch();
        // With the count at 2, the next entry is the third. A counting date gives 3 and one
        // banner; an excluded date leaves 2 and no banner, so one entry tests both effects.
        Management::sharedManagement()->gameEnterCount = 2;
        enterBarn(h, false);
        EXPECT_TRUE(h.logged("------------- " + date));
        // The tracking call is expected once in every row, as the date rule holds back the count
        // and the banner but not this event.
        EXPECT_EQ(countOf(h.hostCallTexts(), "trackEvent(1)"), 1);
        EXPECT_EQ(Management::sharedManagement()->gameEnterCount, row.counts ? 3 : 2);
        EXPECT_EQ(countOf(h.hostCallTexts(), "addFlexiPointToView()"), row.counts ? 1 : 0);
    }
}

// ---- Leaving

TEST(BarnLeaving, BackKeyAndBackButtonGoToTheMapOfTheSeasonAndCancelWhatWasDue) {
    struct Row {
        const char* name;
        int month;
        bool key;
        const char* map;
    };
    // The Christmas map covers November and December. October still leads to the ordinary map,
    // although the barn has its own bonus object in that month.
    const Row rows[] = {{"Back key in June", 6, true, "map_page"},
                        {"back button in June", 6, false, "map_page"},
                        {"Back key in November", 11, true, "map_xmas"},
                        {"back button in December", 12, false, "map_xmas"},
                        {"Back key in October", 10, true, "map_page"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        GameHarness h;
        h.setNow(2026, row.month, 10);
        enterBarn(h);
        // At 5 s the greeting is over and the mission is still two seconds away, so one scheduled
        // event is left pending when the scene is left.
        h.advance(5.0);
        const std::size_t from = h.audio().size();
        if (row.key)
            h.pressBack();
        else
            h.tap(70, kH - 65);
        EXPECT_EQ(h.effectsPlayed(from), std::vector<std::string>{kPop});
        // Checked before another frame is stepped: the music stops with the press itself, while
        // the change to the map may take up to 3 s more.
        EXPECT_FALSE(h.musicPlaying());
        EXPECT_TRUE(h.runUntil([&] { return h.sceneClass() == row.map; }, 3));
        EXPECT_EQ(barn_main::sharedbarn_main(), nullptr);
        EXPECT_TRUE(h.logged("barn_main::~barn_main()"));
        EXPECT_EQ(countOf(h.hostCallTexts(), "hidePanelToView()"), 1);
        // The announcement due at 7 s died with the barn.
        h.advance(5);
        EXPECT_EQ(countOf(h.effectsPlayed(from), "snd/voice/mission_pig_0.mp3"), 0);
    }
}

TEST(BarnLeaving, OtherKeysAreIgnored) {
    GameHarness h;
    enterBarn(h);
    h.advance(2);
    h.releaseKey(4);
    // Steps a few frames before looking, because a scene change would not show until the game has
    // run on.
    h.frames(3);
    EXPECT_EQ(h.sceneClass(), "barn_main");
    EXPECT_TRUE(h.musicPlaying());
}

// ---- Help

TEST(BarnHelp, HelpFreezesTheBarnHalfASecondAfterItOpensUntilItCloses) {
    GameHarness h;
    h.setLanguage(engine::platform::kChineseSimplified);
    barn_main* barn = barnInPlay(h);
    std::size_t from = h.audio().size();
    h.tap(kW - 70, kH - 65);
    auto* help = h.find<popup_info>();
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(help->imagePath, "img/barn/barn_barn_popup_2.png");
    EXPECT_EQ(help->pauseFlag, 1);
    EXPECT_EQ(h.effectsPlayed(from), std::vector<std::string>{kPop});

    // The popup leaves the loop running for half a second before it stops it: still running at 0.4
    // s, stopped at 0.55 s. Music and loop stop together.
    h.advance(0.4);
    EXPECT_TRUE(h.loopRunning());
    h.advance(0.15);
    EXPECT_FALSE(h.loopRunning());
    EXPECT_FALSE(h.musicPlaying());
    // Frozen: the farmer, due to go down at 11.25 s, stays up however long the help is open.
    h.advance(10);
    EXPECT_TRUE(near(barn->farmer->getPosition(), kFarmerUp));

    from = h.audio().size();
    // The close button has to answer while the loop stands still, since no frame will run until it
    // does. The checks that follow step no frame, so resuming and removing the popup happen within
    // the tap.
    h.tapNode(help->closeItem);
    EXPECT_EQ(h.effectsPlayed(from), std::vector<std::string>{kPop});
    EXPECT_TRUE(h.loopRunning());
    EXPECT_TRUE(h.musicPlaying());
    EXPECT_EQ(h.find<popup_info>(), nullptr);
    // Barn time stopped near 7.6 s, and 4.5 s more brings it to about 12.1 s, past the farmer's
    // descent at 11.25 to 11.5 s. The ten frozen seconds delayed his descent and did not cancel
    // it.
    h.advance(4.5);
    EXPECT_TRUE(near(barn->farmer->getPosition(), kFarmerDown));
}

TEST(BarnHelp, HelpClosedWithinHalfASecondNeverFreezes) {
    GameHarness h;
    barnInPlay(h);
    h.tap(kW - 70, kH - 65);
    auto* help = h.find<popup_info>();
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(help->imagePath, "img/barn/barn_barn_popup_0.png");
    h.advance(0.3);
    h.tapNode(help->closeItem);
    // Looks after every frame, because a single check at the end would miss a loop that stopped
    // and started again. The frame number in the message shows when it happened.
    for (int i = 0; i < 60; ++i) {
        h.frames(1);
        ASSERT_TRUE(h.loopRunning()) << "frame " << i;
    }
    EXPECT_TRUE(h.musicPlaying());
}

// ---- Missions, praise and ending

// The report an object makes for one finished action.
void report(barn_main* barn, char what) {
    // Calls the barn directly, without touches, so a test can set the exact number and order of
    // reports within one frame. Letters outside the five do nothing.
    switch (what) {
        case 'p':
            barn->addPigPoint();
            break;
        case 'c':
            barn->playCowAni();
            break;
        case 'k':
            barn->setChickpoint();
            break;
        case 'w':
            barn->addwebPoint();
            break;
        case 'e':
            barn->setEggpoint();
            break;
        default:
            break;
    }
}

// The shines standing on the barn itself (hints and sparkles), not those of its objects.
std::vector<engine::Node*> barnShines(const GameHarness& h, const barn_main* barn) {
    std::vector<engine::Node*> shines;
    // The same picture is used on the barn's objects, so the parent tells them apart. The shines
    // remove themselves when done, so the returned pointers hold good only until the game is
    // stepped again.
    for (engine::Node* n : h.findByPicture("img/barn/barn_shine.png"))
        if (n->getParent() == barn) shines.push_back(n);
    return shines;
}

std::vector<std::string> announcements(const GameHarness& h, std::size_t from) {
    std::vector<std::string> said;
    // Drops praise and farewell voices but keeps order and repeats, so a mission announced three
    // times appears three times.
    for (const std::string& voice : voicesSince(h, from))
        if (voice.rfind("snd/voice/mission_", 0) == 0) said.push_back(voice);
    return said;
}

TEST(BarnMissions, EachPraiseLeadsFiveSecondsLaterToTheFirstMissionNotDone) {
    struct Row {
        const char* name;
        // Reports, and '.' for a wait of 5.1 s.
        const char* steps;
        std::vector<std::string> announced;
        bool ended;
    };
    auto m = [](const char* name) { return "snd/voice/mission_" + std::string(name) + "_0.mp3"; };
    // A praise comes with the third pig, feeding or chick and with the fourth cobweb or egg. In
    // "ppwwww.p." the cobwebs are praised while the pigs stand at two, so pigs are announced
    // again; the next pig completes them and the cow follows. Three early eggs already mark the
    // egg mission as done, so the last praise leads straight to the ending.
    const Row rows[] = {
        {"in order", "ppp.ccc.kkk.wwww.eeee.", {m("cow"), m("chic"), m("web"), m("egg")}, true},
        {"cobwebs during the pig mission", "ppwwww.p.", {m("pig"), m("cow")}, false},
        {"three eggs early: the egg mission is never given",
         "eeeppp.ccc.kkk.wwww.",
         {m("cow"), m("chic"), m("web")},
         true},
        {"three eggs during the egg mission bring nothing",
         "ppp.ccc.kkk.wwww.eee.",
         {m("cow"), m("chic"), m("web"), m("egg")},
         false},
        {"five feedings: three praises, three announcements",
         "ccccc.",
         {m("pig"), m("pig"), m("pig")},
         false},
        {"the first two of a kind bring no praise", "pp.cc.kk.www.", {}, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        GameHarness h;
        barn_main* barn = barnInPlay(h);
        // Taken after the pig mission was announced at 7 s, so the expected lists start with what
        // the reports bring about.
        const std::size_t from = h.audio().size();
        for (const char* s = row.steps; *s; ++s) {
            // Reports without a dot between them fall at the same moment, so "ccccc" makes three
            // praises whose five-second delays run side by side, and each ends in its own
            // announcement. The extra 0.1 s makes sure the delay has passed.
            if (*s == '.')
                h.advance(5.1);
            else
                report(barn, *s);
        }
        EXPECT_EQ(announcements(h, from), row.announced);
        EXPECT_EQ(barn->gameEnded, row.ended);
        EXPECT_EQ(played(h, from, "snd/sfx/success.mp3"), row.ended);
    }
}

TEST(BarnMissions, ThePraiseIsAGoodOrACleanVoiceByTheDrawAndTheCowsIsAlwaysGood) {
    struct Row {
        const char* name;
        char what;
        int count;
        std::vector<int> rand;
        const char* voice;
    };
    // For pigs and cobwebs the last two values decide: the first picks good when even and clean
    // when odd, and the second plus one is the file number, so 1, 1 gives clean_2. The zeros
    // before them match the reports that earn no praise. Cow, chick and egg rows need just the
    // number: the cow's odd 1 still gives good_2.
    const Row rows[] = {
        {"third pig, even draw", 'p', 3, {0, 0, 0, 2}, "snd/voice/good_3_0.mp3"},
        {"third pig, odd draw", 'p', 3, {0, 0, 1, 1}, "snd/voice/clean_2_0.mp3"},
        {"fourth cobweb, odd draw", 'w', 4, {0, 0, 0, 1, 0}, "snd/voice/clean_1_0.mp3"},
        {"third feeding", 'c', 3, {1}, "snd/voice/good_2_0.mp3"},
        {"third chick", 'k', 3, {0}, "snd/voice/good_1_0.mp3"},
        {"fourth egg", 'e', 4, {2}, "snd/voice/good_3_0.mp3"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        GameHarness h;
        barn_main* barn = barnInPlay(h);
        stopCareTimers();
        h.scriptRand(row.rand);
        std::size_t from = 0;
        for (int i = 0; i < row.count; ++i) {
            // Reset before every report, so after the loop it marks the last one and the checks
            // see the praise alone.
            from = h.audio().size();
            report(barn, row.what);
        }
        const std::vector<std::string> effects = h.effectsPlayed(from);
        EXPECT_EQ(countOf(effects, kFarmerPop), 1);
        EXPECT_EQ(countOf(effects, row.voice), 1);
        EXPECT_EQ(barn->farmer->currentLabel("farmer_pop"), "laugh");
        h.advance(0.3);
        EXPECT_TRUE(near(barn->farmer->getPosition(), kFarmerUp));
    }
}

TEST(BarnMissions, TheCowMissionBlinksTheFirstThreeStrawsSixSecondsAfterItsAnnouncement) {
    GameHarness h;
    barn_main* barn = barnInPlay(h);
    // Three pigs earn one praise, and 5.05 s later the cow mission has just been announced. The
    // next waits reach about 5.95 s and 6.15 s after that announcement, on either side of the
    // blink at 6 s.
    for (int i = 0; i < 3; ++i) barn->addPigPoint();
    h.advance(5.05);
    ASSERT_EQ(barn->missionNo, 2);
    h.advance(5.9);
    for (straw* pile : barn->straws) EXPECT_EQ(pile->shine1->getNumberOfRunningActions(), 0);
    h.advance(0.2);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(barn->straws[i]->shine1->getNumberOfRunningActions(), i < 3 ? 1 : 0) << i;
}

TEST(BarnMissions, TheEndingSparklesSaysGoodbyeAndSilencesTheFarmer) {
    GameHarness h;
    barn_main* barn = barnInPlay(h);
    // Completes four missions in one instant and leaves the eggs at two, one short of counting as
    // done. All four delayed announcements therefore choose the egg mission, which explains the
    // four hints below.
    for (char what : std::string("pppccckkkwwwwee")) report(barn, what);
    h.advance(5.1);
    ASSERT_EQ(barn->missionNo, 5);
    // The nest hint, 5 s after the egg mission's announcement.
    EXPECT_TRUE(barnShines(h, barn).empty());
    h.advance(5.1);
    const std::vector<engine::Node*> hint = barnShines(h, barn);
    ASSERT_EQ(hint.size(), 8u);  // four praises led to four announcements, two shines each
    EXPECT_TRUE(near(hint[0]->getPosition(), {kW / 2 + 170, kH / 2 + 170}));
    EXPECT_TRUE(near(hint[1]->getPosition(), {kW / 2 + 230, kH / 2 + 190}));
    EXPECT_FLOAT_EQ(hint[1]->getScale(), 1.3f);
    h.advance(2.5);
    EXPECT_TRUE(barnShines(h, barn).empty());

    // The third egg is not praised; the fourth is, and 5 s later the ending starts.
    std::size_t from = h.audio().size();
    // Kept apart from the fourth egg to show that the third is silent even during its own mission,
    // although three would count as done.
    report(barn, 'e');
    EXPECT_TRUE(h.effectsPlayed(from).empty());
    report(barn, 'e');
    // Marked after the praise, so the list checked below holds the ending's sounds alone, in the
    // order they were played.
    from = h.audio().size();
    h.advance(4.95);
    EXPECT_TRUE(h.effectsPlayed(from).empty());
    // A few single frames cross the five-second mark, so that little of the two seconds of
    // sparkles has gone by when the counting starts.
    h.frames(6);
    EXPECT_TRUE(barn->gameEnded);
    EXPECT_EQ(h.effectsPlayed(from),
              (std::vector<std::string>{"snd/sfx/success.mp3", kFarmerPop, "snd/voice/end_0.mp3"}));
    EXPECT_EQ(barn->farmer->currentLabel("farmer_pop"), "laugh");

    // Fourteen sparkles over two seconds, each blinking out by itself.
    std::size_t most = 0;
    // Sparkles come and go on their own, so the number is sampled on every frame and the highest
    // kept. A peak of 14 means the first is still there when the last appears. Scale 2 tells them
    // from the hint's 1.3.
    for (int i = 0; i < 144; ++i) {
        h.frames(1);
        const std::vector<engine::Node*> sparkles = barnShines(h, barn);
        for (engine::Node* sparkle : sparkles) EXPECT_FLOAT_EQ(sparkle->getScale(), 2.0f);
        most = std::max(most, sparkles.size());
    }
    EXPECT_EQ(most, 14u);

    from = h.audio().size();
    h.advance(1.8);
    const std::vector<std::string> voices = voicesSince(h, from);
    ASSERT_EQ(voices.size(), 1u);
    // The draw is not scripted here, so either closing voice is accepted, but exactly one must
    // have been played.
    EXPECT_TRUE(voices[0] == "snd/voice/ending_1_0.mp3" || voices[0] == "snd/voice/ending_2_0.mp3")
        << voices[0];
    h.advance(2.9);
    EXPECT_TRUE(near(barn->farmer->getPosition(), kFarmerDown));
    EXPECT_TRUE(barnShines(h, barn).empty());

    // After the ending nothing brings the farmer back.
    from = h.audio().size();
    // Enough reports to earn praise for pigs, cobwebs and cows had the ending not come. The 6 s
    // after them also cover the five-second delay of an announcement.
    for (char what : std::string("pppwwwwcccee")) report(barn, what);
    h.advance(6);
    EXPECT_EQ(countOf(h.effectsPlayed(from), kFarmerPop), 0);
    EXPECT_TRUE(voicesSince(h, from).empty());
    EXPECT_TRUE(near(barn->farmer->getPosition(), kFarmerDown));
    EXPECT_EQ(missingAssets(h), std::vector<std::string>{});
}

TEST(BarnMissions, ScrubbingTheThirdPigBringsThePraiseAndThenTheCowMission) {
    GameHarness h;
    barn_main* barn = barnInPlay(h);
    const std::vector<pig*> pigs = h.findAll<pig>();
    ASSERT_EQ(pigs.size(), 3u);
    // Strokes inside each pig that stay clear of the others' boxes.
    const std::pair<engine::Vec2, engine::Vec2> strokes[] = {
        {{kW / 2 + 90, kH / 2}, {kW / 2 + 160, kH / 2}},
        {{kW / 2 + 182, kH / 2 - 64}, {kW / 2 + 226, kH / 2 - 64}},
        {{kW / 2 + 248, kH / 2 - 64}, {kW / 2 + 292, kH / 2 - 64}}};
    std::size_t from = h.audio().size();
    // Goes through real touches where the other mission tests call the barn directly, so the link
    // from a scrubbed pig to pigPoint is covered too. Ten moves split the 70-unit stroke into
    // steps of 7.
    for (int i = 0; i < 2; ++i) stroke(h, strokes[i].first, strokes[i].second, 10);
    EXPECT_EQ(barn->pigPoint, 2);
    EXPECT_EQ(countOf(h.effectsPlayed(from), kFarmerPop), 0);

    from = h.audio().size();
    stroke(h, strokes[2].first, strokes[2].second, 10);
    EXPECT_EQ(barn->pigPoint, 3);
    EXPECT_EQ(countOf(h.effectsPlayed(from), kFarmerPop), 1);
    const std::vector<std::string> voices = voicesSince(h, from);
    ASSERT_EQ(voices.size(), 1u);
    EXPECT_TRUE(voices[0].rfind("snd/voice/good_", 0) == 0 ||
                voices[0].rfind("snd/voice/clean_", 0) == 0)
        << voices[0];
    h.advance(5.1);
    // The bookmark still stands before the third stroke, so the praise voice is in the range too;
    // announcements() filters it out and leaves the cow mission.
    EXPECT_EQ(announcements(h, from), std::vector<std::string>{"snd/voice/mission_cow_0.mp3"});
    EXPECT_EQ(h.findByPicture("img/barn/barn_word_2_0.png").size(), 1u);
}

}  // namespace
