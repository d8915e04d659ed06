// Widgets: menus and their items, the scroll view with what lies inside it, labels, particle
// systems and the spinner.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "engine/activity_indicator.h"
#include "engine/label.h"
#include "engine/log.h"
#include "engine/menu.h"
#include "engine/particle_system.h"
#include "engine/platform.h"
#include "engine/scroll_view.h"
#include "touch_fixture.h"

namespace engine_test {
namespace {

namespace fs = std::filesystem;
using engine::MenuItemImage;
using engine::Vec2;
using Claim = Box::Claim;

// googletest accepts only letters, digits and underscores in a generated test name, and the titles
// below hold spaces and punctuation. The suites therefore name their cases by position, case0,
// case1 and so on, and the titles reach the output through PrintTo and the failure messages.
const auto caseName = [](const auto& param) { return "case" + std::to_string(param.index); };

// Counts entries equal to the whole string, so a test can check one listener's calls without
// fixing what others wrote in between, as a comparison of joined(journal) would.
int count(const Journal& journal, const std::string& entry) {
    return static_cast<int>(std::count(journal.begin(), journal.end(), entry));
}

// ---- Menus

constexpr const char* kPressed = "test/button_on.png";
constexpr const char* kDisabled = "test/button_off.png";

// A menu at (512, 384) with one item of 100 by 100 centred on it, so the item covers x 462 to 562
// and y 334 to 434. The menu hangs on a holder node rather than on the layer, which lets a case
// hide an ancestor while the menu itself stays visible.
class MenuTest : public TouchTest {
protected:
    void SetUp() override {
        // The base goes first, because the layer that receives the holder below belongs to it.
        TouchTest::SetUp();
        engine::Assets::instance().registerPictureSize(kPressed, {100, 100});
        engine::Assets::instance().registerPictureSize(kDisabled, {100, 100});
        holder = engine::Node::create();
        layer->addChild(holder, 1);
        // The callback captures this and reads the item member when the tap comes. At creation the
        // member is still null, so a captured copy of it would make every tap report a wrong
        // sender.
        item = MenuItemImage::create(kButton, kPressed, kDisabled, [this](engine::Ref* sender) {
            journal.push_back(sender == item ? "item" : "wrong sender");
        });
        menu = engine::Menu::create(item);
        menu->setPosition(512, 384);
        holder->addChild(menu);
    }
    engine::Node* holder = nullptr;
    engine::Menu* menu = nullptr;
    MenuItemImage* item = nullptr;
};

// One row of the tap table: setup changes the finished fixture before the single tap, and expected
// is the whole journal joined with spaces, order included.
struct MenuCase {
    const char* title;
    std::function<void(engine::Menu*, MenuItemImage*, engine::Node* holder)> setup;
    Vec2 tap;
    const char* expected;
};
// googletest finds this overload by the argument's type and prints the title for a failing case.
// Without it the report would show the struct's raw bytes. The other case structs have their own
// for the same reason.
void PrintTo(const MenuCase& c, std::ostream* os) {
    *os << c.title;
}

class MenuClaimTest : public MenuTest, public ::testing::WithParamInterface<MenuCase> {};

// The journal tells the two outcomes apart. An item that takes the tap also swallows it, so the
// box and the layer write nothing; a menu that declines writes nothing itself, and the other two
// record the touch from began to ended.
TEST_P(MenuClaimTest, OneTap) {
    // Beneath the menu, an object that claims every touch without swallowing.
    addBox(layer, "beneath", 512, 384, 0, Claim::Always, false);
    GetParam().setup(menu, item, holder);
    tap(GetParam().tap.x, GetParam().tap.y);
    EXPECT_EQ(joined(journal), GetParam().expected) << GetParam().title;
}

const char* kTaken = "item";
// The box answers before the layer in both phases. The text fixes that order too, so a change in
// dispatch order fails these cases even if the menu still behaves.
const char* kPassedOn = "beneath:began layer:began(1) beneath:ended layer:ended(1)";

// The tap points sit close to the edges they test. (540, 420) is 28 and 36 from the centre, inside
// the half size of 50, while (600, 384) is 88 away. At scale 1.65 the half size is 82.5, so a tap
// 80 to the right hits although it would miss at scale 1. At scale 0.8 it is 40, so a tap 45 to
// the right misses although it would hit unscaled. The moved item stands at 384 + 210 = 594, where
// the menu's own position plays no part in the hit.
INSTANTIATE_TEST_SUITE_P(
    Menu, MenuClaimTest,
    ::testing::Values(
        MenuCase{
            "an enabled item takes the tap and swallows it", [](auto...) {}, {540, 420}, kTaken},
        MenuCase{"a tap beside the item goes on", [](auto...) {}, {600, 384}, kPassedOn},
        MenuCase{"a disabled item lets the touch through",
                 [](engine::Menu*, MenuItemImage* i, engine::Node*) { i->setEnabled(false); },
                 {512, 384},
                 kPassedOn},
        MenuCase{"a hidden item takes no taps",
                 [](engine::Menu*, MenuItemImage* i, engine::Node*) { i->setVisible(false); },
                 {512, 384},
                 kPassedOn},
        MenuCase{"a hidden menu takes no taps",
                 [](engine::Menu* m, MenuItemImage*, engine::Node*) { m->setVisible(false); },
                 {512, 384},
                 kPassedOn},
        MenuCase{"a hidden ancestor hides the menu",
                 [](engine::Menu*, MenuItemImage*, engine::Node* h) { h->setVisible(false); },
                 {512, 384},
                 kPassedOn},
        MenuCase{"a disabled menu takes no taps",
                 [](engine::Menu* m, MenuItemImage*, engine::Node*) { m->setEnabled(false); },
                 {512, 384},
                 kPassedOn},
        MenuCase{"the hit area grows with the item's scale",
                 [](engine::Menu*, MenuItemImage* i, engine::Node*) { i->setScale(1.65f); },
                 {592, 384},
                 kTaken},
        MenuCase{"and shrinks with it",
                 [](engine::Menu*, MenuItemImage* i, engine::Node*) { i->setScale(0.8f); },
                 {557, 384},
                 kPassedOn},
        MenuCase{"an item at scale 0 is never hit",
                 [](engine::Menu*, MenuItemImage* i, engine::Node*) { i->setScale(0); },
                 {512, 384},
                 kPassedOn},
        MenuCase{"an item moved inside its menu is hit where it stands",
                 [](engine::Menu*, MenuItemImage* i, engine::Node*) { i->setPosition(0, 210); },
                 {512, 594},
                 kTaken}),
    caseName);

TEST_F(MenuTest, ThePressedPictureShowsWhileTheFingerStaysOnTheItem) {
    EXPECT_EQ(item->getContentSize(), engine::Size(100, 100));
    // Reads the state from the pictures' visibility and not from isSelected(), so it checks what a
    // player would see. The selected picture is asked first; "other" means that neither it nor the
    // normal one is visible.
    auto shown = [this] {
        if (item->getSelectedImage()->isVisible()) return "pressed";
        return item->getNormalImage()->isVisible() ? "normal" : "other";
    };
    down(512, 384);
    EXPECT_STREQ(shown(), "pressed");
    move(700, 384);
    EXPECT_STREQ(shown(), "normal") << "slid off";
    move(520, 390);
    EXPECT_STREQ(shown(), "pressed") << "back on";
    // The finger leaves again before it lifts. The press had come back on the item, so this shows
    // that the place of the release decides, and not whether the item was pressed at some time
    // during the touch.
    move(700, 384);
    up(700, 384);
    EXPECT_STREQ(shown(), "normal");
    EXPECT_EQ(joined(journal), "") << "released off the item";

    // An ordinary tap afterwards proves that the abandoned press left no state behind that would
    // block the next one.
    tap(512, 384);
    EXPECT_EQ(joined(journal), "item");

    item->setEnabled(false);
    EXPECT_TRUE(item->getDisabledImage()->isVisible());
    EXPECT_FALSE(item->getNormalImage()->isVisible());
}

// A cancel must end the press as a release does, but without the callback. If the menu kept the
// touch as its current one, the item would stay selected and the later tap would find the menu
// busy.
TEST_F(MenuTest, ACancelledPressActivatesNothingAndLeavesTheMenuUsable) {
    down(512, 384);
    send(engine::TouchPhase::Cancelled, 0, 512, 384);
    EXPECT_FALSE(item->isSelected());
    EXPECT_EQ(joined(journal), "");
    tap(512, 384, 3);
    EXPECT_EQ(joined(journal), "item");
}

// ---- Scroll view

class Delegate : public engine::ScrollViewDelegate {
public:
    // The tests ask whether the list reported a scroll at all, not how often, so the number of
    // reports per move is left open.
    void scrollViewDidScroll(engine::ScrollView*) override { ++scrolls; }
    void scrollViewDidZoom(engine::ScrollView*) override {}
    int scrolls = 0;
};

// The badge collection's list: a 500-high window at (0, 50) onto 1200 of content, opened at
// offset -690 so content heights 690 to 1190 show. World y = 50 - 690 + content y.
class ScrollTest : public TouchTest {
protected:
    void SetUp() override {
        TouchTest::SetUp();
        view = engine::ScrollView::create({1024, 500});
        view->setContentSize({1024, 1200});
        // The offset is set after the content size, since the range it may take depends on that
        // size: with the 500-high view, 500 - 1200 = -700 up to 0. The list thus opens 10 short of
        // its lower limit.
        view->setContentOffset({0, -690});
        view->setDelegate(&delegate);
        view->setDirection(engine::ScrollView::Direction::VERTICAL);
        view->setAnchorPoint({0, 0});
        view->setPosition(0, 50);
        layer->addChild(view, 1);
        // Placing and configuring the view may already have reported scrolls. Clearing the count
        // last means that a test sees just the reports its own touches cause.
        delegate.scrolls = 0;
    }
    float offsetY() const { return view->getContentOffset().y; }

