// The grown-up gates and the corner elements no scene creates: the multiplication gate and the
// swipe gate with each action they can open, the more-apps icon with its own multiplication gate,
// and the shop button. A gate passes only on the right answer or the shown swipe, and closes after
// any answer.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>
#include <utility>
#include <vector>

#include "core/Management.h"
#include "engine/director.h"
#include "engine/event_dispatcher.h"
#include "engine/event_listener.h"
#include "engine/label.h"
#include "engine/menu.h"
#include "engine/scene.h"
#include "engine/sprite.h"
#include "front/index_page.h"
#include "front/title_support.h"
#include "parents/gate_question.h"
#include "parents/moreapps.h"
#include "parents/parents.h"
#include "parents/popup_apps.h"
#include "parents/popup_gate.h"
#include "parents/popup_guesture.h"
#include "parents/shop.h"
#include "parents/shop_detail.h"
#include "support/harness.h"

namespace {

using namespace tuppel_test;
using Texts = std::vector<std::string>;
using Answers = std::vector<int>;

// Stands in for the scene beneath: counts every touch that reaches it.
class CountingLayer : public engine::Layer {
public:
    static CountingLayer* create() {
        auto* layer = new CountingLayer();
        layer->init();
        layer->autorelease();
        return layer;
    }
    void onEnter() override {
        auto* listener = engine::EventListenerTouchAllAtOnce::create();
        // This adds one for each began callback, not for each finger, so two fingers landing
        // together count once. The tests mostly need zero, which holds only while the gate above
        // keeps the touches to itself.
        listener->onTouchesBegan = [this](const std::vector<engine::Touch*>&, engine::Event*) {
            ++touches;
        };
        engine::Director::getInstance()
            ->getEventDispatcher()
            ->addEventListenerWithSceneGraphPriority(listener, this);
    }
    int touches = 0;
};

// The language is stored before anything is created, so whatever reads it later finds it. The
// returned layer belongs to the running scene and must not be used after that scene is gone.
CountingLayer* startScene(GameHarness& run, int language = 0) {
    run.storeInt("language", language);
    CountingLayer* layer = CountingLayer::create();
    engine::Scene* scene = engine::Scene::create();
    scene->addChild(layer);
    run.runScene(scene);
    return layer;
}

// Whole lines are compared, not parts of them. Counting a destructor's line shows that an element
// was really destroyed, and how many times, which a search of the scene for it could not.
int logCount(const GameHarness& run, const std::string& line) {
    return static_cast<int>(std::count(run.logLines().begin(), run.logLines().end(), line));
}

// The answer buttons on screen, from left to right.
std::vector<gate_question::answer_item*> answerItems(const GameHarness& run) {
    auto items = run.findAll<gate_question::answer_item>();
    // Each answer sits in a parent of its own, so local positions cannot be compared and the order
    // comes from world x. Index 0, 1 or 2 then means left, middle or right, the same numbering as
    // the arrangement.
    std::sort(items.begin(), items.end(), [](const engine::Node* a, const engine::Node* b) {
        return a->convertToWorldSpaceAR({0, 0}).x < b->convertToWorldSpaceAR({0, 0}).x;
    });
    return items;
}

// The tag carries an answer's number. The label is checked against it on the way, so a button that
// shows one number and stands for another fails in every test that reads the answers.
Answers answerNumbers(const GameHarness& run) {
    Answers numbers;
    for (auto* item : answerItems(run)) {
        numbers.push_back(item->getTag());
        EXPECT_EQ(item->getLabel()->getString(), std::to_string(item->getTag()));
    }
    return numbers;
}

// The question label on a gate's board.
engine::Label* questionOn(engine::Node* board) {
    // Only direct children are looked at. The labels of the answers lie deeper, under their
    // buttons, and so cannot be mistaken for the question.
    for (engine::Node* child : board->getChildren())
        if (auto* label = dynamic_cast<engine::Label*>(child)) return label;
    return nullptr;
}

// The image button under `root` showing `picture`.
engine::MenuItemImage* button(engine::Node* root, const std::string& picture) {
    // The search goes depth first and includes the root itself. It returns the first match, or
    // null when no image button shows the picture.
    if (auto* item = dynamic_cast<engine::MenuItemImage*>(root))
        if (item->getNormalPath() == picture) return item;
    for (engine::Node* child : root->getChildren())
        if (engine::MenuItemImage* found = button(child, picture)) return found;
    return nullptr;
}

// rand() values that give factors a and b (2 to 9) and arrangement k.
std::vector<int> question(int a, int b, int k) {
    // The order is that of the gate's draws: both factors, then the arrangement. The smallest
    // factor is 2, so 3 X 4 in arrangement 1 needs the values 1, 2, 1.
    return {a - 2, b - 2, k};
}

// The random values are queued before the gate exists, so they are in place whenever it draws, and
// the action is set before it shows. The pointer is good only until the gate closes, because
// closing destroys it.
popup_gate* openGate(GameHarness& run, int action, int a, int b, int k) {
    run.scriptRand(question(a, b, k));
    popup_gate* gate = popup_gate::create();
    gate->gateAction = action;
    gate->show();
    return gate;
}

// The host calls made since the first `from`.
Texts sentSince(const GameHarness& run, std::size_t from) {
    // The start is clamped to the length of the list, so a position past the end gives an empty
    // result instead of an invalid range.
    const Texts all = run.hostCallTexts();
    return Texts(all.begin() + static_cast<long>(std::min(from, all.size())), all.end());
}

// Whether a finger put down at `p` would land on a button (a button beneath takes its touch before
// a many-touch listener such as the swipe gate's can see it).
bool onAButton(const GameHarness& run, const engine::Vec2& p) {
    for (auto* item : run.findAll<engine::MenuItem>())
        if (item->isVisible() && item->containsWorldPoint(p)) return true;
    return false;
}

// The flag lives in the shared Management object, not in a gate, so it can still be read after the
// gate that changed it is gone.
bool popupShown() {
    return Management::sharedManagement()->isPopupShown;
}

// ---- Multiplication gate

TEST(GateMultiplication, ShowsTheQuestionAndTheThreeAnswersOfTheDrawnArrangement) {
    // The arrangement is also the place of the product, counted from the left. In arrangement 0
    // the wrong answers take one factor down by one: 3 X 4 gives 2 X 4 = 8 and 3 X 3 = 9. In 1 and
    // 2 they take one up: 4 X 4 = 16 and 3 X 5 = 15. With equal factors both wrong answers are the
    // same number, as in 9 X 9 with 72 twice.
    struct Row {
        int a, b, k;
        const char* question;
        Answers answers;
    };
    const Row rows[] = {
        {3, 4, 0, "3 X 4 = ?", {12, 8, 9}},   {3, 4, 1, "3 X 4 = ?", {16, 12, 15}},
        {3, 4, 2, "3 X 4 = ?", {16, 15, 12}}, {9, 9, 0, "9 X 9 = ?", {81, 72, 72}},
        {2, 2, 2, "2 X 2 = ?", {6, 6, 4}},    {2, 9, 1, "2 X 9 = ?", {27, 18, 20}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.question + std::string(" k ") + std::to_string(row.k));
        // Each row gets a harness of its own, so no gate, log line or queued random value carries
        // over from the row before.
        GameHarness run;
        startScene(run);
        popup_gate* gate = openGate(run, popup_gate::kShopPanel, row.a, row.b, row.k);
        EXPECT_EQ(gate->factorA, row.a);
        EXPECT_EQ(gate->factorB, row.b);
        ASSERT_NE(gate->bg, nullptr);
        engine::Label* label = questionOn(gate->bg);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->getString(), row.question);
        EXPECT_EQ(answerNumbers(run), row.answers);
    }
}

