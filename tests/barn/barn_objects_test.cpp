// The barn's animals and objects under a child's fingers: the gate before the first mission, the
// last-sound rule, scrubbing pigs and wiping cobwebs, feeding the cow with straw, bringing lost
// chicks home, putting eggs in the nest, the counted crows and owl turns, the walking duck, the
// barrels and the ladder, and the seasonal bonus objects.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "barn/barrel.h"
#include "barn/chick.h"
#include "barn/chicken.h"
#include "barn/cow.h"
#include "barn/duck.h"
#include "barn/egg.h"
#include "barn/gam.h"
#include "barn/ladder.h"
#include "barn/pig.h"
#include "barn/pumpkin.h"
#include "barn/straw.h"
#include "barn/web.h"
#include "barn_support.h"
#include "engine/clip_node.h"

namespace {

using namespace barn_test;

// Points on the 1024 x 768 barn where one object is the top-most that answers.
const engine::Vec2 kCow{kW / 2 - 230, kH / 2 + 5};
// Points are offsets from the middle of the barn with y growing upwards: on 1024 x 768 this one is
// (100, 640).
const engine::Vec2 kHen{kW / 2 - 412, kH / 2 + 256};
const engine::Vec2 kRooster{kW / 2 + 448, kH / 2 + 156};
const engine::Vec2 kOwl{kW / 2, kH / 2 + 240};
const engine::Vec2 kDuck{kW / 2 - 150, kH / 2 - 134};
const engine::Vec2 kChickByHen{kW / 2 - 250, kH / 2 + 170};
const engine::Vec2 kDuckling{kW / 2 - 240, kH / 2 - 300};
const engine::Vec2 kBarrel3{kW / 2 - 397, kH / 2 - 144};
const engine::Vec2 kLadder{kW / 2 - 100, kH / 2 + 36};
const engine::Vec2 kStraw5{kW / 2 + 330, kH / 2 - 220};
const engine::Vec2 kStraw4{kW / 2 + 390, kH / 2 - 240};
const engine::Vec2 kStraw3{kW / 2 + 360, kH / 2 - 180};
const engine::Vec2 kEgg3{kW / 2 - 100, kH / 2 - 70};
// The starting place of a chick whose isLost is 1; nearest uses it to find the chick and the
// strokes use it to pick the chick up.
const engine::Vec2 kLostChick1{kW / 2 - 200, kH / 2 - 310};
// A stroke across the big pig, clear of the piglets.
const engine::Vec2 kBigPigFrom{kW / 2 + 90, kH / 2};
// The stroke is 70 units long, so ten equal moves advance 7 units each.
const engine::Vec2 kBigPigTo{kW / 2 + 160, kH / 2};
// Across the first cobweb, above the big pig.
const engine::Vec2 kWebFrom{kW / 2 + 18, kH / 2 + 86};
const engine::Vec2 kWebTo{kW / 2 + 78, kH / 2 + 86};

// Compares each axis on its own with a strict tolerance of 0.01, enough for float rounding but far
// below the one-unit steps used to probe borders.
bool near(const engine::Vec2& a, const engine::Vec2& b) {
    return std::abs(a.x - b.x) < 0.01f && std::abs(a.y - b.y) < 0.01f;
}

// Gives the first pig whose pigType is 1, or null when the scene has none.
pig* bigPig(const GameHarness& h) {
    for (pig* p : h.findAll<pig>())
        if (p->pigType == 1) return p;
    return nullptr;
}

template <class T>
T* nearest(const GameHarness& h, const engine::Vec2& at) {
    // Distance is measured to the node's position, not to its touch area, so the point given may
    // differ from the one that is tapped. A tie keeps the earlier node, and the result is null
    // when the scene holds no T. Look a node up before dragging it, since afterwards another may
    // be nearer.
    T* found = nullptr;
    float best = 1e9f;
    for (T* t : h.findAll<T>()) {
        const engine::Vec2 p = t->getPosition();
        const float d = std::hypot(p.x - at.x, p.y - at.y);
        // The comma joins both assignments under the if, so the distance and its node change
        // together.
        if (d < best) best = d, found = t;
    }
    return found;
}

// ---- Gate and sounds

struct Tapped {
    const char* name;
    engine::Vec2 at;
    const char* sound;
};

// The order matters: the quick-tap test takes the first six rows by index and expects them to be
// those with a voice of their own. The later rows answer with the shared pop.
const Tapped kTapped[] = {
    {"cow", kCow, "snd/animal/cow.mp3"},
    {"hen", kHen, "snd/animal/chicken.mp3"},
    {"rooster", kRooster, "snd/animal/chikin.wav"},
    {"owl", kOwl, "snd/sfx/owl.mp3"},
    {"duck", kDuck, "snd/animal/duck.mp3"},
    {"chick", kChickByHen, "snd/animal/chick_1.mp3"},
    {"duckling", kDuckling, "snd/animal/duck_baby.mp3"},
    {"barrel", kBarrel3, kPop},
    {"ladder", kLadder, kPop},
    {"straw", kStraw5, kPop},
    {"egg", kEgg3, kPop},
};

// The same taps are made twice in one barn, before and after the first mission starts, so the
// silence of the first round cannot come from badly chosen points.
TEST(BarnObjects, NothingAnswersBeforeTheFirstMissionAndEachAnimalAndObjectAfter) {
    GameHarness h;
    barn_main* barn = enterBarn(h);
    h.advance(2);
    std::size_t from = h.audio().size();
    for (const Tapped& t : kTapped) h.tap(t.at.x, t.at.y);
    stroke(h, kBigPigFrom, kBigPigTo, 12);
    stroke(h, kWebFrom, kWebTo, 12);
    EXPECT_TRUE(h.effectsPlayed(from).empty());
    // Silence alone would not prove that the stroke was ignored, because a dirty pig makes no
    // sound while it is rubbed; its counter has to be still at zero.
    EXPECT_EQ(bigPig(h)->rubCount, 0);

    h.advance(5.1);
    ASSERT_TRUE(barn->missionStarted);
    for (const Tapped& t : kTapped) {
        SCOPED_TRACE(t.name);
        // Taken anew for each row. The comparison is with a list of exactly one sound, so an
        // object lying beneath that also answered would fail the row.
        from = h.audio().size();
        h.tap(t.at.x, t.at.y);
        EXPECT_EQ(h.effectsPlayed(from), std::vector<std::string>{t.sound});
    }
}

TEST(BarnObjects, AQuickSecondTapCutsTheFirstSoundExceptTheDucksQuack) {
    const Tapped cases[] = {kTapped[0], kTapped[1], kTapped[2], kTapped[3], kTapped[4], kTapped[5]};
    for (const Tapped& t : cases) {
        SCOPED_TRACE(t.name);
        // A fresh game for each animal, so no sound left from the row before can turn up among the
        // stopped ones.
        GameHarness h;
        barnInPlay(h);
        const std::size_t from = h.audio().size();
        h.tap(t.at.x, t.at.y);
        h.tap(t.at.x, t.at.y);
        std::vector<unsigned> played;
        std::vector<unsigned> stopped;
        for (std::size_t i = from; i < h.audio().size(); ++i) {
            const engine::AudioCall& call = h.audio()[i];
            // The id of each playing is kept, so that the stop can be matched to the very sound it
            // cuts and not just to its file.
            if (call.op == "playEffect" && call.path == t.sound) played.push_back(call.id);
            if (call.op == "stopEffect") stopped.push_back(call.id);
        }
        ASSERT_EQ(played.size(), 2u);
        if (std::string(t.name) == "duck") {
            // The duck asks for no stop whatever, not even the one with id 0 that the others make
            // at their first tap.
            EXPECT_TRUE(stopped.empty());
        } else {
            // Nothing to stop at the first tap; the second stops the first.
            EXPECT_EQ(stopped, (std::vector<unsigned>{0, played[0]}));
        }
    }
}

// ---- Rubbing

TEST(BarnObjects, APigIsCleanOnceTenMovesInsideItAreCountedOverItsStrokes) {
    struct Row {
        const char* name;
        // The number of moves in each separate touch. The count carries over from one touch to the
        // next, so {9, 1} cleans as {10} does.
        std::vector<int> strokes;
        bool clean;
    };
    // The totals are 9, 10, 10, 9 and 12 against a threshold of 10. The last row passes it in the
    // middle of its third stroke, after 4 + 4 + 2 moves, and must still count one pig only.
    const Row rows[] = {{"nine moves", {9}, false},
                        {"ten moves", {10}, true},
                        {"nine, then one", {9, 1}, true},
                        {"five, then four", {5, 4}, false},
                        {"three strokes of four", {4, 4, 4}, true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        GameHarness h;
        // Stored before the barn is entered and not zero, so the expected 4 shows that the stored
        // total was raised by one and not started over.
        h.storeInt("achive_7", 3);
        barn_main* barn = barnInPlay(h);
        pig* p = bigPig(h);
        ASSERT_NE(p, nullptr);
        const std::size_t from = h.audio().size();
        for (int moves : row.strokes) {
            // Every stroke ends inside the pig: the moves are what counts.
            const float span = 7.0f * static_cast<float>(moves);
            // Seven units a move: nine moves end at 63 and ten at 70, which is kBigPigTo, the far
            // end of the stretch that is clear of the piglets.
            stroke(h, kBigPigFrom, {kBigPigFrom.x + span, kBigPigFrom.y}, moves);
        }
        EXPECT_EQ(p->isClean, row.clean ? 1 : 0);
        EXPECT_EQ(barn->pigPoint, row.clean ? 1 : 0);
        EXPECT_EQ(h.flushed()["achive_7"].asInt(), row.clean ? 4 : 3);
        const std::vector<std::string> effects = h.effectsPlayed(from);
        // Below ten moves nothing may show from outside: no sound, and the body clip keeps its
        // dirty label. The checks after this branch hold for a cleaned pig only.
        if (!row.clean) {
            EXPECT_TRUE(effects.empty());
            EXPECT_EQ(p->bodyClip->currentLabel("pig_01"), "poo");
            continue;
        }
        ASSERT_EQ(effects.size(), 1u);
        // Either oink is accepted at the moment of cleaning; only later taps tie the sound to the
        // pig's size.
        EXPECT_TRUE(effects[0] == "snd/animal/pig1.mp3" || effects[0] == "snd/animal/pig2.mp3");
        EXPECT_EQ(p->bodyClip->currentLabel("pig_01"), "clean");
        EXPECT_EQ(p->shine1->getNumberOfRunningActions(), 1);
        EXPECT_EQ(p->shine3->getNumberOfRunningActions(), 1);
        // After two seconds the clean label has given way to the idle one and the shine has faded
        // out.
        h.advance(2.0);
        EXPECT_EQ(p->bodyClip->currentLabel("pig_01"), "breath");
        EXPECT_EQ(p->shine3->getOpacity(), 0);
    }
}

TEST(BarnObjects, OnlyMovesOfATouchThatBeganInsideThePigCount) {
    GameHarness h;
    barnInPlay(h);
    pig* p = bigPig(h);
    // Begun beside the pig and slid across it: the pig never took the touch.
    stroke(h, {kBigPigFrom.x - 40, kBigPigFrom.y}, kBigPigTo, 12);
    EXPECT_EQ(p->rubCount, 0);

    // Begun inside, ten moves inside, then out and lifted away from the pig: clean.
    h.touchDown(1, kBigPigFrom.x, kBigPigFrom.y);
    // Ten moves of 6 units reach 60 to the right, still inside the pig. The move after the loop is
    // the eleventh and lies 200 units higher, so rubCount must stay at 10.
    for (int i = 1; i <= 10; ++i) {
        h.frames(1);
        h.touchMove(1, kBigPigFrom.x + 6.0f * static_cast<float>(i), kBigPigFrom.y);
    }
    h.touchMove(1, kBigPigFrom.x, kBigPigFrom.y + 200);
    h.frames(1);
    h.touchUp(1, kBigPigFrom.x, kBigPigFrom.y + 200);
    EXPECT_EQ(p->rubCount, 10);
    EXPECT_EQ(p->isClean, 1);
}

TEST(BarnObjects, ACleanPigOinksByItsSizeAndADirtyOneIsSilent) {
    GameHarness h;
    barn_main* barn = barnInPlay(h);
    pig* big = bigPig(h);
    // This is near the piglet's own position; the point tapped below lies 12 units to the right
    // and 19 lower.
    pig* piglet = nearest<pig>(h, {kW / 2 + 204, kH / 2 - 45});
    const engine::Vec2 pigletAt{kW / 2 + 216, kH / 2 - 64};
    std::size_t from = h.audio().size();
    h.tap(pigletAt.x, pigletAt.y);
    EXPECT_TRUE(h.effectsPlayed(from).empty());

    stroke(h, kBigPigFrom, kBigPigTo, 10);
    // A piglet is smaller, so its stroke is only 42 units long, yet it has the same ten moves,
    // which are what counts.
    stroke(h, {pigletAt.x - 22, pigletAt.y}, {pigletAt.x + 20, pigletAt.y}, 10);
    // Each flag is 0 or 1, so a sum of 2 means that both are clean.
    ASSERT_EQ(big->isClean + piglet->isClean, 2);
    EXPECT_EQ(barn->pigPoint, 2);
    // Each pig is tapped twice, alternating with the other, to show that its sound depends neither
    // on chance nor on which pig oinked last.
    for (int i = 0; i < 2; ++i) {
        from = h.audio().size();
        h.tap(kBigPigFrom.x, kBigPigFrom.y);
        EXPECT_EQ(h.effectsPlayed(from), std::vector<std::string>{"snd/animal/pig1.mp3"});
        from = h.audio().size();
        h.tap(pigletAt.x, pigletAt.y);
        EXPECT_EQ(h.effectsPlayed(from), std::vector<std::string>{"snd/animal/pig2.mp3"});
    }
    // Rubbing a clean pig counts nothing more.
    stroke(h, kBigPigFrom, kBigPigTo, 10);
    EXPECT_EQ(barn->pigPoint, 2);
}

// Each counter is stored one below its award, 29 of 30 and 49 of 50, so a single ten-move stroke
// crosses the threshold. The pig and the cobweb share the code below because both need the same
// number of moves.
TEST(BarnObjects, TheThirtiethPigAndTheFiftiethCobwebAwardTheirBadges) {
    struct Row {
        const char* name;
        engine::Vec2 from, to;
        const char* counter;
        int stored;
        const char* badge;
        const char* log;
    };
    const Row rows[] = {
        {"pig", kBigPigFrom, kBigPigTo, "achive_7", 29, "badge_7", "get badge 07 !! ======"},
        {"cobweb", kWebFrom, kWebTo, "achive_9", 49, "badge_9", "get badge 09 !! ======"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        GameHarness h;
        h.storeInt(row.counter, row.stored);
        barnInPlay(h);
        stroke(h, row.from, row.to, 10);
        EXPECT_TRUE(h.logged(row.log));
        EXPECT_EQ(h.flushed()[row.counter].asInt(), row.stored + 1);
        EXPECT_EQ(h.flushed()[row.badge].asInt(), 1);
        EXPECT_EQ(h.flushed()["badge_new"].asInt(), 1);
    }
}

TEST(BarnObjects, ACobwebWipedWithTenMovesIsGoneAndCounts) {
    // One move short of the threshold and exactly on it, each in a new game.
    for (int moves : {9, 10}) {
        SCOPED_TRACE(moves);
        GameHarness h;
        barn_main* barn = barnInPlay(h);
        // Counted before the stroke, so the check needs no fixed number of cobwebs: a wiped one
        // must be gone from the scene, not just hidden.
        const std::size_t webs = h.findAll<web>().size();
        const std::size_t from = h.audio().size();
        stroke(h, kWebFrom, kWebTo, moves);
        const bool wiped = moves >= 10;
        EXPECT_EQ(h.findAll<web>().size(), wiped ? webs - 1 : webs);
        EXPECT_EQ(barn->webPoint, wiped ? 1 : 0);
        EXPECT_EQ(h.storedInt("achive_9"), wiped ? 1 : 0);
        EXPECT_EQ(played(h, from, kFarmerPop), wiped);
    }
}

// ---- Feeding the cow

TEST(BarnObjects, AStrawDroppedOnTheCowFeedsHerAndOneBesideStaysWhereItFell) {
    // Offsets of the drop from kCow. The rows come in pairs one unit apart on each side: a straw
    // feeds her at 69 but not at 70 sideways, at 89 but not at 90 below, and at 79 but not at 80
    // above.
    struct Row {
        float dx, dy;
        bool fed;
    };
    const Row rows[] = {{69, 0, true},  {70, 0, false},  {-69, 0, true}, {-70, 0, false},
                        {0, -89, true}, {0, -90, false}, {0, 79, true},  {0, 80, false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.dx) + ", " + std::to_string(row.dy));
        GameHarness h;
        barn_main* barn = barnInPlay(h);
        // Found before the drag, while this pile is still the nearest to its starting point.
        straw* pile = nearest<straw>(h, kStraw5);
        const engine::Vec2 drop{kCow.x + row.dx, kCow.y + row.dy};
        h.touchDown(1, kStraw5.x, kStraw5.y);
        EXPECT_TRUE(pile->bigPicture->isVisible());
        for (int i = 1; i <= 8; ++i) {
            h.frames(1);
            // Runs from 1/8 to 1 in equal steps, so the eighth move lands exactly on the drop
            // point, which matters for borders one unit apart.
            const float f = static_cast<float>(i) / 8;
            h.touchMove(1, kStraw5.x + (drop.x - kStraw5.x) * f,
                        kStraw5.y + (drop.y - kStraw5.y) * f);
        }
        EXPECT_TRUE(near(pile->getPosition(), drop));
        // Taken after the drag, so that a cow sound found later belongs to the release.
        const std::size_t from = h.audio().size();
        h.frames(1);
        h.touchUp(1, drop.x, drop.y);
        EXPECT_FALSE(pile->bigPicture->isVisible());
        EXPECT_EQ(barn->cowPoint, row.fed ? 1 : 0);
        EXPECT_EQ(pile->isVisible(), !row.fed);
        // An eaten pile is hidden and also parked far outside the barn at (-500, -500), while one
        // that missed stays where it was dropped.
        EXPECT_TRUE(near(pile->getPosition(), row.fed ? engine::Vec2{-500, -500} : drop));
        EXPECT_EQ(played(h, from, "snd/animal/cow.mp3"), row.fed);
        EXPECT_EQ(barn->cowSprite->bodyClip->currentLabel("cow_01"), row.fed ? "chew" : "breath");
    }
}

TEST(BarnObjects, TheThirdFeedingOfAVisitPraisesAndCountsForBadgeTen) {
    GameHarness h;
    // One below the award of 10. The counter must hold at 9 through two feedings and rise with the
    // third, so it counts sets of three feedings and not single straws.
    h.storeInt("achive_10", 9);
    barn_main* barn = barnInPlay(h);
    // Three different piles are needed, because a pile that has fed her is out of play.
    const engine::Vec2 piles[] = {kStraw5, kStraw4, kStraw3};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i + 1);
        const std::size_t from = h.audio().size();
        stroke(h, piles[i], kCow, 6);
        EXPECT_EQ(barn->cowPoint, i + 1);
        // The praise sound belongs to the third feeding and must be absent from the first two.
        EXPECT_EQ(played(h, from, kFarmerPop), i == 2);
        EXPECT_EQ(h.storedInt("achive_10"), i == 2 ? 10 : 9);
    }
    EXPECT_TRUE(h.logged("get badge 10 !! ======"));
    EXPECT_EQ(h.flushed()["badge_10"].asInt(), 1);
    EXPECT_EQ(h.flushed()["badge_new"].asInt(), 1);
}