    engine::ScrollView* view = nullptr;
    Delegate delegate;
};

// The lower limit is the view height less the content height, 500 - 1200 = -700, and the widths
// are equal, so x has no room to move. getContentSize() answers for the content inside, while the
// bounding box answers for the window.
TEST_F(ScrollTest, LimitsFollowTheViewAndContentSizes) {
    EXPECT_EQ(view->minContainerOffset(), Vec2(0, -700));
    EXPECT_EQ(view->maxContainerOffset(), Vec2(0, 0));
    EXPECT_EQ(view->getContentSize(), engine::Size(1024, 1200));
    EXPECT_EQ(view->getBoundingBox().size, engine::Size(1024, 500))
        << "the node itself is the window";
}

// The two offsets are kept apart because a drag past an end shows one value under the finger and
// settles at another once it lifts.
struct ScrollCase {
    const char* title;
    bool bounce;
    std::vector<Vec2> path;
    float whileDragging;  // offset y at the last move
    float atRest;         // offset y a while after the finger lifted
};
void PrintTo(const ScrollCase& c, std::ostream* os) {
    *os << c.title;
}

class ScrollDragTest : public ScrollTest, public ::testing::WithParamInterface<ScrollCase> {};

// The first point of the path is the touch down, the rest are moves, and the finger lifts at the
// last point. The offset is read before the lift, because from then on a bounce may change it.
TEST_P(ScrollDragTest, Drag) {
    const ScrollCase& c = GetParam();
    view->setBounceable(c.bounce);
    down(c.path.front().x, c.path.front().y);
    for (std::size_t i = 1; i < c.path.size(); ++i) move(c.path[i].x, c.path[i].y);
    EXPECT_FLOAT_EQ(offsetY(), c.whileDragging) << c.title;
    up(c.path.back().x, c.path.back().y);
    // Thirty frames, half a second, leave time for the bounce to run out before the resting offset
    // is compared.
    step(30);
    EXPECT_FLOAT_EQ(offsetY(), c.atRest) << c.title;
    EXPECT_FLOAT_EQ(view->getContentOffset().x, 0) << "vertical only";
    // The delegate must hear of a scroll exactly when the offset left -690. The offset under the
    // finger is part of the condition, so a list that moved and then returned would count as
    // scrolled too.
    EXPECT_EQ(delegate.scrolls > 0, c.atRest != -690 || c.whileDragging != -690) << c.title;
}

// Every drag starts from -690 and adds the finger's rise. From 200 to 500 that is 300, giving
// -390. Past an end, half of the overshoot is kept: 60 to 960 would reach -690 + 900 = 210, which
// is 210 beyond 0, so 105 shows and 0 remains at rest. Downwards, -690 - 200 = -890 is 190 beyond
// -700, so -700 - 95 = -795 shows. The window spans world y 50 to 550, so a touch at 600 begins
// outside it. The jitter moves 3 across and 5 up, under six points in all.
INSTANTIATE_TEST_SUITE_P(
    ScrollView, ScrollDragTest,
    ::testing::Values(
        ScrollCase{"the content follows the finger up",
                   true,
                   {{512, 200}, {512, 350}, {512, 500}},
                   -390,
                   -390},
        ScrollCase{"and back down", true, {{512, 200}, {512, 500}, {512, 400}}, -490, -490},
        ScrollCase{"a sideways finger moves it only vertically",
                   true,
                   {{300, 300}, {800, 300}, {800, 400}},
                   -590,
                   -590},
        ScrollCase{"past the top end it gives half and bounces back",
                   true,
                   {{512, 60}, {512, 500}, {512, 960}},
                   105,
                   0},
        ScrollCase{
            "past the bottom end likewise", true, {{512, 500}, {512, 400}, {512, 300}}, -795, -700},
        ScrollCase{"without bounce it stops at the end", false, {{512, 60}, {512, 960}}, 0, 0},
        ScrollCase{"a drag that begins outside the view scrolls nothing",
                   true,
                   {{512, 600}, {512, 700}},
                   -690,
                   -690},
        ScrollCase{"a jitter of a few points is a tap, not a scroll",
                   true,
                   {{512, 300}, {515, 305}},
                   -690,
                   -690}),
    caseName);

// The view and a card inside it follow the same finger. The list's scrolling must not cancel the
// card's touch, because the card relies on its own count of moves to tell a tap from a drag.
TEST_F(ScrollTest, CardsInsideStillGetTheirMovesAndEndWhileTheListScrolls) {
    // A badge card: claims every touch without swallowing, counts moves, flips on a short tap.
    Box* card = Box::create("card", &journal, Claim::Always, false);
    card->setPosition(512, 900);  // world y 260
    view->addChild(card);
    // A child added to the view lands in its inner container. That is why positions are given in
    // content coordinates and move along with the offset.
    EXPECT_EQ(card->getParent(), view->getContainer());

    std::vector<Vec2> path{{512, 260}};
    // Eight moves of 20 points end at y 420, 160 above the start, so the offset goes from -690 to
    // -530.
    for (int i = 1; i <= 8; ++i) path.push_back({512, 260.0f + 20 * i});
    drag(path);
    EXPECT_EQ(count(journal, "card:began"), 1);
    EXPECT_EQ(count(journal, "card:moved"), 8);
    EXPECT_EQ(count(journal, "card:ended"), 1);
    EXPECT_FLOAT_EQ(offsetY(), -530);
}

TEST_F(ScrollTest, CardsScrolledOutOfTheWindowAreNotAsked) {
    // The card's lower half hangs below the view's edge (world y 50): a touch there is off screen.
    Box* card = Box::create("card", &journal, Claim::Always, false);
    card->setPosition(512, 740);  // world y 100, box from world y 0 to 200
    view->addChild(card);

    // The point lies inside the card's box, which reaches down to 0, but below the window's edge
    // at 50. A hit test on the box alone would ask the card. The second tap, at 120, lies inside
    // both.
    tap(512, 20);
    EXPECT_EQ(count(journal, "card:began"), 0);
    tap(512, 120);
    EXPECT_EQ(count(journal, "card:began"), 1);
}

// A menu checks its own items for a hit, so clipping has to hold for menus as well as for plain
// touch objects such as the cards. The box beneath shows where a declined tap went.
TEST_F(ScrollTest, ButtonsInsideTakeTapsOnlyWhereTheViewShowsThem) {
    addBox(layer, "beneath", 512, 384, 0, Claim::Always, false);
    // Builds one button at a height in content coordinates, with its name as its journal entry.
    // The callback copies the name pointer, which stays valid because both callers pass string
    // literals.
    auto add = [this](const char* name, float contentY) {
        auto* item = MenuItemImage::create(kButton, kButton,
                                           [this, name](engine::Ref*) { journal.push_back(name); });
        auto* menu = engine::Menu::create(item);
        menu->setPosition(512, contentY);
        view->addChild(menu, 12);
        return item;
    };
    MenuItemImage* shown = add("shown", 900);  // world y 260
    add("clipped", 640);                       // world y 0..50, under the view's lower edge

    tap(512, 260);
    // The exact match also shows that the button swallowed the tap, or the box beneath would have
    // written its entries.
    EXPECT_EQ(joined(journal), "shown");

    journal.clear();
    tap(512, 20);
    EXPECT_EQ(count(journal, "clipped"), 0) << "scrolled out of the window";
    EXPECT_EQ(count(journal, "beneath:ended"), 1);

    // A drag that starts on a button scrolls the list and presses nothing.
    journal.clear();
    // The button takes the touch down, then loses it once the finger becomes a scroll: 100 points
    // up move the list from -690 to -590. The journal stays empty because the box beneath is not
    // given the touch afterwards either.
    drag({{512, 260}, {512, 300}, {512, 360}});
    EXPECT_EQ(joined(journal), "");
    EXPECT_FALSE(shown->isSelected());
    EXPECT_FLOAT_EQ(offsetY(), -590);
}

// ---- Labels

class LabelTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // A picture of 370 by 46 holds ten cells of 37 by 46 in one row, enough for the digits 0
        // to 9.
        engine::Assets::instance().registerPictureSize("test/digits.png", {370, 46});
    }
};

