// The shearing game over the yard: fur pieces by the count of moves over the sheep, the end that
// stores the sheep shorn and gives it its shorn look in the yard, the ways out that keep the wool,
// and the scissors' snipping.
#include "sheep/sheep_cut.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/assets.h"
#include "engine/clip_node.h"
#include "engine/menu.h"
#include "engine/particle_budget.h"
#include "engine/particle_system.h"
#include "engine/platform.h"
#include "engine/sprite.h"
#include "sheep/scissors.h"
#include "sheep/sheep_new_main.h"
#include "sheep/sheep_normal.h"
#include "sheep/sheeps.h"
#include "sheep/yard_support.h"
#include "support/harness.h"

namespace {

using tuppel_test::GameHarness;
using yard_test::key;

constexpr int kFinger = 0;
// One fur piece takes this many counted moves, and eight pieces end the game, so a full shearing
// is 8 * 70 = 560 moves.
constexpr int kMovesPerPiece = 70;

// A yard with sheep n at full wool and its shearing layer open and at rest.
sheep_cut* openShearing(GameHarness& h, int n) {
    // Both keys go to the store before the launch, so the yard comes up with them in place. The 12
    // has no meaning to the helper itself; the leaving tests look for it again to prove that
    // nothing was written.
    h.storeInt(key(n, "status"), 3);
    h.storeInt(key(n, "status_time"), 12);
    sheep_new_main* yard = yard_test::launchIntoYard(h);
    yard_test::openCareLayer(h, yard, n, false);
    // Gives null when no layer is open, so a tap that missed the button shows up here.
    return sheep_cut::sharedsheep_cut();
}

// `moves` move events of a finger that never touched the scissors, on the woolly sheep.
void shear(GameHarness& h, sheep_cut* layer, int moves) {
    // The finger has to be down already, as every caller sees to, because this sends moves only.
    const engine::Vec2 at = layer->woolSheep->getPosition();
    // The x offset runs through 0 to 6, so the finger wobbles but stays over the sheep. No frame
    // is stepped between the moves, so however many are sent, no game time passes.
    for (int i = 0; i < moves; ++i) h.touchMove(kFinger, at.x + static_cast<float>(i % 7), at.y);
}

int shownPieces(const sheep_cut* layer) {
    int n = 0;
    // A piece that has just been given its fade still has opacity 0, so a running action counts as
    // shown too. Without that test a piece would be missed until the next frame.
    for (engine::Sprite* piece : layer->furPieces)
        if (piece->getOpacity() > 0 || piece->getNumberOfRunningActions() > 0) ++n;
    return n;
}

// One row for each sheep: where its woolly and its shorn figure stand in the layer. The two places
// differ by sheep, so they are spelled out rather than worked out from each other.
struct ShearCase {
    const char* name;
    int sheep;
    engine::Vec2 woolAt, shornAt;
};

// GoogleTest finds this by argument lookup and prints the row's name in a failure instead of its
// raw bytes.
void PrintTo(const ShearCase& c, std::ostream* os) {
    *os << c.name;
}

class SheepCutShear : public ::testing::TestWithParam<ShearCase> {};

// Stops one move short of the end, makes the last move by itself, then steps across the closing
// time, so each change is pinned to the moment it happens.
TEST_P(SheepCutShear, EightPiecesStoreTheSheepShorn) {
    const ShearCase& c = GetParam();
    GameHarness h;
    sheep_cut* layer = openShearing(h, c.sheep);
    ASSERT_NE(layer, nullptr);
    sheep_new_main* yard = sheep_new_main::sharedsheep_new_main();
    EXPECT_EQ(layer->sheepNo, c.sheep);
    EXPECT_EQ(layer->woolSheep->getPosition(), c.woolAt);
    EXPECT_EQ(layer->shornSheep->getPosition(), c.shornAt);
    EXPECT_FALSE(layer->shornSheep->isVisible());
    // The same name serves as the clip's label scope here and as both folder and file name below:
    // sheep 2 gives newlwf/sheep2_01/sheep2_01.lwf.
    const std::string shorn = "sheep" + std::to_string(c.sheep) + "_01";
    EXPECT_EQ(layer->shornSheep->bodyClip->currentLabel(shorn), "breath");

    h.touchDown(kFinger, 900, 600);
    // 559 moves are seven whole pieces (490 moves) and 69 towards the eighth, so the very next one
    // has to end the game.
    shear(h, layer, 8 * kMovesPerPiece - 1);
    EXPECT_EQ(layer->furCount, 7);
    EXPECT_FALSE(layer->shornSheep->isVisible());
    // Scripted right before the last move, so that the 1 is there for what the end of the game
    // draws; the praise expected below goes with it.
    engine::platform::scriptCRand({1});
    shear(h, layer, 1);
    EXPECT_EQ(layer->furCount, 8);
    // The figures are swapped within the last move itself, since no frame has run since then. The
    // back button is disabled at the same time.
    EXPECT_TRUE(layer->shornSheep->isVisible());
    EXPECT_FALSE(layer->woolSheep->isVisible());
    EXPECT_FALSE(layer->scissorsTool->isVisible());
    EXPECT_FALSE(layer->backItem->isEnabled());
    const std::vector<std::string> played = h.effectsPlayed();
    EXPECT_NE(std::find(played.begin(), played.end(), "snd/voice/good_2_0.mp3"), played.end());
    EXPECT_NE(std::find(played.begin(), played.end(), "snd/sfx/success.mp3"), played.end());
    // Further moves change nothing.
    shear(h, layer, kMovesPerPiece);
    EXPECT_EQ(layer->furCount, 8);
    // A counter still at 0 shows that the 70 extra moves were ignored, not merely that they failed
    // to add a ninth piece.
    EXPECT_EQ(layer->moveCount, 0);
    h.touchUp(kFinger, 900, 600);

    // The layer closes by itself between 3.1 and 3.25 s after the last piece. Until then the
    // stored status is still 3, so the shearing is saved at the close and not with the eighth
    // piece.
    h.advance(3.1);
    ASSERT_EQ(sheep_cut::sharedsheep_cut(), layer);
    EXPECT_EQ(h.storedInt(key(c.sheep, "status")), 3);
    h.advance(0.15);
    EXPECT_EQ(sheep_cut::sharedsheep_cut(), nullptr);
    EXPECT_TRUE(h.logged("sheep_cut::~sheep_cut()"));
    EXPECT_TRUE(h.logged("sheeps::setcut()"));
    EXPECT_FALSE(yard->busy);
    // Reads what has been flushed, not just the live value. The helper had flushed 3 and 12, so
    // zeros here mean that both keys were written again and saved.
    EXPECT_EQ(h.flushed()[key(c.sheep, "status")].asInt(), 0);
    EXPECT_EQ(h.flushed()[key(c.sheep, "status_time")].asInt(), 0);

    // Sheep are numbered from 1 but the yard's array starts at 0.
    sheeps* sheep = yard->yardSheep[c.sheep - 1];
    EXPECT_EQ(sheep->shownStatus, 0);
    EXPECT_EQ(sheep->bodyClip->getFile(), "newlwf/" + shorn + "/" + shorn + ".lwf");
    EXPECT_EQ(sheep->bodyClip->currentLabel(shorn), "breath");
    // The shorn look brings its own box width and its own places for the body and the emotion
    // clip, so all three are checked besides the clip's file.
    EXPECT_EQ(sheep->getContentSize().width, 400);
    EXPECT_EQ(sheep->bodyClip->getPosition(), engine::Vec2(0, 400));
    EXPECT_EQ(sheep->emoClip->getPosition(), engine::Vec2(20, 680));
}

// The row names become the ends of the test names, so they must be unique and hold no spaces or
// punctuation.
INSTANTIATE_TEST_SUITE_P(SheepCutSheep, SheepCutShear,
                         ::testing::Values(ShearCase{"SheepOne", 1, {512, 434}, {512, 334}},
                                           ShearCase{"SheepTwo", 2, {552, 464}, {487, 469}},
                                           ShearCase{"SheepThree", 3, {552, 464}, {522, 404}},
                                           ShearCase{"SheepFour", 4, {552, 464}, {507, 374}}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(SheepCutCount, SeventyMovesInsideMakeAPieceAndMovesOutsideNeitherCountNorReset) {
    GameHarness h;
    sheep_cut* layer = openShearing(h, 2);
    h.touchDown(kFinger, 900, 600);
    shear(h, layer, kMovesPerPiece - 1);
    // After 69 moves no piece is visible and none has begun to fade in.
    EXPECT_EQ(shownPieces(layer), 0);
    // Outside the woolly sheep's 700 by 500 box.
    for (int i = 0; i < 20; ++i) h.touchMove(kFinger, 30, 700);
    // Still 69 after twenty moves beside the sheep: they neither add to the count nor set it back.
    EXPECT_EQ(layer->moveCount, kMovesPerPiece - 1);
    // The 70th move over the sheep completes the piece although others came in between, and the
    // count starts again from 0.
    shear(h, layer, 1);
    EXPECT_EQ(layer->furCount, 1);
    EXPECT_EQ(layer->moveCount, 0);
    h.advance(1.1);  // the fade starts with the frame after the touch
    EXPECT_EQ(layer->furPieces[0]->getOpacity(), 255);
    EXPECT_EQ(layer->furPieces[1]->getOpacity(), 0);
    // The pieces come in order: the left floor first.
    shear(h, layer, 3 * kMovesPerPiece);
    // Four pieces are out after 70 + 210 moves. Later ones may still be fading, which the helper
    // counts as shown.
    h.advance(1.0);
    EXPECT_EQ(shownPieces(layer), 4);
    for (int i = 0; i < 4; ++i) EXPECT_LT(layer->furPieces[i]->getPositionX(), 300);
    h.touchUp(kFinger, 900, 600);
}

// The counting goes by move event, not by finger: with two fingers over the sheep, 69 events have
// to give 69 and not 138.
TEST(SheepCutCount, AMoveOfSeveralFingersCountsOnceAndOnlyByItsFirstTouch) {
    GameHarness h;
    sheep_cut* layer = openShearing(h, 2);
    const engine::Vec2 on = layer->woolSheep->getPosition();
    const engine::Vec2 off{30, 700};  // outside the woolly sheep's 700 by 500 box
    h.multiDown({{0, on}, {1, on + engine::Vec2(20, 0)}});
    for (int i = 0; i < kMovesPerPiece - 1; ++i)
        h.multiMove({{0, on + engine::Vec2(1, 0)}, {1, on + engine::Vec2(21, 0)}});
    EXPECT_EQ(layer->moveCount, kMovesPerPiece - 1);
    EXPECT_EQ(layer->furCount, 0);
    // The second finger over the sheep does not count for a first finger beside it.
    for (int i = 0; i < 10; ++i) h.multiMove({{0, off}, {1, on}});
    EXPECT_EQ(layer->moveCount, kMovesPerPiece - 1);
    // The same two fingers listed the other way round: finger 0 is on the sheep but comes second.
    // The order within the event decides, not the finger's number.
    h.multiMove({{1, off}, {0, on}});
    EXPECT_EQ(layer->moveCount, kMovesPerPiece - 1);
    // Now the first touch listed is over the sheep, so this one event is the 70th and gives the
    // piece.
    h.multiMove({{0, on}, {1, off}});
    EXPECT_EQ(layer->furCount, 1);
    EXPECT_EQ(layer->moveCount, 0);
    h.multiUp({{0, on}, {1, off}});
}

// A way out of the layer: by the back key or the on-screen button, before or after the eighth
// piece, and the scene it should lead to.
struct LeaveCase {
    const char* name;
    bool backKey;
    bool afterTheEnd;
    const char* scene;
};

void PrintTo(const LeaveCase& c, std::ostream* os) {
    *os << c.name;
}

class SheepCutLeave : public ::testing::TestWithParam<LeaveCase> {};

TEST_P(SheepCutLeave, LeavingEarlyKeepsTheWool) {
    const LeaveCase& c = GetParam();
    GameHarness h;
    sheep_cut* layer = openShearing(h, 1);
    sheep_new_main* yard = sheep_new_main::sharedsheep_new_main();
    if (c.afterTheEnd) {
        h.touchDown(kFinger, 900, 600);
        shear(h, layer, 8 * kMovesPerPiece);
        h.touchUp(kFinger, 900, 600);
        // One second into the closing wait, which lasts over three, so the sheep is shorn on
        // screen but not yet in the store.
        h.advance(1.0);
    } else {
        h.touchDown(kFinger, 900, 600);
        shear(h, layer, 3 * kMovesPerPiece);
        h.touchUp(kFinger, 900, 600);
    }
    if (c.backKey)
        h.pressBack();
    else
        yard_test::tapItem(h, layer->backItem);
    // The layer has to be gone as soon as the input is handled, before any further waiting.
    EXPECT_EQ(sheep_cut::sharedsheep_cut(), nullptr);
    // Long enough for the scene change, and with the second already spent it passes the moment the
    // layer would have closed by itself (1 + 3 = 4 s against at most 3.25). A close left pending
    // would show in the keys below.
    h.advance(3.0);
    EXPECT_EQ(h.sceneClass(), c.scene);
    EXPECT_EQ(h.storedInt(key(1, "status")), 3);
    EXPECT_EQ(h.storedInt(key(1, "status_time")), 12);
    // Only the button leads back to the yard. After the back key the map has taken its place, so
    // the yard pointer must not be used.
    if (!c.backKey) {
        EXPECT_FALSE(yard->busy);
        EXPECT_EQ(yard->yardSheep[0]->shownStatus, 3);
        // A new layer starts from the beginning.
        yard_test::tapItem(h, yard->shearButton);
        ASSERT_NE(sheep_cut::sharedsheep_cut(), nullptr);
        EXPECT_EQ(sheep_cut::sharedsheep_cut()->furCount, 0);
    }
}

// There is no row for the button while closing, because the eighth piece disables it.
INSTANTIATE_TEST_SUITE_P(SheepCutWays, SheepCutLeave,
                         ::testing::Values(LeaveCase{"BackButton", false, false, "sheep_new_main"},
                                           LeaveCase{"BackKey", true, false, "map_page"},
                                           LeaveCase{"BackKeyWhileClosing", true, true,
                                                     "map_page"}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(SheepCutScissors, HeldScissorsSnipInALoopAndLeaveCutWoolBehind) {
    GameHarness h;
    sheep_cut* layer = openShearing(h, 1);
    scissors* tool = layer->scissorsTool;
    const engine::Vec2 at = yard_test::centreOf(tool);
    // Touching the scissors themselves is what starts the snipping; the shearing tests put the
    // finger down elsewhere and get no hold of them.
    h.touchDown(kFinger, at.x, at.y);
    EXPECT_EQ(tool->bodyClip->currentLabel("scissors"), "cut");
    h.advance(1.0);
    const std::vector<std::string> played = h.effectsPlayed();
    const auto snips = std::count(played.begin(), played.end(), "snd/sfx/scissors.wav");
    // More than one snip within a second of plain holding shows that the cut repeats without any
    // movement.
    EXPECT_GE(snips, 2);
    ASSERT_TRUE(tool->cutParticle);
    // Free positioning leaves tufts where they were let go while the scissors move on.
    EXPECT_EQ(tool->cutParticle->getPositionType(), engine::ParticleSystem::PositionType::FREE);
    // The scissors follow the finger wherever it goes.
    h.touchMove(kFinger, 900, 600);
    EXPECT_EQ(tool->getPosition(), engine::Vec2(900, 600));
    h.touchUp(kFinger, 900, 600);
    EXPECT_FALSE(tool->bodyClip->isPlaying("scissors"));
    h.advance(1.0);
    const std::vector<std::string> after = h.effectsPlayed();
    // The list holds all effects since the launch, so an equal count means not one more snip in
    // the second after the release.
    EXPECT_EQ(std::count(after.begin(), after.end(), "snd/sfx/scissors.wav"), snips);
}

// The particle systems among a node's children.
std::vector<engine::ParticleSystem*> puffsOf(engine::Node* node) {
    // The pointers are borrowed from the node and finished puffs remove themselves, so fetch a new
    // list after stepping frames instead of keeping an old one.
    std::vector<engine::ParticleSystem*> out;
    for (engine::Node* child : node->getChildren())
        if (auto* p = dynamic_cast<engine::ParticleSystem*>(child)) out.push_back(p);
    return out;
}

TEST(SheepCutScissors, EachSnipPuffsWoolThatIsGoneWithinASecond) {
    GameHarness h;
    sheep_cut* layer = openShearing(h, 1);
    scissors* tool = layer->scissorsTool;
    const engine::Vec2 at = yard_test::centreOf(tool);
    h.touchDown(kFinger, at.x, at.y);
    // Stops at the frame of the first snip, so that the next lines see its puff alone.
    ASSERT_TRUE(h.runUntil([&] { return tool->cutParticle.get() != nullptr; }, 1.0)) << "no snip";
    h.frames(3);
    // Right after the snip its puff shows, from the file the game ships.
    std::vector<engine::ParticleSystem*> puffs = puffsOf(tool);
    ASSERT_EQ(puffs.size(), 1u);
    EXPECT_EQ(puffs[0], tool->cutParticle.get());
    EXPECT_EQ(puffs[0]->getFile(), "particle/cut.plist");
    EXPECT_GT(puffs[0]->getParticleCount(), 0u);
    EXPECT_LE(puffs[0]->getParticleCount(), 24u);
    // Snipping on, each snip brings its own puff while the last ones fade.
    h.advance(1.0);
    puffs = puffsOf(tool);
    // Snips follow each other faster than a puff dies away, so at least two are alive together.
    EXPECT_GE(puffs.size(), 2u);
    std::size_t live = 0;
    for (const engine::ParticleSystem* p : puffs) live += p->getParticleCount();
    EXPECT_GT(live, 0u);
    h.touchUp(kFinger, at.x, at.y);
    // A puff lasts 0.3 s and its last tuft 0.6 s more; then it goes by itself.
    h.advance(1.0);
    EXPECT_TRUE(puffsOf(tool).empty());
    // No line may begin with "particle file": the shipped file has to load without a complaint or
    // a clamp. Searching backwards from position 0 is a test for the prefix.
    EXPECT_EQ(h.logLines().end(),
              std::find_if(h.logLines().begin(), h.logLines().end(),
                           [](const std::string& l) { return l.rfind("particle file", 0) == 0; }));
}

// Files asking 1e9 of everything, from a real asset folder: held scissors snip on, but the
// scene never holds more than its budget, and each clamp is logged once however many snips read
// the file.
TEST(SheepCutScissors, AHostileWoolFileKeepsTheSceneSmall) {
    namespace fs = std::filesystem;
    // The process id keeps test runs going on at the same time out of each other's folder.
    const fs::path root =
        fs::temp_directory_path() / ("tuppel-hostile-wool-" + std::to_string(getpid()));
    fs::create_directories(root / "particle");
    {
        // The block closes the stream, so the whole file is on disk before the game reads it.
        std::ofstream out(root / "particle/cut.plist");
        out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>\n";
        for (const char* key : {"duration", "maxParticles", "emissionRate", "particleLifespan",
                                "particleLifespanVariance", "speed", "startParticleSize"})
            out << "<key>" << key << "</key><real>1e9</real>\n";
        out << "</dict></plist>\n";
    }
    {
        GameHarness h;
        // Has to come after the harness is made, since its setup resets the assets, and before the
        // launch, so the game reads from this folder from the start.
        engine::Assets::instance().setRoot(root.string());
        sheep_cut* layer = openShearing(h, 1);
        scissors* tool = layer->scissorsTool;
        const engine::Vec2 at = yard_test::centreOf(tool);
        h.touchDown(kFinger, at.x, at.y);
        std::size_t most = 0, mostSystems = 0;
        // Goes frame by frame, since a peak between two longer steps would be missed.
        for (int f = 0; f < 20 * 60; ++f) {
            h.frames(1);
            std::size_t live = 0;
            const std::vector<engine::ParticleSystem*> puffs = puffsOf(tool);
            for (const engine::ParticleSystem* p : puffs) live += p->getParticleCount();
            most = std::max(most, live);
            mostSystems = std::max(mostSystems, puffs.size());
        }
        // Equality rather than an upper bound: the limit must be reached too, or the test would
        // not have put the budget under any strain.
        EXPECT_EQ(most, engine::ParticleBudget::kMostParticles);
        // The one refused at its entry is gone with its next frame.
        EXPECT_LE(mostSystems, static_cast<std::size_t>(engine::ParticleBudget::kMostSystems) + 1);
        std::vector<std::string> reports;
        for (const std::string& line : h.logLines())
            if (line.rfind("particle file particle/cut.plist: ", 0) == 0) reports.push_back(line);
        // The first seven are one clamp for each key, in the order they are checked and not the
        // file's: maxParticles is second in the file but fourth here. The last two come from the
        // running scene.
        const std::vector<std::string> expected = {
            "particle file particle/cut.plist: duration 1e+09 clamped to 60",
            "particle file particle/cut.plist: particleLifespan 1e+09 clamped to 30",
            "particle file particle/cut.plist: particleLifespanVariance 1e+09 clamped to 30",
            "particle file particle/cut.plist: maxParticles 1e+09 clamped to 500",
            "particle file particle/cut.plist: emissionRate 1e+09 clamped to 500",
            "particle file particle/cut.plist: speed 1e+09 clamped to 10000",
            "particle file particle/cut.plist: startParticleSize 1e+09 clamped to 256",
            "particle file particle/cut.plist: the scene already holds 500 particles; emission "
            "waits",
            "particle file particle/cut.plist: the scene already holds 16 particle systems; this "
            "one shows nothing"};
        // Comparing whole lists checks the wording, the order and that no line is repeated.
        EXPECT_EQ(reports, expected);
    }
    // Removed only after the inner block has ended the game that reads from the folder.
    fs::remove_all(root);
}

// A wool file that is no property list, from a real asset folder: the scissors snip on with
// nothing to show, and the file is read and logged once however many snips there are.
TEST(SheepCutScissors, AnUnreadableWoolFileIsLoggedOnceForAllItsSnips) {
    namespace fs = std::filesystem;
    const fs::path root =
        fs::temp_directory_path() / ("tuppel-unreadable-wool-" + std::to_string(getpid()));
    fs::create_directories(root / "particle");
    // The text breaks off inside a key, so it cannot be parsed. The temporary stream closes at the
    // end of the statement.
    std::ofstream(root / "particle/cut.plist") << "<plist><dict><key>duration";
    {
        GameHarness h;
        engine::Assets::instance().setRoot(root.string());
        sheep_cut* layer = openShearing(h, 1);
        const engine::Vec2 at = yard_test::centreOf(layer->scissorsTool);
        h.touchDown(kFinger, at.x, at.y);
        h.advance(10.0);
        const std::vector<std::string> played = h.effectsPlayed();
        // Shows that the snipping really went on, since a single log line would prove little if
        // there had been only one snip.
        EXPECT_GE(std::count(played.begin(), played.end(), "snd/sfx/scissors.wav"), 20);
        EXPECT_EQ(std::count(h.logLines().begin(), h.logLines().end(),
                             "particle file unreadable: particle/cut.plist"),
                  1);
    }
    fs::remove_all(root);
}

}  // namespace