// Two fingers on one pile: the first feeds the cow, the second must not feed her with it again
// nor bring the eaten pile back into play.
TEST(BarnObjects, ASecondFingerOnAFedStrawFeedsNothingMore) {
    GameHarness h;
    barn_main* barn = barnInPlay(h);
    straw* pile = nearest<straw>(h, kStraw5);
    // The second finger lands two units from the first, close enough to take the same pile.
    h.multiDown({{1, kStraw5}, {2, {kStraw5.x + 2, kStraw5.y + 2}}});
    h.frames(1);
    h.touchMove(1, kCow.x, kCow.y);
    h.frames(1);
    h.touchUp(1, kCow.x, kCow.y);
    ASSERT_EQ(barn->cowPoint, 1);
    const std::size_t from = h.audio().size();
    h.frames(1);
    // Ten units from the cow's point is well within feeding distance, so a pile that still
    // followed this finger would feed her a second time.
    h.touchMove(2, kCow.x + 10, kCow.y);
    h.frames(1);
    h.touchUp(2, kCow.x + 10, kCow.y);
    EXPECT_EQ(barn->cowPoint, 1);
    EXPECT_FALSE(played(h, from, "snd/animal/cow.mp3"));
    EXPECT_FALSE(pile->isVisible());
    EXPECT_TRUE(near(pile->getPosition(), {-500, -500}));
}