TEST_F(LabelTest, ASystemFontLabelKeepsItsSettingsAndSizesToItsBox) {
    auto* boxed = engine::Label::createWithSystemFont("Connecting to Server...", "Arial", 32,
                                                      {924, 668}, engine::TextHAlignment::CENTER,
                                                      engine::TextVAlignment::CENTER);
    EXPECT_EQ(boxed->getString(), "Connecting to Server...");
    EXPECT_EQ(boxed->getSystemFontName(), "Arial");
    EXPECT_EQ(boxed->getSystemFontSize(), 32);
    EXPECT_EQ(boxed->getHorizontalAlignment(), engine::TextHAlignment::CENTER);
    EXPECT_EQ(boxed->getVerticalAlignment(), engine::TextVAlignment::CENTER);
    EXPECT_EQ(boxed->getAnchorPoint(), Vec2(0.5f, 0.5f));
    EXPECT_EQ(boxed->getContentSize(), engine::Size(924, 668));
    // With a box given, the size must not follow the text. One letter leaves the label as large as
    // the long message did.
    boxed->setString("x");
    EXPECT_EQ(boxed->getContentSize(), engine::Size(924, 668));

    // Without a box the size is an estimate: characters (not UTF-8 bytes) times 0.6 of the size.
    auto* korean = engine::Label::createWithSystemFont("정말 종료", "Arial", 10);
    // The text has five characters, the space included, in 13 bytes. At 0.6 of size 10 each counts
    // 6, so the width is 30; counting bytes would give 78.
    EXPECT_FLOAT_EQ(korean->getContentSize().width, 5 * 6);
    EXPECT_FLOAT_EQ(korean->getContentSize().height, 10);
}