// Language 7 has no board of its own and gets the picture of language 0.
TEST(GateMultiplication, LaysItsBoardOutByTheLanguage) {
    const std::pair<int, const char*> rows[] = {
        {0, "img/moreapps/parents_pop_bg_0.png"},
        {1, "img/moreapps/parents_pop_bg_1.png"},
        {2, "img/moreapps/parents_pop_bg_2.png"},
        {7, "img/moreapps/parents_pop_bg_0.png"},
    };
    for (const auto& [language, picture] : rows) {
        SCOPED_TRACE(language);
        GameHarness run;
        startScene(run, language);
        popup_gate* gate = openGate(run, popup_gate::kShopPanel, 3, 4, 0);
        EXPECT_EQ(gate->getParent(), run.scene());
        EXPECT_EQ(gate->getLocalZOrder(), INT_MAX);
        // The veil must be the first child and lie at order 1, under the board at 5, or it would
        // darken the question as well.
        auto* veil = dynamic_cast<engine::LayerColor*>(gate->getChildren().front());
        ASSERT_NE(veil, nullptr);
        EXPECT_EQ(veil->getColor4B(), engine::Color4B(0, 0, 0, 180));
        EXPECT_EQ(veil->getLocalZOrder(), 1);
        EXPECT_EQ(gate->bg->getPicturePath(), picture);
        EXPECT_EQ(gate->bg->getLocalZOrder(), 5);
        EXPECT_EQ(gate->bg->getPosition(), engine::Vec2(512, 384));

        const engine::Size board = gate->bg->getContentSize();
        engine::Label* label = questionOn(gate->bg);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->getSystemFontName(), "Arial");
        EXPECT_EQ(label->getSystemFontSize(), 60);
        EXPECT_EQ(label->getDimensions(), board);
        EXPECT_EQ(label->getPosition(), engine::Vec2(board.width / 2, 180));
        EXPECT_EQ(label->getColor(), engine::Color3B(0, 0, 0));
        // The answers stand 130 apart around the middle of the board. The place is set on each
        // button's parent, which is why the parent's position is checked below and not the
        // button's.
        const float xs[] = {board.width / 2 - 130, board.width / 2, board.width / 2 + 130};
        auto items = answerItems(run);
        ASSERT_EQ(items.size(), 3u);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(items[i]->getParent()->getParent(), gate->bg);
            EXPECT_EQ(items[i]->getParent()->getPosition(), engine::Vec2(xs[i], 60));
            EXPECT_EQ(items[i]->getLabel()->getSystemFontName(), "Arial");
            EXPECT_EQ(items[i]->getLabel()->getSystemFontSize(), 60);
            EXPECT_EQ(items[i]->getLabel()->getColor(), engine::Color3B(0, 0, 0));
        }
        // Popped in over 0.3 s.
        EXPECT_FLOAT_EQ(gate->bg->getScale(), 0.5f);
        run.advance(0.3);
        EXPECT_FLOAT_EQ(gate->bg->getScale(), 1.0f);
    }
}