TEST(BarnObjects, TheCowMissionsHintSkipsAStrawAlreadyFed) {
    GameHarness h;
    barn_main* barn = barnInPlay(h);
    straw* third = nearest<straw>(h, kStraw3);
    // Ties the pile found by place to its index, since the checks at the end go through the barn's
    // array.
    ASSERT_EQ(third, barn->straws[2]);
    stroke(h, kStraw3, kCow, 6);
    ASSERT_EQ(barn->cowPoint, 1);
    ASSERT_FALSE(third->isVisible());
    // Calls the barn's pig counter directly in place of rubbing three pigs; about five seconds
    // later the barn is at mission 2.
    for (int i = 0; i < 3; ++i) barn->addPigPoint();
    h.advance(5.05);
    ASSERT_EQ(barn->missionNo, 2);
    // Long enough for the hint to start. The two piles that are left each run one of their shine
    // actions, while neither shine of the eaten pile may run.
    h.advance(6.1);
    EXPECT_EQ(barn->straws[0]->shine1->getNumberOfRunningActions(), 1);
    EXPECT_EQ(barn->straws[1]->shine2->getNumberOfRunningActions(), 1);
    EXPECT_EQ(third->shine1->getNumberOfRunningActions(), 0);
    EXPECT_EQ(third->shine2->getNumberOfRunningActions(), 0);
}