// A cell's index is the character code less that of the first character, here '0'. So '9' gives 9,
// while ':' comes right after '9' and would give 10, one past the last cell. Both kinds of miss
// return -1, yet such a character still takes its 37 points of width: five characters make 185.
TEST_F(LabelTest, ACharMapLabelHasOneCellPerCharacterAndSkipsCellsThePictureLacks) {
    auto* clock = engine::Label::createWithCharMap("test/digits.png", 37, 46, '0');
    clock->setString("00 00");
    EXPECT_EQ(clock->getContentSize(), engine::Size(5 * 37, 46)) << "the space keeps its width";
    EXPECT_EQ(clock->cellCount(), 10);
    EXPECT_EQ(clock->cellForChar('0'), 0);
    EXPECT_EQ(clock->cellForChar('9'), 9);
    EXPECT_EQ(clock->cellForChar(' '), -1) << "below the first character";
    EXPECT_EQ(clock->cellForChar(':'), -1) << "past the picture";
    clock->setString("7");
    EXPECT_EQ(clock->getContentSize(), engine::Size(37, 46));
}

// ---- Particle systems

enum class Source { File, Manifest, Missing };

// One particle system's whole life as a row. Frames count from 1, which leaves 0 free to mean that
// the event does not happen.
struct ParticleCase {
    const char* title;
    Source source;
    bool autoRemove;
    int stopAtFrame;    // stopSystem() after this frame (0: never)
    int finishedFrame;  // first frame that reports finished (0: never)
    engine::ParticleSystem::PositionType positionType;
};
void PrintTo(const ParticleCase& c, std::ostream* os) {
    *os << c.title;
}