// All nine pairs of arrangement and button are tried, so a gate that always accepted one place, or
// only checked one arrangement, would fail. Every answer must close the gate, but only the product
// may open the panel.
TEST(GateMultiplication, OnlyTheProductPassesAndAnyAnswerClosesTheGate) {
    for (int k = 0; k < 3; ++k) {
        for (int tapped = 0; tapped < 3; ++tapped) {
            const bool right = tapped == k;
            SCOPED_TRACE("arrangement " + std::to_string(k) + ", button " + std::to_string(tapped));
            GameHarness run;
            CountingLayer* scene = startScene(run);
            openGate(run, popup_gate::kShopPanel, 3, 4, k);
            // The board takes 0.3 s to reach full size; waiting longer than that lets the tap meet
            // the buttons where they come to rest.
            run.advance(0.5);
            run.tapNode(answerItems(run)[tapped]);

            EXPECT_EQ(run.effectsPlayed(), Texts{kPop});
            EXPECT_EQ(run.logged("right"), right);
            // Exactly one destructor line means the gate was freed, not just hidden, and not left
            // alive by a forgotten reference.
            EXPECT_EQ(logCount(run, "popup_gate::~popup_gate()"), 1);
            EXPECT_EQ(run.find<popup_gate>(), nullptr);
            EXPECT_EQ(run.find<shop_detail>() != nullptr, right) << "the shop panel opens";
            EXPECT_EQ(scene->touches, 0);
        }
    }
}