// ---- Chicks, ducklings and eggs

TEST(BarnObjects, ALostChickPutDownByTheHenGoesHomeOnce) {
    // The hen takes a chick home from inside either of two overlapping zones. Borders lie outside:
    // kH - 90 is in zone A but its edge at kH - 80 is not, and a chick on A's border gets home
    // only where zone B also covers the point.
    struct Row {
        const char* name;
        engine::Vec2 at;
        bool home;
    };
    const Row rows[] = {{"zone A", {kW / 2 - 430, kH - 90}, true},
                        {"zone B only", {kW / 2 - 300, kH / 2 + 110}, true},
                        {"on zone A's border, inside B", {kW / 2 - 250, kH / 2 + 200}, true},
                        {"on zone A's border, outside B", {kW / 2 - 450, kH / 2 + 300}, false},
                        {"on zone A's top edge, outside B", {kW / 2 - 430, kH - 80}, false},
                        {"far from the hen", {kW / 2, kH / 2 - 150}, false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        GameHarness h;
        // One below the award, so the same drop also shows that the badge comes with the thirtieth
        // chick and that a failed drop leaves the 29 alone.
        h.storeInt("achive_6", 29);
        barn_main* barn = barnInPlay(h);
        chick* lost = nearest<chick>(h, kLostChick1);
        ASSERT_EQ(lost->isLost, 1);
        const std::size_t from = h.audio().size();
        stroke(h, kLostChick1, row.at, 8);
        // The chick chirps wherever it is put down; the checks that follow separate that from
        // actually getting home.
        EXPECT_EQ(lost->bodyClip->currentLabel("chick_01"), "chirp");
        EXPECT_EQ(lost->isLost, row.home ? 0 : 1);
        EXPECT_EQ(barn->chickPoint, row.home ? 1 : 0);
        EXPECT_EQ(h.logged("chicks"), row.home);
        EXPECT_EQ(played(h, from, "snd/animal/chicken.mp3"), row.home);
        EXPECT_EQ(barn->henSprite->bodyClip->currentLabel("chicken_01"),
                  row.home ? "googoo" : "breath");
        EXPECT_EQ(h.logged("get badge 6 !! ======"), row.home);
        EXPECT_EQ(h.storedInt("achive_6"), row.home ? 30 : 29);
        if (!row.home) continue;
        // Carried home again, it counts nothing more.
        stroke(h, row.at, {kW / 2 - 330, kH / 2 + 200}, 4);
        EXPECT_EQ(barn->chickPoint, 1);
        EXPECT_EQ(h.storedInt("achive_6"), 30);
    }
}

TEST(BarnObjects, AHeldChickGrowsAndShowsItsHeldClipAndAChickNeverLostCountsNothing) {
    GameHarness h;
    barn_main* barn = barnInPlay(h);
    chick* bird = nearest<chick>(h, kChickByHen);
    // This chick starts out not lost. It is carried to a place beside the hen where a lost one
    // would count, so the missing point below can only come from this flag.
    ASSERT_EQ(bird->isLost, 0);
    h.touchDown(1, kChickByHen.x, kChickByHen.y);
    EXPECT_FLOAT_EQ(bird->getScale(), 1.4f);
    EXPECT_TRUE(bird->grabClip->isVisible());
    h.frames(1);
    h.touchMove(1, kW / 2 - 330, kH / 2 + 200);
    h.frames(1);
    h.touchUp(1, kW / 2 - 330, kH / 2 + 200);
    EXPECT_FLOAT_EQ(bird->getScale(), 1.0f);
    EXPECT_FALSE(bird->grabClip->isVisible());
    EXPECT_EQ(bird->bodyClip->currentLabel("chick_01"), "chirp");
    EXPECT_EQ(barn->chickPoint, 0);
    EXPECT_FALSE(h.logged("chicks"));
    // The chirp is a passing label; a second later the clip is idle again.
    h.advance(1);
    EXPECT_EQ(bird->bodyClip->currentLabel("chick_01"), "breath");
}

TEST(BarnObjects, AnEggPutDownWithTheFingerInTheNestStaysThereForGood) {
    struct Row {
        const char* name;
        engine::Vec2 lift;
        bool placed;
    };
    // The nest reaches from 150 to 215 above the middle of the barn and begins 110 to its right,
    // with the edges themselves left out. A finger at (190, 180) is inside, while one at x = 110,
    // y = 215 or y = 150 misses.
    const Row rows[] = {{"in the nest", {kW / 2 + 190, kH / 2 + 180}, true},
                        {"on the nest's left edge", {kW / 2 + 110, kH / 2 + 180}, false},
                        {"on its top edge", {kW / 2 + 190, kH / 2 + 215}, false},
                        {"on its bottom edge", {kW / 2 + 190, kH / 2 + 150}, false},
                        {"beside it", {kW / 2 + 300, kH / 2 + 180}, false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        GameHarness h;
        barn_main* barn = barnInPlay(h);
        egg* e = nearest<egg>(h, kEgg3);
        h.touchDown(1, kEgg3.x, kEgg3.y);
        EXPECT_TRUE(e->bigPicture->isVisible());
        h.frames(1);
        h.touchMove(1, row.lift.x, row.lift.y);
        // Taken after the egg was picked up and moved, so that only the sounds of the release are
        // looked at.
        const std::size_t from = h.audio().size();
        h.frames(1);
        h.touchUp(1, row.lift.x, row.lift.y);
        EXPECT_FALSE(e->bigPicture->isVisible());
        EXPECT_EQ(e->isPlaced, row.placed ? 1 : 0);
        EXPECT_EQ(barn->eggPoint, row.placed ? 1 : 0);
        EXPECT_EQ(played(h, from, kFarmerPop), row.placed);
        // Half a second is allowed to pass so that a late movement back to the start or a change
        // of scale would show.
        h.advance(0.5);
        // Placed or loose, it lies where the finger left it; a placed egg takes no more touches.
        EXPECT_TRUE(near(e->getPosition(), row.lift));
        EXPECT_FLOAT_EQ(e->getScale(), 1.0f);
        const std::size_t again = h.audio().size();
        // Tapping the egg where it lies tells the two outcomes apart: a loose one pops again, a
        // placed one is silent.
        h.tap(row.lift.x, row.lift.y);
        EXPECT_EQ(played(h, again, kPop), !row.placed);
    }
}

// Where the finger last moved and where it lifts can differ: the hen looks at where the chick
// was put, the nest at where the finger lifted.
TEST(BarnObjects, TheHenJudgesTheChicksPlaceAndTheNestTheLiftingFinger) {
    const engine::Vec2 byTheHen{kW / 2 - 430, kH - 90};
    const engine::Vec2 inTheNest{kW / 2 + 190, kH / 2 + 180};
    const engine::Vec2 away{kW / 2, kH / 2 - 150};
    struct Row {
        const char* name;
        bool isChick;
        // The last move and the lift are set far apart on purpose. In each pair one of the two
        // points is inside the target and the other outside, so only the one that is really judged
        // can explain the result.
        engine::Vec2 movedTo, liftedAt;
        bool counts;
    };
    const Row rows[] = {
        {"chick put by the hen, finger lifted away", true, byTheHen, away, true},
        {"chick put away, finger lifted by the hen", true, away, byTheHen, false},
        {"egg put in the nest, finger lifted away", false, inTheNest, away, false},
        {"egg put away, finger lifted in the nest", false, away, inTheNest, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        GameHarness h;
        barn_main* barn = barnInPlay(h);
        const engine::Vec2 from = row.isChick ? kLostChick1 : kEgg3;
        // The two branches give different pointer types, so one is cast to the common base to let
        // the conditional have a single type. The casts back below follow the same isChick flag.
        engine::Node* carried = row.isChick ? static_cast<engine::Node*>(nearest<chick>(h, from))
                                            : nearest<egg>(h, from);
        h.touchDown(1, from.x, from.y);
        h.frames(1);
        h.touchMove(1, row.movedTo.x, row.movedTo.y);
        h.frames(1);
        h.touchUp(1, row.liftedAt.x, row.liftedAt.y);
        // Lifting the finger elsewhere does not move the carried object, even when the lift
        // counts. An egg can thus be placed while it lies at the point of the last move, outside
        // the nest.
        EXPECT_TRUE(near(carried->getPosition(), row.movedTo));
        if (row.isChick) {
            EXPECT_EQ(static_cast<chick*>(carried)->isLost, row.counts ? 0 : 1);
            EXPECT_EQ(barn->chickPoint, row.counts ? 1 : 0);
        } else {
            EXPECT_EQ(static_cast<egg*>(carried)->isPlaced, row.counts ? 1 : 0);
            EXPECT_EQ(barn->eggPoint, row.counts ? 1 : 0);
        }
    }
}

// Two fingers on one egg: once the first has put it in the nest, the second cannot carry it off.
TEST(BarnObjects, ASecondFingerCannotCarryAPlacedEggOutOfTheNest) {
    GameHarness h;
    barn_main* barn = barnInPlay(h);
    egg* e = nearest<egg>(h, kEgg3);
    const engine::Vec2 nest{kW / 2 + 190, kH / 2 + 180};
    // Both fingers take the egg while it is still loose. The second stays down through the
    // placing, so refusing new touches on a placed egg would not be enough: later moves of this
    // touch must be ignored too.
    h.multiDown({{1, kEgg3}, {2, {kEgg3.x + 2, kEgg3.y + 2}}});
    h.frames(1);
    h.touchMove(1, nest.x, nest.y);
    h.frames(1);
    h.touchUp(1, nest.x, nest.y);
    ASSERT_EQ(e->isPlaced, 1);
    h.frames(1);
    // Far from the nest, so an egg that followed this finger would fail the position check.
    h.touchMove(2, kW / 2, kH / 2 - 200);
    h.frames(1);
    h.touchUp(2, kW / 2, kH / 2 - 200);
    EXPECT_TRUE(near(e->getPosition(), nest));
    EXPECT_EQ(barn->eggPoint, 1);
}

// ---- Counted animals, the duck, the props

TEST(BarnObjects, CrowsAndOwlTurnsCountWhenTheirClipEndsTowardsBadgesFiveAndEight) {
    struct Row {
        const char* name;
        engine::Vec2 at;
        const char* movie;
        const char* label;
        const char* counter;
        // The total that brings the badge; the game is started two below it.
        int awardAt;
        const char* badge;
        const char* log;
    };
    const Row rows[] = {
        {"rooster", kRooster, "chicken_02", "cockodu", "achive_5", 10, "badge_5",
         "get badge 05 !! ======"},
        {"owl", kOwl, "owl_01", "turn", "achive_8", 30, "badge_8", "get badge 08 !! ======"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        GameHarness h;
        // For the rooster the count goes from 8 to 9 without a badge and then to 10 with it; for
        // the owl it goes from 28 to 29 and then to 30.
        h.storeInt(row.counter, row.awardAt - 2);
        barnInPlay(h);
        const std::string done = std::string(row.label) + "_done";
        h.tap(row.at.x, row.at.y);
        // At 0.3 seconds the clip is still running, so a count made at the tap instead of at the
        // clip's end would already show here.
        h.advance(0.3);
        EXPECT_EQ(h.storedInt(row.counter), row.awardAt - 2);
        h.advance(2);
        EXPECT_EQ(h.flushed()[row.counter].asInt(), row.awardAt - 1);
        EXPECT_FALSE(h.logged(row.log));

        // A tap that restarts the clip before its end: one count, at the end of the second.
        h.tap(row.at.x, row.at.y);
        h.advance(0.3);
        h.tap(row.at.x, row.at.y);
        h.advance(2);
        EXPECT_EQ(h.flushed()[row.counter].asInt(), row.awardAt);
        // Three taps give two finished clips, because the second tap was cut off by the third
        // before its end. The badge line must appear once.
        EXPECT_EQ(countOf(h.logLines(), done), 2);
        EXPECT_EQ(countOf(h.logLines(), row.log), 1);
        EXPECT_EQ(h.flushed()[row.badge].asInt(), 1);
        EXPECT_EQ(h.flushed()["badge_new"].asInt(), 1);
    }
}

TEST(BarnObjects, TheHenCluckAndBackToIdle) {
    GameHarness h;
    barn_main* barn = barnInPlay(h);
    h.tap(kHen.x, kHen.y);
    // The label changes at the tap itself; the idle label returns when the clip has ended.
    EXPECT_EQ(barn->henSprite->bodyClip->currentLabel("chicken_01"), "googoo");
    h.advance(1.5);
    EXPECT_TRUE(h.logged("googoo_done"));
    EXPECT_EQ(barn->henSprite->bodyClip->currentLabel("chicken_01"), "breath");
}

TEST(BarnObjects, TheDuckWalksRightThenBackMirroredAndATapMidWalkOnlyQuacks) {
    GameHarness h;
    barnInPlay(h);
    duck* mother = h.find<duck>();
    // Saved before the first tap, because both ends of her walk are measured from it.
    const engine::Vec2 start = mother->getPosition();
    // The egg beneath her takes nothing: the duck swallows the tap.
    const std::size_t from = h.audio().size();
    h.tap(kW / 2 - 160, kH / 2 - 240);
    EXPECT_EQ(h.effectsPlayed(from), std::vector<std::string>{"snd/animal/duck.mp3"});
    EXPECT_EQ(mother->bodyClip->currentLabel("duck_01"), "walk");
    EXPECT_EQ(mother->lastWalkRight, 1);
    h.advance(0.4);
    // Taps where she is at this moment, since she has left her starting place.
    h.tap(mother->getPositionX(), kDuck.y);
    EXPECT_EQ(mother->lastWalkRight, 1);
    // Together with the 0.4 seconds before, this is just enough for one walk. Had the second tap
    // restarted it or turned her round, she would not be standing exactly 200 units to the right.
    h.advance(0.7);
    EXPECT_TRUE(near(mother->getPosition(), {start.x + 200, start.y}));
    EXPECT_FLOAT_EQ(mother->getScaleX(), 1.0f);

    // The tap has to follow her to the far end. This time she walks left, mirrored by a negative x
    // scale, and must arrive exactly at her start.
    h.tap(start.x + 200, kDuck.y);
    EXPECT_FLOAT_EQ(mother->getScaleX(), -1.0f);
    EXPECT_EQ(mother->lastWalkRight, 0);
    h.advance(1.1);
    EXPECT_TRUE(near(mother->getPosition(), start));
}

TEST(BarnObjects, ABarrelSwellsWhileDraggedAndRestsWhereItWasLastMoved) {
    GameHarness h;
    barnInPlay(h);
    barrel* b = nearest<barrel>(h, {kW / 2 - 397, kH / 2 - 153});
    // A tap without a move must leave the barrel at its normal size; the swelling asked for below
    // comes with a move.
    h.tap(kBarrel3.x, kBarrel3.y);
    EXPECT_FLOAT_EQ(b->getScale(), 1.0f);

    h.touchDown(1, kBarrel3.x, kBarrel3.y);
    h.frames(1);
    h.touchMove(1, 300, 600);
    EXPECT_FLOAT_EQ(b->getScale(), 2.5f);
    EXPECT_TRUE(near(b->getPosition(), {300, 600}));
    h.frames(1);
    // Lifted 20 units away from the last move on each axis: the release resets the scale but does
    // not place the barrel.
    h.touchUp(1, 320, 620);
    EXPECT_FLOAT_EQ(b->getScale(), 1.0f);
    EXPECT_TRUE(near(b->getPosition(), {300, 600}));

    // A cancelled drag leaves it swollen; the next release brings it back to its size.
    h.touchDown(2, 300, 600);
    // After the cancel the barrel is at (400, 650), which is why the next stroke begins there.
    h.frames(1);
    h.touchMove(2, 400, 650);
    h.touchCancel(2);
    EXPECT_FLOAT_EQ(b->getScale(), 2.5f);
    stroke(h, {400, 650}, {420, 640}, 2);
    EXPECT_FLOAT_EQ(b->getScale(), 1.0f);
    EXPECT_TRUE(near(b->getPosition(), {420, 640}));
}

TEST(BarnObjects, TheLadderSlidesSidewaysOnlyInsideItsBand) {
    GameHarness h;
    barnInPlay(h);
    ladder* l = h.find<ladder>();
    // Kept to show that the ladder's height stays the same through every move.
    const float y = l->getPositionY();
    struct Move {
        float x;
        float ladderX;
    };
    // The rows form one drag and depend on their order, because a finger outside the band leaves
    // the ladder where it was. At kW / 2 + 50 it stays at kW / 2, it still follows to -120 but not
    // to -121, and it follows again once the finger is back at -10.
    const Move moves[] = {{kW / 2, kW / 2},
                          {kW / 2 + 50, kW / 2},
                          {kW / 2 - 60, kW / 2 - 60},
                          {kW / 2 - 120, kW / 2 - 120},
                          {kW / 2 - 121, kW / 2 - 120},
                          {kW / 2 - 10, kW / 2 - 10}};
    h.touchDown(1, kLadder.x, kLadder.y);
    for (const Move& m : moves) {
        h.frames(1);
        // The finger is held 30 units higher than where it began, so following it vertically would
        // show as well.
        h.touchMove(1, m.x, kLadder.y + 30);
        EXPECT_TRUE(near(l->getPosition(), {m.ladderX, y})) << m.x;
    }
    h.frames(1);
    // Lifting far to the right must not move the ladder either; it keeps the place of the last
    // accepted move.
    h.touchUp(1, kW / 2 + 200, kLadder.y);
    EXPECT_TRUE(near(l->getPosition(), {kW / 2 - 10, y}));
}

// ---- Bonus objects

TEST(BarnObjects, ATappedBonusObjectCountsPraisesAndIsReplacedWhereItWas) {
    struct Row {
        const char* name;
        // The month decides which bonus object the barn holds: October brings the pumpkin and
        // December the other one.
        int month;
        const char* picture;
        const char* counter;
        int awardAt;
        const char* badge;
        const char* log;
        float shownScale;
    };
    const Row rows[] = {{"pumpkin", 10, "img/pumpkin.png", "achive_17", 5, "badge_17",
                         "get badge 17 !! ======", 1.3f},
                        {"gam", 12, "img/xmas/barn_wood.png", "achive_20", 10, "badge_20",
                         "get badge 20 !! ======", 1.0f}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        GameHarness h;
        h.setNow(2026, row.month, 20);
        // One below the award, so the first tap that counts also brings the badge.
        h.storeInt(row.counter, row.awardAt - 1);
        enterBarn(h);
        h.advance(5.1);
        std::vector<engine::Node*> bonus = h.findByPicture(row.picture);
        ASSERT_EQ(bonus.size(), 1u);
        // Waiting at scale 0 it cannot be hit.
        const engine::Vec2 at = bonus[0]->getPosition();
        // The total must not change here; otherwise the later count and the moment of the award
        // would both be off by one.
        h.tap(at.x, at.y);
        EXPECT_EQ(h.storedInt(row.counter), row.awardAt - 1);

        h.advance(31);
        ASSERT_FLOAT_EQ(bonus[0]->getScale(), row.shownScale);
        std::size_t from = h.audio().size();
        h.tap(at.x, at.y);
        const std::vector<std::string> effects = h.effectsPlayed(from);
        ASSERT_EQ(effects.size(), 2u);
        EXPECT_EQ(effects[0], kFarmerPop);
        // rfind with position 0 looks for the prefix at the very start only. The praise is one of
        // several files, so just its beginning and its last six characters are checked.
        EXPECT_EQ(effects[1].rfind("snd/voice/good_", 0), 0u) << effects[1];
        EXPECT_EQ(effects[1].substr(effects[1].size() - 6), "_0.mp3");
        EXPECT_EQ(h.flushed()[row.counter].asInt(), row.awardAt);
        EXPECT_TRUE(h.logged(row.log));
        EXPECT_EQ(h.flushed()[row.badge].asInt(), 1);
        EXPECT_EQ(h.flushed()["badge_new"].asInt(), 1);

        // The successor waits unseen at a new place in the barn, and pops in 30 s later.
        bonus = h.findByPicture(row.picture);
        ASSERT_EQ(bonus.size(), 1u);
        EXPECT_EQ(bonus[0]->getParent(), barn_main::sharedbarn_main());
        EXPECT_EQ(bonus[0]->getScale(), 0.0f);
        h.advance(30.7);
        // Read after the wait and used for the tap, as the successor does not stand where the
        // first one did.
        const engine::Vec2 next = bonus[0]->getPosition();
        h.tap(next.x, next.y);
        // The count goes on past the award, for the pumpkin from 5 to 6, while the badge line
        // stays at one.
        EXPECT_EQ(h.flushed()[row.counter].asInt(), row.awardAt + 1);
        EXPECT_EQ(countOf(h.logLines(), row.log), 1);
    }
}

TEST(BarnObjects, AShownPumpkinAnswersWithinItsScaledBox) {
    GameHarness h;
    h.setNow(2026, 10, 20);
    enterBarn(h);
    h.advance(36);
    std::vector<engine::Node*> bonus = h.findByPicture("img/pumpkin.png");
    ASSERT_EQ(bonus.size(), 1u);
    const engine::Vec2 at = bonus[0]->getPosition();
    // 1.3 times 1.3 times the picture's half width of 45.
    const float reach = 1.69f * 45;
    // Points towards the middle of the barn, so that the taps stay on the screen even when the
    // pumpkin is near a side.
    const float side = at.x < kW / 2 ? 1.0f : -1.0f;
    // The miss must be tried first, because a hit replaces the pumpkin and at would no longer be
    // its place.
    h.tap(at.x + side * (reach + 1), at.y);
    EXPECT_EQ(h.storedInt("achive_17"), 0);
    h.tap(at.x + side * (reach - 1), at.y);
    EXPECT_EQ(h.storedInt("achive_17"), 1);
}

}  // namespace