class ParticleTest : public EngineTest, public ::testing::WithParamInterface<ParticleCase> {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The process id keeps test processes that run at the same time out of each other's
        // directories. Inside one process the tests run one after another and TearDown removes the
        // directory.
        root = fs::temp_directory_path() / ("tuppel-particles-" + std::to_string(getpid()));
        fs::create_directories(root / "particle");
        fs::create_directories(root / "manifest");
        // 0.5 s of emission, particles live 0.2 + up to 0.1 s, and move with their emitter.
        std::ofstream(root / "particle/burst.plist")
            << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
               "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
               "<plist version=\"1.0\"><dict>\n"
               "<key>duration</key><real>0.5</real>\n"
               "<key>maxParticles</key><integer>50</integer>\n"
               "<key>particleLifespan</key><real>0.2</real>\n"
               "<key>particleLifespanVariance</key><real>0.1</real>\n"
               "<key>positionType</key><integer>1</integer>\n"
               "<key>textureFileName</key><string>bubble.png</string>\n"
               "</dict></plist>\n";
        // No file: the manifest describes an endless emitter.
        std::ofstream(root / "manifest/particles.json")
            << R"({"particles": {"particle/endless.plist": {"duration": -1, "life": 1, "lifeVar": 0.5}}})";
        // Both files are complete by now, since each temporary stream closes at the end of its
        // statement. The root is set only after that, so a read of the manifest finds the whole
        // text.
        engine::Assets::instance().setRoot(root.string());
        sink = engine::addLogSink([this](const std::string& line) { logLines.push_back(line); });
    }
    void TearDown() override {
        // The sink's callback holds a pointer to this fixture, so it is taken out first, before
        // the rest of the tear-down can log a line into it.
        engine::removeLogSink(sink);
        EngineTest::TearDown();
        fs::remove_all(root);
    }
    fs::path root;
    int sink = 0;
    std::vector<std::string> logLines;
};

// Runs one system until it reports finished or 600 frames, ten seconds, have passed. The limit is
// well past the latest expected end, frame 150, so a system that has not ended by then counts as
// endless.
TEST_P(ParticleTest, Life) {
    const ParticleCase& c = GetParam();
    const char* path = c.source == Source::File       ? "particle/burst.plist"
                       : c.source == Source::Manifest ? "particle/endless.plist"
                                                      : "particle/none.plist";
    engine::Scene* scene = runScene();
    auto* system = engine::ParticleSystem::create(path);
    system->setAutoRemoveOnFinish(c.autoRemove);
    scene->addChild(system);
    EXPECT_TRUE(system->isActive()) << "it starts emitting at once";
    EXPECT_EQ(system->getPositionType(), c.positionType);
    // With auto-remove on, the scene lets go of the system in the loop below. This reference keeps
    // it alive for the questions asked after that.
    engine::RefPtr<engine::ParticleSystem> keep(system);

    int finishedAt = 0;
    std::size_t most = 0;
    for (int f = 1; f <= 600 && !finishedAt; ++f) {
        step();
        // The stop comes after the step, so a stop at 60 means that sixty frames of emission have
        // already run.
        if (f == c.stopAtFrame) system->stopSystem();
        if (system->isFinished()) finishedAt = f;
        // The peak is kept because a finished system has no particles left. The count at the end
        // could not tell a burst that ran from an emitter that made none.
        most = std::max(most, system->getParticleCount());
    }
    EXPECT_EQ(finishedAt, c.finishedFrame) << c.title;
    // Only the file says how to emit; whatever ends has no particle left.
    EXPECT_EQ(most > 0, c.source == Source::File) << c.title;
    EXPECT_LE(most, 50u);
    if (finishedAt) {
        EXPECT_EQ(system->getParticleCount(), 0u);
    }
    // The loop leaves on the frame that first reports finished and runs no further one, so the
    // removal must have happened by that same frame. A system that does not finish keeps its
    // parent even with auto-remove on.
    EXPECT_EQ(system->getParent() == nullptr, c.autoRemove && finishedAt != 0) << c.title;
    // The whole line is compared, path included. One match over the full run proves that the
    // message is not repeated frame by frame.
    std::string missing = std::string("particle file not found: ") + path;
    EXPECT_EQ(std::count(logLines.begin(), logLines.end(), missing),
              c.source == Source::Missing ? 1 : 0);
}