TEST(GateMultiplication, ATouchEndingOffTheBoardClosesItAndNoTouchGetsThrough) {
    GameHarness run;
    CountingLayer* scene = startScene(run);
    popup_gate* gate = openGate(run, popup_gate::kShopPanel, 3, 4, 0);
    run.advance(0.5);
    // The box is read after the pop-in, since it follows the scale and would be too small while
    // the board is still growing.
    const engine::Rect board = gate->bg->getBoundingBox();

    // On the board but on no answer: nothing happens.
    run.tap(board.getMidX(), board.getMaxY() - 10);
    // Begun on the board, ended off it: that closes it too.
    run.touchDown(1, board.getMidX(), board.getMaxY() - 10);
    run.touchMove(1, board.getMidX(), board.getMaxY() + 50);
    // Leaving the board with the finger still down changes nothing; the gate decides when the
    // finger lifts, by where it lifts.
    EXPECT_EQ(run.find<popup_gate>(), gate);
    run.touchUp(1, board.getMidX(), board.getMaxY() + 50);
    EXPECT_EQ(logCount(run, "popup_gate::~popup_gate()"), 1);
    EXPECT_EQ(scene->touches, 0);
    EXPECT_TRUE(run.effectsPlayed().empty());
    EXPECT_FALSE(run.logged("right"));
    EXPECT_EQ(run.find<shop_detail>(), nullptr);

    // A plain tap off the board.
    openGate(run, popup_gate::kShopPanel, 3, 4, 0);
    // There is no wait for the pop-in here. The log still holds the first gate's destructor line,
    // so the count goes to two.
    run.tap(10, 10);
    EXPECT_EQ(logCount(run, "popup_gate::~popup_gate()"), 2);
    EXPECT_EQ(scene->touches, 0);
}

// The opener of a parents' page gate blocks the title page's buttons the way its parents button
// does, then opens the gate.
popup_gate* openParentsGate(GameHarness& run, index_page* title, int answerPosition) {
    title->parentsOpen = true;
    // The question is always 6 X 7, and the position given is both the arrangement and the index
    // of the button that passes.
    popup_gate* gate = openGate(run, popup_gate::kParentsPage, 6, 7, answerPosition);
    run.advance(0.5);
    return gate;
}

TEST(GateMultiplication, RightAnswerOpensTheParentsPageWhichKeepsBothItsFlags) {
    GameHarness run;
    index_page* title = launchToTitle(run);
    ASSERT_NE(title, nullptr);
    run.advance(2.5);
    openParentsGate(run, title, 1);
    run.tapNode(answerItems(run)[1]);
    run.advance(0.3);

    EXPECT_TRUE(run.logged("right"));
    EXPECT_EQ(logCount(run, "popup_gate::~popup_gate()"), 1);
    // The page rests at y 768, one screen height above, while closed, and at 0 while open. The 0.3
    // s waited before this is enough for the slide.
    EXPECT_EQ(title->parentsPage->getPosition(), engine::Vec2(0, 0)) << "the page slid down";
    EXPECT_TRUE(title->parentsOpen);
    EXPECT_TRUE(popupShown()) << "the closing gate leaves the open page's flag";

    // So the title's apps button stays silent under the open page, as it does when the parents
    // button opens the page.
    const std::size_t calls = run.hostCallTexts().size();
    // The count of host calls is taken just before this tap, so calls made while the title started
    // do not matter.
    run.tapNode(buttonShowing(run, kAppsButton));
    EXPECT_EQ(run.hostCallTexts().size(), calls);

    run.tapNode(buttonShowing(run, kCloseButton));
    run.advance(0.3);
    // The page's own close button is what releases both flags. Had the gate cleared them when it
    // closed, the title's buttons would have worked under the open page.
    EXPECT_FALSE(title->parentsOpen);
    EXPECT_FALSE(popupShown());
}

TEST(GateMultiplication, WrongAnswerForTheParentsPageClearsWhatItsOpenerSet) {
    GameHarness run;
    index_page* title = launchToTitle(run);
    ASSERT_NE(title, nullptr);
    run.advance(2.5);
    openParentsGate(run, title, 0);
    // The helper sets only the title's flag. This one is raised by hand so that finding it false
    // at the end proves that the closing gate cleared it.
    Management::sharedManagement()->isPopupShown = true;
    // Arrangement 0 has the product on the left, so the rightmost button is a wrong answer.
    run.tapNode(answerItems(run)[2]);
    run.advance(0.3);

    EXPECT_FALSE(run.logged("right"));
    EXPECT_EQ(logCount(run, "popup_gate::~popup_gate()"), 1);
    EXPECT_EQ(title->parentsPage->getPosition(), engine::Vec2(0, 768));
    EXPECT_FALSE(title->parentsOpen);
    EXPECT_FALSE(popupShown());
}