using PT = engine::ParticleSystem::PositionType;
// At 60 frames a second the file's longest life of 0.2 + 0.1 s is 18 frames, so it ends at 30 + 18
// = 48. The manifest emitter is stopped at 60 and its longest life is 1 + 0.5 s, 90 frames, so it
// ends at 150. It makes no particles, so that end follows from the described times and not from a
// count reaching zero.
INSTANTIATE_TEST_SUITE_P(
    Particles, ParticleTest,
    ::testing::Values(
        // 0.5 s of emission (frame 30), then 0.3 s until the last particle is gone.
        ParticleCase{"a file: ends and removes itself when asked", Source::File, true, 0, 48,
                     PT::RELATIVE},
        ParticleCase{"a file: ends and stays when not asked", Source::File, false, 0, 48,
                     PT::RELATIVE},
        ParticleCase{"an endless emitter never ends by itself", Source::Manifest, true, 0, 0,
                     PT::FREE},
        ParticleCase{"stopped, it ends once its last particle dies", Source::Manifest, true, 60,
                     150, PT::FREE},
        ParticleCase{"a missing file: empty, never ends, logged once", Source::Missing, true, 10, 0,
                     PT::FREE}),
    caseName);

// ---- Particles in motion

using Keys = std::vector<std::pair<const char*, float>>;

// Writes small particle files on demand, so that a test states just the keys it depends on and the
// remaining values are the engine's defaults.
class ParticleMotionTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        root = fs::temp_directory_path() / ("tuppel-motion-" + std::to_string(getpid()));
        fs::create_directories(root / "particle");
        engine::Assets::instance().setRoot(root.string());
        scene = runScene();
    }
    void TearDown() override {
        EngineTest::TearDown();
        // The seeds a test sets belong to the platform layer and not to the fixture, so they would
        // carry over into the next test without this reset.
        engine::platform::reset();
        fs::remove_all(root);
    }
    // A particle file of these keys, with the scene as its parent; emitting starts next frame.
    engine::ParticleSystem* emitter(const Keys& keys, engine::Node* parent = nullptr) {
        // Successive calls write to the same file, so a later emitter replaces the keys of an
        // earlier one on disk. A test that needs two different emitters at once would have to
        // allow for that.
        std::ofstream out(root / "particle/test.plist");
        out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>\n";
        for (const auto& [key, value] : keys)
            out << "<key>" << key << "</key><real>" << value << "</real>\n";
        out << "</dict></plist>\n";
        // Closing writes out the buffered text. The stream lives until the function returns, so
        // without this create() could read an empty or partial file.
        out.close();
        auto* system = engine::ParticleSystem::create("particle/test.plist");
        (parent ? parent : scene)->addChild(system);
        return system;
    }
    fs::path root;
    engine::Scene* scene = nullptr;
};

struct EmissionCase {
    const char* title;
    Keys keys;
    int frames;
    std::size_t count;
};
void PrintTo(const EmissionCase& c, std::ostream* os) {
    *os << c.title;
}

class ParticleEmission : public ParticleMotionTest,
                         public ::testing::WithParamInterface<EmissionCase> {};

// Checks the count at one moment, chosen before the first particle's life is over. It therefore
// equals the number emitted so far, capped at the maximum.
TEST_P(ParticleEmission, EmitsAtItsRateUpToItsMaximum) {
    const EmissionCase& c = GetParam();
    auto* system = emitter(c.keys);
    step(c.frames);
    EXPECT_EQ(system->getParticleCount(), c.count);
}

// Ten frames at 30 a second give 10 / 60 * 30 = 5. Sixty frames would give 30, but the maximum of
// 10 stops it. Without a rate, 20 particles over a life of 1 s make 20 a second, so half a second
// gives 10. A missing maximum counts as zero and not as unlimited.
INSTANTIATE_TEST_SUITE_P(
    Particles, ParticleEmission,
    ::testing::Values(
        EmissionCase{"30 a second: 5 in 10 frames",
                     {{"maxParticles", 10}, {"emissionRate", 30}, {"particleLifespan", 2}},
                     10,
                     5},
        EmissionCase{"never more than the maximum",
                     {{"maxParticles", 10}, {"emissionRate", 30}, {"particleLifespan", 2}},
                     60,
                     10},
        EmissionCase{"no rate: the maximum over a life, 20 a second",
                     {{"maxParticles", 20}, {"particleLifespan", 1}},
                     30,
                     10},
        EmissionCase{
            "no maximum: nothing", {{"emissionRate", 30}, {"particleLifespan", 2}}, 30, 0}),
    caseName);

TEST_F(ParticleMotionTest, ParticlesDieAtTheEndOfTheirLife) {
    // One particle a frame for 0.1 s (frames 1 to 6), each living exactly 0.5 s (30 frames).
    auto* system = emitter({{"maxParticles", 100},
                            {"emissionRate", 60},
                            {"particleLifespan", 0.5f},
                            {"duration", 0.1f}});
    // Frames where the count is about to change or just has. The particle born in frame 1 is still
    // there in frame 30 and gone in 31; the last one, born in frame 6, goes in 36.
    const std::vector<std::pair<int, std::size_t>> expected = {
        {6, 6}, {30, 6}, {31, 5}, {35, 1}, {36, 0}};
    for (int f = 1; f <= 36; ++f) {
        step();
        for (const auto& [at, count] : expected)
            if (f == at) {
                EXPECT_EQ(system->getParticleCount(), count) << "frame " << f;
            }
        // Checked on each frame, not just at the end: emission is over after frame 6, but the
        // system must not report finished while a particle still lives.
        EXPECT_EQ(system->isFinished(), f == 36) << "frame " << f;
    }
}

struct MotionCase {
    const char* title;
    Keys keys;
    Vec2 after1s;
    float tolerance;
};
void PrintTo(const MotionCase& c, std::ostream* os) {
    *os << c.title;
}

class ParticleMotion : public ParticleMotionTest,
                       public ::testing::WithParamInterface<MotionCase> {};

// One long-lived particle is followed for a second. Position type 2 ties it to its emitter, so its
// offset holds just its own movement.
TEST_P(ParticleMotion, MovesBySpeedAngleAndGravity) {
    const MotionCase& c = GetParam();
    Keys keys = {
        {"maxParticles", 1}, {"emissionRate", 60}, {"particleLifespan", 5}, {"positionType", 2}};
    // The case's keys go behind the common ones, so the first case, with no keys of its own, runs
    // on the common set alone.
    keys.insert(keys.end(), c.keys.begin(), c.keys.end());
    auto* system = emitter(keys);
    step(61);  // emitted in the first frame, then a second of moving
    ASSERT_EQ(system->getParticleCount(), 1u);
    const Vec2 at = system->getParticles()[0].offset;
    EXPECT_NEAR(at.x, c.after1s.x, c.tolerance) << c.title;
    EXPECT_NEAR(at.y, c.after1s.y, c.tolerance) << c.title;
}

// Under gravity the path is half the acceleration after one second: 40 and -100 give (20, -50),
// and a throw of 100 against -100 gives 100 - 50 = 50. A sum over 60 frames can differ from that
// by about 0.5 * 100 / 60 = 0.83, hence the tolerance of 1. The radial case shrinks from 100 to 0
// over its 5 s of life, so after one second 80 is left, and a quarter turn puts it on the y axis.
// Its gravity key must have no effect.
INSTANTIATE_TEST_SUITE_P(
    Particles, ParticleMotion,
    ::testing::Values(MotionCase{"still without speed or gravity", {}, {0, 0}, 1e-4f},
                      MotionCase{"speed along the angle, counter-clockwise from +x",
                                 {{"speed", 100}, {"angle", 90}},
                                 {0, 100},
                                 0.01f},
                      MotionCase{"gravity pulls from rest",
                                 {{"gravityx", 40}, {"gravityy", -100}},
                                 {20, -50},
                                 1.0f},
                      MotionCase{"a radial emitter circles in to its minimum radius over the life",
                                 {{"emitterType", 1},
                                  {"maxRadius", 100},
                                  {"minRadius", 0},
                                  {"rotatePerSecond", 90},
                                  {"gravityy", -100}},
                                 {0, 80},
                                 0.01f},
                      MotionCase{"gravity against the throw",
                                 {{"speed", 100}, {"angle", 0}, {"gravityx", -100}},
                                 {50, 0},
                                 1.0f}),
    caseName);

// The values run in a straight line over the life. With a life of 1 s, thirty frames after birth
// are the middle: size 10 to 30 gives 20, and rotation 0 to 90 gives 45.
TEST_F(ParticleMotionTest, SizeColourAndRotationGoFromStartToFinishOverALife) {
    auto* system = emitter({{"maxParticles", 1},
                            {"emissionRate", 60},
                            {"particleLifespan", 1},
                            {"startParticleSize", 10},
                            {"finishParticleSize", 30},
                            {"rotationStart", 0},
                            {"rotationEnd", 90},
                            {"startColorRed", 1},
                            {"startColorGreen", 0},
                            {"startColorBlue", 0},
                            {"startColorAlpha", 1},
                            {"finishColorRed", 0},
                            {"finishColorGreen", 0},
                            {"finishColorBlue", 1},
                            {"finishColorAlpha", 0}});
    step();
    ASSERT_EQ(system->getParticleCount(), 1u);
    const auto& born = system->getParticles()[0];
    // A particle is not aged in the frame that emits it, so the first reading must match the start
    // values themselves and not one frame's progress.
    EXPECT_FLOAT_EQ(born.size, 10);
    EXPECT_FLOAT_EQ(born.color.r, 1);
    EXPECT_FLOAT_EQ(born.color.a, 1);
    step(30);
    // The particle is fetched again after the steps and not read through the earlier reference,
    // which would depend on the list keeping its storage.
    const auto& half = system->getParticles()[0];
    EXPECT_NEAR(half.size, 20, 1e-3);
    EXPECT_NEAR(half.rotation, 45, 1e-3);
    EXPECT_NEAR(half.color.r, 0.5, 1e-4);
    EXPECT_NEAR(half.color.g, 0, 1e-4);
    EXPECT_NEAR(half.color.b, 0.5, 1e-4);
    EXPECT_NEAR(half.color.a, 0.5, 1e-4);
}