TEST(GateMultiplication, RightAnswerForTheAppPageAsksTheHostAndAWrongOneDoesNot) {
    for (bool right : {true, false}) {
        SCOPED_TRACE(right ? "right" : "wrong");
        GameHarness run;
        index_page* title = launchToTitle(run);
        ASSERT_NE(title, nullptr);
        run.advance(2.5);
        title->parentsOpen = true;
        Management::sharedManagement()->isPopupShown = true;
        openGate(run, popup_gate::kCompanyApp, 5, 8, 2);
        run.advance(0.5);
        const std::size_t calls = run.hostCallTexts().size();
        // The gate was opened with arrangement 2, so 5 X 8 = 40 is the rightmost button and the
        // leftmost one is wrong.
        run.tapNode(answerItems(run)[right ? 2 : 0]);

        const Texts sent = sentSince(run, calls);
        EXPECT_EQ(sent, right ? (Texts{"trackEvent(202)", "openrecompanyapp()"}) : Texts{});
        EXPECT_EQ(run.logged("Management::openCompanyApp() android"), right);
        // Both flags are cleared after the right answer too, unlike for the parents' page: the
        // host is asked and no page of the title stays open to hold them.
        EXPECT_FALSE(title->parentsOpen);
        EXPECT_FALSE(popupShown());
        EXPECT_EQ(run.find<popup_gate>(), nullptr);
    }
}

// ---- Swipe gate

popup_guesture* openSwipeGate(GameHarness& run, int direction, int action = 0) {
    // Direction 1 is up and 2 is down, and the draw is one less: a random 0 shows up, 1 shows
    // down. The 0.3 s lets the board reach full size before any finger lands.
    run.scriptRand({direction - 1});
    popup_guesture* gate = popup_guesture::create();
    gate->gateAction = action;
    gate->show();
    run.advance(0.3);
    return gate;
}

// The instruction's file name holds the direction first and the language last: tx_02_1 is down in
// language 1.
TEST(GateSwipe, ShowsTheDirectionToSwipeInTheLanguage) {
    struct Row {
        int language, direction;
        const char* board;
        const char* instruction;
    };
    const Row rows[] = {
        {0, 1, "img/index_page/parents_pop_bg_0.png", "img/index_page/parents_pop_tx_01_0.png"},
        {1, 2, "img/index_page/parents_pop_bg_1.png", "img/index_page/parents_pop_tx_02_1.png"},
        {2, 1, "img/index_page/parents_pop_bg_2.png", "img/index_page/parents_pop_tx_01_2.png"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.instruction);
        GameHarness run;
        startScene(run, row.language);
        popup_guesture* gate = openSwipeGate(run, row.direction);
        EXPECT_EQ(gate->direction, row.direction);
        EXPECT_EQ(gate->getParent(), run.scene());
        EXPECT_EQ(gate->getLocalZOrder(), INT_MAX);
        auto* veil = dynamic_cast<engine::LayerColor*>(gate->getChildren().front());
        ASSERT_NE(veil, nullptr);
        EXPECT_EQ(veil->getColor4B(), engine::Color4B(255, 255, 255, 100));
        ASSERT_NE(gate->bg, nullptr);
        EXPECT_EQ(gate->bg->getPicturePath(), row.board);
        EXPECT_EQ(gate->bg->getPosition(), engine::Vec2(512, 384));
        EXPECT_FLOAT_EQ(gate->bg->getScale(), 1.0f);
        const engine::Size board = gate->bg->getContentSize();
        std::vector<engine::Node*> pictures = run.findByPicture(row.instruction);
        ASSERT_EQ(pictures.size(), 1u);
        EXPECT_EQ(pictures[0]->getParent(), gate->bg);
        EXPECT_EQ(pictures[0]->getPosition(), engine::Vec2(board.width / 2, board.height / 2 - 40));
    }
}