// Two emitters with the same keys must draw the same numbers, which also means that they do not
// share one running sequence. The second half of the test guards the game's own generators against
// being used up by effects.
TEST_F(ParticleMotionTest, VariancesSpreadReproduciblyWithoutTheGamesRandomness) {
    const Keys keys = {{"maxParticles", 50},
                       {"emissionRate", 600},
                       {"particleLifespan", 3},
                       {"startParticleSize", 10},
                       {"startParticleSizeVariance", 5},
                       {"speed", 50},
                       {"speedVariance", 20},
                       {"angleVariance", 180},
                       {"sourcePositionVariancex", 30}};
    // Draws the next value of both generators and then seeds them again, so they stand where they
    // stood before the draw. If the particles took even one number, the last two checks would see
    // a later value.
    engine::platform::seedCRand(11);
    const int nextRand = engine::platform::crand();
    engine::platform::setDeviceSeed(5);
    const unsigned nextSeed = engine::platform::deviceSeed();
    engine::platform::seedCRand(11);
    engine::platform::setDeviceSeed(5);

    auto* first = emitter(keys);
    auto* second = emitter(keys);
    // At 600 a second ten particles come each frame, so the maximum of 50 is reached in the fifth,
    // and a life of 3 s keeps them all present for the comparison by index.
    step(10);
    ASSERT_EQ(first->getParticleCount(), 50u);
    ASSERT_EQ(second->getParticleCount(), 50u);
    float smallest = 100, largest = 0;
    for (std::size_t i = 0; i < 50; ++i) {
        const auto& a = first->getParticles()[i];
        const auto& b = second->getParticles()[i];
        EXPECT_EQ(a.size, b.size);
        EXPECT_EQ(a.offset, b.offset);
        // The highest speed is 50 + 20 = 70, so ten frames add at most about 11.7 to the 30 of the
        // source spread, whatever angle was drawn.
        EXPECT_LE(std::fabs(a.offset.x), 30 + 70 * 10 / 60.0f)
            << "source spread plus 10 frames at most speed";
        smallest = std::min(smallest, a.size), largest = std::max(largest, a.size);
    }
    EXPECT_GE(smallest, 5);
    EXPECT_LE(largest, 15);
    // The limits above would also hold if all sizes were 10. This asks for more than half of the
    // possible range from 5 to 15.
    EXPECT_GT(largest - smallest, 5) << "sizes spread over their variance";
    // The game's own draws go on as if no particle had been made.
    EXPECT_EQ(engine::platform::crand(), nextRand);
    EXPECT_EQ(engine::platform::deviceSeed(), nextSeed);
}

struct FollowCase {
    const char* title;
    // A float although it stands for a type, because the key list that writes the file holds
    // floats.
    float positionType;
    Vec2 world;  // where the particle is after the holder moved by +50 and the emitter by +20
};
void PrintTo(const FollowCase& c, std::ostream* os) {
    *os << c.title;
}

class ParticleFollow : public ParticleMotionTest,
                       public ::testing::WithParamInterface<FollowCase> {};

// The emitter starts at the holder's origin, world (100, 100), and the particle has no speed, so a
// change in its world position comes from following one of the two nodes.
TEST_P(ParticleFollow, LivingParticlesFollowByPositionType) {
    const FollowCase& c = GetParam();
    auto* holder = engine::Node::create();
    holder->setPosition(100, 100);
    scene->addChild(holder);
    auto* system = emitter({{"maxParticles", 1},
                            {"emissionRate", 60},
                            {"particleLifespan", 5},
                            {"positionType", c.positionType}},
                           holder);
    step(2);
    ASSERT_EQ(system->getParticleCount(), 1u);
    holder->setPosition(150, 100);
    system->setPosition(20, 0);
    step();
    // A particle's offset is kept in a frame that depends on the position type, so it is first
    // brought into the emitter's space and then into the world. For the free type the emitter ends
    // at 170, the particle lies at -70 in its space, and the world x is 100 again.
    const Vec2 inNode = engine::ParticleSystem::particlePosition(
        system->getParticles()[0], system->getParticleFrameToNodeTransform());
    const Vec2 world = system->getNodeToWorldTransform().apply(inNode);
    EXPECT_NEAR(world.x, c.world.x, 1e-3) << c.title;
    EXPECT_NEAR(world.y, c.world.y, 1e-3) << c.title;
}

INSTANTIATE_TEST_SUITE_P(
    Particles, ParticleFollow,
    ::testing::Values(FollowCase{"free: stays where it was emitted", 0, {100, 100}},
                      FollowCase{"relative: follows the holder only", 1, {150, 100}},
                      FollowCase{"grouped: moves with the emitter", 2, {170, 100}}),
    caseName);

// ---- Spinner

class SpinnerTest : public EngineTest {};

// Thirty frames are half a second, so 180 degrees mean one turn a second. Stopping keeps the angle
// reached and does not set it back to 0.
TEST_F(SpinnerTest, TurnsOnlyWhileStarted) {
    engine::Scene* scene = runScene();
    auto* spinner = engine::ActivityIndicator::create();
    scene->addChild(spinner, 100);
    step(30);
    EXPECT_FLOAT_EQ(spinner->getRotation(), 0);
    spinner->startAnimating();
    step(30);
    EXPECT_NEAR(spinner->getRotation(), 180, 0.01);
    spinner->stopAnimating();
    step(30);
    EXPECT_NEAR(spinner->getRotation(), 180, 0.01);
}

}  // namespace
}  // namespace engine_test