// A pass needs more than 100 in the shown direction: from 300, reaching 401 passes and 400 does
// not. Either finger may do it, but both must have gone down in one event. A null passLine marks a
// row where the gate must stay.
TEST(GateSwipe, PassesOnlyOnTwoFingersDownTogetherAndOneMovedTheShownWay) {
    struct Row {
        const char* what;
        int direction;
        bool together;
        engine::Vec2 first, second;
        int movedFinger;
        float toY;
        const char* passLine;
    };
    const Row rows[] = {
        {"first finger up 101", 1, true, {400, 300}, {600, 300}, 0, 401, "up"},
        {"second finger up 101", 1, true, {400, 300}, {600, 300}, 1, 401, "up"},
        {"up exactly 100", 1, true, {400, 300}, {600, 300}, 0, 400, nullptr},
        {"down 101", 2, true, {400, 300}, {600, 300}, 0, 199, "down"},
        {"second finger down 150", 2, true, {400, 300}, {600, 500}, 1, 350, "down"},
        {"down when up is shown", 1, true, {400, 300}, {600, 300}, 0, 150, nullptr},
        {"up when down is shown", 2, true, {400, 300}, {600, 300}, 0, 450, nullptr},
        // Measured from its own start: the higher finger barely moves, yet stands 210 above
        // the other finger's start.
        {"higher finger up 10", 1, true, {400, 200}, {600, 400}, 1, 410, nullptr},
        {"lower finger down 10", 2, true, {400, 200}, {600, 400}, 0, 190, nullptr},
        {"fingers down one after the other", 1, false, {400, 300}, {600, 300}, 0, 450, nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        GameHarness run;
        startScene(run);
        openSwipeGate(run, row.direction);
        if (row.together) {
            run.multiDown({{0, row.first}, {1, row.second}});
        } else {
            run.touchDown(0, row.first.x, row.first.y);
            run.touchDown(1, row.second.x, row.second.y);
        }
        const engine::Vec2 from = row.movedFinger == 0 ? row.first : row.second;
        // The way is covered in two steps, each shorter than the limit: 300 to 350.5 to 401 is
        // 50.5 twice. The gate passes only if it measures from where the finger went down and not
        // from its last position.
        run.touchMove(row.movedFinger, from.x, (from.y + row.toY) / 2);
        run.touchMove(row.movedFinger, from.x, row.toY);

        const bool passed = row.passLine != nullptr;
        // No finger has been lifted yet, so a swipe that does not pass leaves the gate open, with
        // no destructor line and no sound.
        EXPECT_EQ(logCount(run, "popup_guesture::~popup_guesture()"), passed ? 1 : 0);
        EXPECT_EQ(run.effectsPlayed(), passed ? Texts{kPop} : Texts{});
        if (passed) {
            EXPECT_TRUE(run.logged(row.passLine));
        }
        EXPECT_FALSE(run.logged(row.direction == 1 ? "down" : "up"));
        EXPECT_EQ(run.logged("2 touch"), row.together);
        // The bracketed number is how many fingers came in one event. Two fingers put down one
        // after the other give "[1]" and never "2 touch", even though both are down at the end.
        EXPECT_TRUE(run.logged(row.together ? "[2]" : "[1]"));
    }
}

TEST(GateSwipe, PassingOpensTheParentsPageOrTheAppPage) {
    for (int action : {popup_guesture::kParentsPage, popup_guesture::kCompanyApp}) {
        SCOPED_TRACE(action);
        GameHarness run;
        index_page* title = launchToTitle(run);
        ASSERT_NE(title, nullptr);
        run.advance(2.5);
        title->parentsOpen = true;
        openSwipeGate(run, 1, action);
        const std::size_t calls = run.hostCallTexts().size();
        // This guards the test itself: if the title's layout put a button under either point, that
        // button would take the touch and the swipe would fail for the wrong reason.
        ASSERT_FALSE(onAButton(run, {150, 300}) || onAButton(run, {300, 300}));
        run.multiDown({{0, {150, 300}}, {1, {300, 300}}});
        run.touchMove(0, 150, 450);
        run.advance(0.3);

        EXPECT_EQ(logCount(run, "popup_guesture::~popup_guesture()"), 1);
        const Texts sent = sentSince(run, calls);
        // For the parents' page the flags stay up because the open page holds them, and the host
        // hears nothing. For the app page the title's page stays away and its flag is released.
        if (action == popup_guesture::kParentsPage) {
            EXPECT_EQ(title->parentsPage->getPosition(), engine::Vec2(0, 0));
            EXPECT_TRUE(title->parentsOpen);
            EXPECT_TRUE(popupShown());
            EXPECT_TRUE(sent.empty());
        } else {
            EXPECT_EQ(title->parentsPage->getPosition(), engine::Vec2(0, 768));
            EXPECT_FALSE(title->parentsOpen);
            EXPECT_EQ(sent, (Texts{"trackEvent(202)", "openrecompanyapp()"}));
        }
    }
}

TEST(GateSwipe, LiftingAFingerFirstClosesItAndClearsTheTitlesFlag) {
    GameHarness run;
    index_page* title = launchToTitle(run);
    ASSERT_NE(title, nullptr);
    run.advance(2.5);
    title->parentsOpen = true;
    openSwipeGate(run, 1, popup_guesture::kParentsPage);
    ASSERT_FALSE(onAButton(run, {150, 300}) || onAButton(run, {300, 300}));
    // The title has played sounds of its own by now, so only those after this point are searched
    // for the sound of a pass.
    const std::size_t sounds = run.audio().size();
    run.multiDown({{0, {150, 300}}, {1, {300, 300}}});
    // This is 50 up, in the right direction but short of the limit, so the gate is still waiting
    // when the second finger lifts.
    run.touchMove(0, 150, 350);
    run.touchUp(1, 300, 300);
    EXPECT_EQ(logCount(run, "popup_guesture::~popup_guesture()"), 1);
    EXPECT_FALSE(title->parentsOpen);
    // The other finger goes on moving up, with no gate left to pass.
    run.touchMove(0, 150, 500);
    // The finger ends 200 above its start, which would have been a pass had the gate still been
    // listening.
    run.touchUp(0, 150, 500);
    run.advance(0.3);
    EXPECT_EQ(title->parentsPage->getPosition(), engine::Vec2(0, 768));
    const Texts played = run.effectsPlayed(sounds);
    EXPECT_EQ(std::count(played.begin(), played.end(), kPop), 0) << "no pass";
}

// ---- More-apps icon and its gate

moreapps* addMoreApps(GameHarness& run, engine::Node* parent, int randValue) {
    // The value is queued before the icon is created, as its app is drawn from it. The 2.5 s lets
    // the icon finish rising, so its scale and place can be checked and tapped.
    run.scriptRand({randValue});
    moreapps* icon = moreapps::create();
    parent->addChild(icon, 990);
    run.advance(2.5);
    return icon;
}

// The app is the random value modulo 6, plus 1: 5 gives 6, 6 wraps round to 1, and 17 leaves 5 and
// gives 6.
TEST(GateMoreApps, IconShowsOneOfSixAppsRisenIntoTheCorner) {
    const std::pair<int, int> rows[] = {{0, 1}, {3, 4}, {5, 6}, {6, 1}, {17, 6}};
    for (const auto& [randValue, app] : rows) {
        SCOPED_TRACE(randValue);
        GameHarness run;
        CountingLayer* scene = startScene(run);
        moreapps* icon = addMoreApps(run, scene, randValue);
        EXPECT_EQ(icon->appNo, app);
        ASSERT_NE(icon->iconItem, nullptr);
        EXPECT_EQ(icon->iconItem->getNormalPath(),
                  "img/moreapps/icon_" + std::to_string(app) + ".png");
        EXPECT_FLOAT_EQ(icon->iconItem->getScale(), 1.0f);
        EXPECT_EQ(icon->iconItem->getParent()->getLocalZOrder(), 12);
        // World coordinates are compared, because the item's own position is relative to its
        // parent.
        EXPECT_EQ(icon->iconItem->convertToWorldSpaceAR({0, 0}), engine::Vec2(1024 - 90, 90));
        EXPECT_TRUE(run.logged("moreapps"));
        icon->removeFromParent();
        EXPECT_EQ(logCount(run, "moreapps::~moreapps()"), 1);
    }
}

TEST(GateMoreApps, TapAsksAGrownUpAndOnlyTheRightAnswerAsksTheHostForThatApp) {
    GameHarness run;
    CountingLayer* scene = startScene(run);
    moreapps* icon = addMoreApps(run, scene, 3);

    // The wrong answer comes first and the same icon is used again, so this also shows that a
    // failed try leaves the icon working.
    for (bool right : {false, true}) {
        SCOPED_TRACE(right ? "right" : "wrong");
        const std::size_t calls = run.hostCallTexts().size();
        const std::size_t sounds = run.audio().size();
        // The tap itself creates the gate, so its question must be queued before the tap. For 7 X
        // 3 in arrangement 1 the answers are 8 X 3 = 24, the product 21 and 7 X 4 = 28.
        run.scriptRand(question(7, 3, 1));
        run.tapNode(icon->iconItem);
        popup_apps* gate = run.find<popup_apps>();
        ASSERT_NE(gate, nullptr);
        // The icon drew 3, which is app 4. The gate must carry that number, as it is what the host
        // is asked for after the right answer.
        EXPECT_EQ(gate->index, 4);
        EXPECT_EQ(gate->getLocalZOrder(), INT_MAX);
        EXPECT_EQ(gate->bg->getPicturePath(), "img/moreapps/parents_pop_bg_0.png");
        EXPECT_EQ(questionOn(gate->bg)->getString(), "7 X 3 = ?");
        EXPECT_EQ(answerNumbers(run), (Answers{24, 21, 28}));
        EXPECT_TRUE(run.hostCallTexts().size() == calls) << "nothing before the answer";
        run.advance(0.5);
        run.tapNode(answerItems(run)[right ? 1 : 0]);

        EXPECT_EQ(run.effectsPlayed(sounds), (Texts{kPop, kPop})) << "the icon's, the answer's";
        const Texts sent = sentSince(run, calls);
        EXPECT_EQ(sent, right ? (Texts{"trackEvent(1000)", "moreapps(4)"}) : Texts{});
        EXPECT_EQ(run.find<popup_apps>(), nullptr);
    }
    EXPECT_EQ(logCount(run, "popup_apps::~popup_apps()"), 2);
    EXPECT_EQ(scene->touches, 0);

    // Off the board closes it unanswered.
    run.tapNode(icon->iconItem);
    run.tap(10, 10);
    // The two gates answered in the loop and this one make three. No question is queued for it,
    // because it closes without an answer.
    EXPECT_EQ(logCount(run, "popup_apps::~popup_apps()"), 3);
    EXPECT_EQ(scene->touches, 0);
}

TEST(GateMoreApps, ChinaMarketAsksTheHostAtOnceWithoutAGate) {
    GameHarness run;
    // The setting is stored before the scene and the icon are made, so it is in force from the
    // start.
    run.storeBool("ChinaMarket", true);
    CountingLayer* scene = startScene(run);
    moreapps* icon = addMoreApps(run, scene, 2);
    run.tapNode(icon->iconItem);
    // The icon shows app 3 for the drawn 2, yet the host is given 0: in this market the request
    // does not depend on the icon shown.
    EXPECT_EQ(run.hostCallTexts(), (Texts{"trackEvent(1000)", "moreapps(0)"}));
    EXPECT_EQ(run.effectsPlayed(), Texts{kPop});
    EXPECT_EQ(run.find<popup_apps>(), nullptr);
}

// ---- Shop button

TEST(GateShopButton, RisesAtFourFifthsAndOpensTheMakersAppsPanel) {
    GameHarness run;
    CountingLayer* scene = startScene(run);
    shop* shopButton = shop::create();
    scene->addChild(shopButton, 990);
    run.advance(2.5);
    EXPECT_TRUE(run.logged("shop"));
    ASSERT_NE(shopButton->shopItem, nullptr);
    EXPECT_EQ(shopButton->shopItem->getNormalPath(), "img/shop/shop_bt02_00.png");
    EXPECT_FLOAT_EQ(shopButton->shopItem->getScale(), 0.8f);
    EXPECT_EQ(shopButton->shopItem->convertToWorldSpaceAR({0, 0}), engine::Vec2(1024 - 90, 90));

    run.tapNode(shopButton->shopItem);
    EXPECT_EQ(run.effectsPlayed(), Texts{kPop});
    EXPECT_TRUE(run.hostCallTexts().empty()) << "no gate and no host call of its own";
    // The panel needs time to come in before a button on it can be tapped where it rests.
    run.advance(1.0);
    auto* panel = run.find<shop_detail>();
    ASSERT_NE(panel, nullptr);

    // The panel is the one that asks the host.
    run.tapNode(button(panel->bg, "img/moreapps/icon_1.png"));
    EXPECT_EQ(run.hostCallTexts(), (Texts{"trackEvent(20001)", "crosspromotion(1)"}));

    // The button is removed while its panel has been opened, and must still be destroyed exactly
    // once, so the panel may not keep it alive.
    shopButton->removeFromParent();
    EXPECT_EQ(logCount(run, "shop::~shop()"), 1);
}

}  // namespace
