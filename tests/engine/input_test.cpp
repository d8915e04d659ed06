// Touch and key dispatch: who is asked first, what a claim and a swallow do, and a dispatch that
// survives handlers removing, destroying and adding listeners while it runs.
#include <gtest/gtest.h>

#include <climits>
#include <map>

#include "engine/action.h"
#include "engine/menu.h"
#include "touch_fixture.h"

namespace engine_test {
namespace {

using engine::TouchPhase;
using Claim = Box::Claim;

// Two to the 31st is one more than INT_MAX, so this value cannot pass through an int. A float
// holds it exactly, because it is a power of two.
constexpr float kMenuGlobalZ = 2147483648.0f;

// gtest accepts letters, digits and underscores in a parameterized test's name, and the names must
// be unique. The titles contain spaces and commas, so the index names the case (case0, case1) and
// the title appears through PrintTo and the failure message.
const auto caseName = [](const auto& param) { return "case" + std::to_string(param.index); };

// ---- Priority, claim and swallow between overlapping objects and the layer's listener

struct BoxSpec {
    const char* name;
    // Looked up by name among the boxes already built, so a parent must stand earlier in the list
    // than its children. An unknown name makes map::at throw.
    const char* parent;  // "" for the scene layer
    int z;
    float globalZ;
    Claim claim;
    bool swallow;
    bool visible;
};

struct OrderCase {
    const char* title;
    std::vector<BoxSpec> boxes;
    const char* expected;  // journal of one tap on the spot where all boxes overlap
};

// gtest finds this by argument-dependent lookup, so it must stay in the namespace of OrderCase.
// Without it a failing case would be shown as raw bytes.
void PrintTo(const OrderCase& c, std::ostream* os) {
    *os << c.title;
}

class TouchOrderTest : public TouchTest, public ::testing::WithParamInterface<OrderCase> {};

// Builds the tree a case describes, taps once where all its boxes overlap, and compares the whole
// journal. A wrong order, a missing call and a surplus call therefore all fail the same
// comparison.
TEST_P(TouchOrderTest, OneTap) {
    std::map<std::string, engine::Node*> nodes;
    for (const BoxSpec& s : GetParam().boxes) {
        engine::Node* parent = *s.parent ? nodes.at(s.parent) : layer;
        Box* b = Box::create(s.name, &journal, s.claim, s.swallow);
        // Children are placed on their parent's centre, so every box covers the tapped spot.
        b->setPosition(parent == layer ? engine::Vec2(512, 384) : engine::Vec2(100, 100));
        b->setGlobalZOrder(s.globalZ);
        b->setVisible(s.visible);
        parent->addChild(b, s.z);
        nodes[s.name] = b;
    }
    tap(512, 384);
    EXPECT_EQ(joined(journal), GetParam().expected) << GetParam().title;
}

// In the expected journals "asked" is a box that refused the touch and "began" one that claimed
// it. The number after a layer entry is how many touches that one call carried. In the second case
// neither box swallows, so began runs top, bottom, layer, and ended repeats that order. In the
// first case top swallows, so neither bottom nor the layer appears at all.
INSTANTIATE_TEST_SUITE_P(
    Dispatch, TouchOrderTest,
    ::testing::Values(
        OrderCase{"a swallowing claim keeps the touch from everything asked after it",
                  {{"top", "", 2, 0, Claim::Inside, true, true},
                   {"bottom", "", 1, 0, Claim::Inside, true, true}},
                  "top:began top:ended"},
        OrderCase{"a claim without swallowing lets the touch go on, to the layer as well",
                  {{"top", "", 2, 0, Claim::Inside, false, true},
                   {"bottom", "", 1, 0, Claim::Inside, false, true}},
                  "top:began bottom:began layer:began(1) top:ended bottom:ended layer:ended(1)"},
        OrderCase{"a swallowing listener that refuses blocks nothing",
                  {{"top", "", 2, 0, Claim::Never, true, true},
                   {"bottom", "", 1, 0, Claim::Inside, false, true}},
                  "top:asked bottom:began layer:began(1) bottom:ended layer:ended(1)"},
        OrderCase{"a higher global z is asked first, whatever the tree says",
                  {{"high", "", 1, kMenuGlobalZ, Claim::Inside, true, true},
                   {"low", "", 5, 0, Claim::Inside, true, true}},
                  "high:began high:ended"},
        OrderCase{"equal z: the one added later is on top",
                  {{"first", "", 3, 0, Claim::Inside, true, true},
                   {"second", "", 3, 0, Claim::Inside, true, true}},
                  "second:began second:ended"},
        OrderCase{"children above their parent first, children at negative z after it",
                  {{"parent", "", 1, 0, Claim::Inside, false, true},
                   {"above", "parent", 0, 0, Claim::Inside, false, true},
                   {"below", "parent", -1, 0, Claim::Inside, false, true}},
                  "above:began parent:began below:began layer:began(1) above:ended parent:ended "
                  "below:ended "
                  "layer:ended(1)"},
        OrderCase{"z INT_MAX against z -1 compares without overflow",
                  {{"low", "", -1, 0, Claim::Inside, true, true},
                   {"max", "", INT_MAX, 0, Claim::Inside, true, true}},
                  "max:began max:ended"},
        OrderCase{"a hidden object's listener is still asked (the game tests visibility itself)",
                  {{"hidden", "", 2, 0, Claim::Inside, true, false},
                   {"bottom", "", 1, 0, Claim::Inside, true, true}},
                  "hidden:began hidden:ended"}),
    caseName);

// ---- A claim follows its touch, not the finger's position

struct DragCase {
    const char* title;
    // The first point is the press and the later ones are moves, with the lift at the last point.
    // Three points thus give one began, two moved and one ended.
    std::vector<engine::Vec2> path;
    const char* expected;
};

void PrintTo(const DragCase& c, std::ostream* os) {
    *os << c.title;
}

class TouchDragTest : public TouchTest, public ::testing::WithParamInterface<DragCase> {};

// The boxes lie 400 apart, so no point of a path is inside both. B was added last and is asked
// first, which is why "B:asked" opens both journals. Whoever claims at the press gets the later
// phases, even when the finger has reached the other box.
TEST_P(TouchDragTest, ClaimStaysWithTheFirstAnswer) {
    addBox(layer, "A", 300, 384);
    addBox(layer, "B", 700, 384);
    drag(GetParam().path);
    EXPECT_EQ(joined(journal), GetParam().expected) << GetParam().title;
}

INSTANTIATE_TEST_SUITE_P(
    Dispatch, TouchDragTest,
    ::testing::Values(
        DragCase{"a touch that begins beside an object and slides over it brings it nothing",
                 {{80, 384}, {300, 384}, {310, 390}},
                 "B:asked A:asked layer:began(1) layer:moved(1) layer:moved(1) layer:ended(1)"},
        DragCase{"a drag that starts on one object and passes over another stays with the first",
                 {{300, 384}, {500, 384}, {700, 384}},
                 "B:asked A:began A:moved A:moved A:ended"}),
    caseName);

// ---- Several touches in one platform event

TEST_F(TouchTest, AllAtOnceListenersGetOneCallWithTheTouchesNobodySwallowed) {
    // Finger 0 lands on the box and finger 1 far from it. The box is asked about each finger in
    // turn, claims and swallows the first and refuses the second. Only then does the layer get its
    // single call, with the one touch that is left.
    addBox(layer, "A", 300, 384);
    director()->getEventDispatcher()->dispatchTouches(TouchPhase::Began,
                                                      {{0, {300, 384}}, {1, {800, 100}}});
    director()->getEventDispatcher()->dispatchTouches(TouchPhase::Moved,
                                                      {{0, {310, 384}}, {1, {810, 100}}});
    director()->getEventDispatcher()->dispatchTouches(TouchPhase::Ended,
                                                      {{0, {310, 384}}, {1, {810, 100}}});
    EXPECT_EQ(joined(journal),
              "A:began A:asked layer:began(1) A:moved layer:moved(1) A:ended layer:ended(1)")
        << "the moves of the swallowed finger must not reach the layer";

    journal.clear();
    // Now both fingers miss the box, so the layer receives them together: one call with a count of
    // 2, not two calls with a count of 1.
    director()->getEventDispatcher()->dispatchTouches(TouchPhase::Began,
                                                      {{0, {800, 500}}, {1, {800, 100}}});
    EXPECT_EQ(joined(journal), "A:asked A:asked layer:began(2)");
}

TEST_F(TouchTest, ACancelledTouchEndsItsClaimWithoutCallingTheObject) {
    addBox(layer, "A", 300, 384);
    down(300, 384);
    send(TouchPhase::Cancelled, 0, 300, 384);
    // After the cancel the touch no longer exists, so this move and the lift find no claim to
    // follow. Nothing may be added to the journal, neither by the box nor by the layer.
    move(310, 384);
    up(310, 384);
    EXPECT_EQ(joined(journal), "A:began");
}

TEST_F(TouchTest, AnIdReusedAfterALostEndIsANewTouch) {
    // Input was off when the first finger lifted: its end never came. The same id lands again
    // beside the box, which must not hear that new touch's end as its own.
    addBox(layer, "A", 300, 384);
    down(300, 384);
    // The same id goes down again with no lift in between, so the old claim has to be dropped
    // here. If it stayed, the lift below would add "A:ended" for a touch that A refused.
    down(900, 100);
    up(900, 100);
    EXPECT_EQ(joined(journal), "A:began A:asked layer:began(1) layer:ended(1)");
}

TEST_F(TouchTest, AListenerIsLiveOnlyWhileItsNodeIsOnStage) {
    Popup* popup = Popup::create("popup", &journal);
    popup->listen([](Popup*) { return true; });  // registered before entry, as in init
    tap(10, 10);
    scene->addChild(popup, INT_MAX);
    tap(10, 10);
    // Once the popup leaves the scene, its parent's reference is gone. This extra one keeps it
    // alive through the tap made while it is off stage, and it is given back after the scene holds
    // the popup again.
    popup->retain();
    popup->removeFromParentAndCleanup(false);
    tap(10, 10);
    scene->addChild(popup, INT_MAX);
    popup->release();
    tap(10, 10);
    // The four taps alternate: before entry the layer hears the tap, on stage the popup swallows
    // it, off stage the layer hears it again, and after the return the popup does. The listener
    // was registered once, so removal without cleanup must keep it for the second entry.
    EXPECT_EQ(joined(journal),
              "layer:began(1) layer:ended(1) popup:began popup:ended layer:began(1) layer:ended(1) "
              "popup:began popup:ended");
    popup->dismiss();
}

// ---- Handlers that remove, destroy and add while the dispatch runs

struct RemovalCase {
    const char* title;
    bool inBegan;      // removes itself in began, else in ended
    bool claimsAfter;  // what its began answers after removing itself
    const char* expected;
};

void PrintTo(const RemovalCase& c, std::ostream* os) {
    *os << c.title;
}

class SelfRemovalTest : public TouchTest, public ::testing::WithParamInterface<RemovalCase> {};

TEST_P(SelfRemovalTest, TheRestOfTheDispatchGoesOn) {
    const RemovalCase& c = GetParam();
    bool destroyed = false;
    // It does not swallow, so bottom and the layer are due their calls for the same touch. That
    // makes it visible whether the removal of top disturbs the listeners that come after it.
    Box* top = Box::create("top", &journal, Claim::Inside, false, &destroyed);
    top->setPosition(512, 384);
    layer->addChild(top, 2);
    addBox(layer, "bottom", 512, 384, 1, Claim::Inside, false);
    if (c.inBegan) {
        top->beganHook = [&c](Box* self, engine::Touch*) {
            self->removeFromParentAndCleanup(true);
            return c.claimsAfter;
        };
    } else {
        top->endedHook = [](Box* self, engine::Touch*) { self->removeFromParentAndCleanup(true); };
    }
    step();  // the autorelease pool lets go: the parent holds the only reference
    // Two points make one press, one move and one lift. A box removed in began must show no moved
    // or ended afterwards, while one removed in ended has all three.
    drag({{512, 384}, {520, 384}});
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(joined(journal), c.expected) << c.title;

    journal.clear();
    // A second tap on the same spot shows that the listener went with its node: top is not even
    // asked.
    tap(512, 384);
    EXPECT_EQ(joined(journal), "bottom:began layer:began(1) bottom:ended layer:ended(1)");
}

INSTANTIATE_TEST_SUITE_P(
    Dispatch, SelfRemovalTest,
    ::testing::Values(
        RemovalCase{
            "removed in began, refusing", true, false,
            "top:began bottom:began layer:began(1) bottom:moved layer:moved(1) bottom:ended "
            "layer:ended(1)"},
        RemovalCase{
            "removed in began, then claiming: no move or end for a claim whose node is gone", true,
            true,
            "top:began bottom:began layer:began(1) bottom:moved layer:moved(1) bottom:ended "
            "layer:ended(1)"},
        RemovalCase{
            "removed in ended", false, true,
            "top:began bottom:began layer:began(1) top:moved bottom:moved layer:moved(1) top:ended "
            "bottom:ended layer:ended(1)"}),
    caseName);

TEST_F(TouchTest, AListenerAddedDuringADispatchGetsNothingOfThatEvent) {
    Box* first = addBox(layer, "first", 512, 384, 1, Claim::Always, false);
    first->beganHook = [this](Box* self, engine::Touch*) {
        // The hook runs once for each finger. Without this check the second finger would add
        // another box, and setName below is what lets the check find the first one.
        if (!self->getParent()->getChildByName("late")) {
            // At z 10 and swallowing, the new box would be asked before "first" and would keep the
            // touch. If it heard the second finger, the journal would lose a "first:began" and the
            // layer would count 1 instead of 2.
            Box* late = addBox(layer, "late", 512, 384, 10, Claim::Always, true);
            late->setName("late");
        }
        return true;
    };
    // Two fingers in one event: the newcomer must not get the second one either.
    auto* dispatcher = director()->getEventDispatcher();
    dispatcher->dispatchTouches(TouchPhase::Began, {{0, {512, 384}}, {1, {600, 384}}});
    dispatcher->dispatchTouches(TouchPhase::Ended, {{0, {512, 384}}, {1, {600, 384}}});
    EXPECT_EQ(joined(journal),
              "first:began first:began layer:began(2) first:ended first:ended layer:ended(2)");

    journal.clear();
    tap(512, 384);
    EXPECT_EQ(joined(journal), "late:began late:ended");
}

TEST_F(TouchTest, TheTopPopupOfTwoStackedOnesTakesTheTouch) {
    // Each popup holds a button menu at the menus' global z at the same spot, as a question popup
    // opened twice by two Back presses does.
    std::vector<Popup*> popups;
    for (const char* name : {"lower", "upper"}) {
        Popup* p = Popup::create(name, &journal);
        p->listen([](Popup*) { return true; });
        // The callback copies the name pointer, which stays valid after the loop because it points
        // to a string literal. Capturing the loop variable by reference would leave it dangling by
        // the time of the tap.
        auto* item = engine::MenuItemImage::create(kButton, kButton, [this, name](engine::Ref*) {
            journal.push_back(std::string(name) + ":ok");
        });
        auto* menu = engine::Menu::create(item);
        menu->setPosition(512, 384);
        menu->setGlobalZOrder(kMenuGlobalZ);
        p->addChild(menu);
        scene->addChild(p, INT_MAX);
        popups.push_back(p);
    }
    tap(512, 384);
    // Away from the button the menu does not claim, so the touch goes on to the listener of the
    // upper popup. That one swallows it, and the lower popup stays silent.
    tap(100, 100);
    EXPECT_EQ(joined(journal), "upper:ok upper:began upper:ended");
    for (Popup* p : popups) p->dismiss();
}

TEST_F(TouchTest, AMenuCallbackThatDestroysItsOwnPopupIsSafe) {
    addBox(layer, "beneath", 512, 384, 0, Claim::Always, false);
    bool destroyed = false;
    bool destroyedInCallback = false;
    Popup* popup = Popup::create("popup", &journal, &destroyed);
    popup->listen([](Popup*) { return true; });
    Popup* next = nullptr;
    // Declared before the lambda and captured by reference, because the callback compares its
    // sender with the item that create has yet to return. The variable has its value by the time
    // of the tap.
    engine::MenuItemImage* item = nullptr;
    item = engine::MenuItemImage::create(kButton, kButton, [&](engine::Ref* sender) {
        journal.push_back(sender == item ? "ok(sender)" : "ok");
        popup->dismiss();
        // Copied while the callback is still running. This proves that dismiss destroys the popup
        // at once, under the menu whose item is being called, and not at some later frame.
        destroyedInCallback = destroyed;
        // Like a gate that opens the next popup from the same button.
        next = Popup::create("next", &journal);
        next->listen([](Popup*) { return true; });
        scene->addChild(next, INT_MAX);
    });
    auto* menu = engine::Menu::create(item);
    menu->setPosition(512, 384);
    menu->setGlobalZOrder(kMenuGlobalZ);
    popup->addChild(menu);
    scene->addChild(popup, INT_MAX);

    tap(512, 384);
    EXPECT_EQ(joined(journal), "ok(sender)")
        << "the new popup gets nothing of the event that opened it";
    EXPECT_TRUE(destroyedInCallback);
    step();

    journal.clear();
    // The popup opened inside the callback heard nothing of that tap, yet it takes the next one in
    // full.
    tap(512, 384);
    EXPECT_EQ(joined(journal), "next:began next:ended");
    next->dismiss();
}

TEST_F(TouchTest, APopupThatDismissesItselfInBeganLetsTheTouchGoOnToTheButtonBeneath) {
    bool destroyed = false;
    Popup* popup = Popup::create("mission", &journal, &destroyed);
    // Registered before entry and refusing after dismissing itself: the same tap goes on.
    popup->listen([](Popup* self) {
        self->dismiss();
        return false;
    });
    scene->addChild(popup, INT_MAX);
    auto* back = engine::MenuItemImage::create(kButton, kButton,
                                               [this](engine::Ref*) { journal.push_back("back"); });
    // This menu keeps the default global z, unlike the menus of the popup tests above. The popup
    // at INT_MAX is therefore asked before it.
    auto* menu = engine::Menu::create(back);
    menu->setPosition(50, 718);
    layer->addChild(menu, 12);

    down(50, 718);
    EXPECT_TRUE(destroyed);
    // Already selected after the press alone: the button took the touch in the same dispatch in
    // which the popup destroyed itself. The lift then runs the callback that writes "back".
    EXPECT_TRUE(back->isSelected());
    up(50, 718);
    EXPECT_EQ(joined(journal), "mission:began back");
}

// ---- Keys

class KeyLayer : public engine::Layer {
public:
    static KeyLayer* create(const std::string& name, Journal* journal, bool* destroyed = nullptr) {
        auto* l = new KeyLayer(name, journal, destroyed);
        l->init();
        l->autorelease();
        return l;
    }
    ~KeyLayer() override {
        if (destroyed_) *destroyed_ = true;
    }
    std::function<void(KeyLayer*)> onBack;
    void onEnter() override {
        auto* l = engine::EventListenerKeyboard::create();
        l->onKeyReleased = [this](engine::KeyCode code, engine::Event*) {
            journal_->push_back(name_ + ":" + std::to_string(code));
            // The hook may remove and destroy this layer, so it is called last and nothing after
            // it touches a member.
            if (code == engine::KEY_BACK && onBack) onBack(this);
        };
        // The listener is tied to this node, which matters because its callback keeps a bare
        // pointer to the layer.
        engine::Director::getInstance()
            ->getEventDispatcher()
            ->addEventListenerWithSceneGraphPriority(l, this);
    }

private:
    KeyLayer(std::string name, Journal* journal, bool* destroyed)
        : name_(std::move(name)), journal_(journal), destroyed_(destroyed) {}
    std::string name_;
    Journal* journal_;
    bool* destroyed_;
};

TEST_F(TouchTest, EveryKeyListenerHearsTheKeyEvenWhenOneRemovesItsNode) {
    bool careDestroyed = false;
    auto* yard = KeyLayer::create("yard", &journal);
    auto* care = KeyLayer::create("care", &journal, &careDestroyed);
    // care has the higher z, so it hears the key first and destroys itself in the middle of the
    // dispatch. yard must still get its call.
    care->onBack = [](KeyLayer* self) { self->removeFromParentAndCleanup(true); };
    scene->addChild(yard, 1);
    scene->addChild(care, 2);
    step();

    releaseKey(engine::KEY_BACK);
    EXPECT_TRUE(careDestroyed);
    EXPECT_EQ(joined(journal), "care:6 yard:6");

    journal.clear();
    releaseKey(engine::KEY_BACK);
    // A press of the same key, sent after the release, adds no second "yard:6", since the layers
    // set a handler for releases alone.
    director()->getEventDispatcher()->dispatchKey(engine::KEY_BACK, false);
    EXPECT_EQ(joined(journal), "yard:6") << "a key press is not a release";
}

// What a touch starts belongs to the frame the touch is delivered for, like what a frame's own
// callbacks start: a 0.5 s delay begun by a tap fires 30 frames later, and so does a 0.5 s timer.
TEST_F(TouchTest, DelaysAndTimersStartedByInputCountFromTheFrameAfter) {
    // The local frame hides the fixture's member and is 0 during the first step, the frame the
    // touch belongs to. Half a second is 30 frames of 1/60 s, counted from the step after it,
    // which gives index 30. Counting the touch's own frame too would give 29.
    int actionFrame = -1, timerFrame = -1, frame = 0;
    Box* box = addBox(layer, "box", 512, 384);
    box->beganHook = [&](Box* b, engine::Touch*) {
        b->runAction(
            engine::Sequence::create(engine::DelayTime::create(0.5f),
                                     engine::CallFunc::create([&] { actionFrame = frame; })));
        b->scheduleOnce([&](float) { timerFrame = frame; }, 0.5f, "once");
        return true;
    };
    down(512, 384);
    // Stops once both have fired or after index 40, so a callback that never comes shows up as -1
    // in the checks and not as an endless loop.
    for (frame = 0; frame <= 40 && (actionFrame < 0 || timerFrame < 0); ++frame) step();
    EXPECT_EQ(actionFrame, 30);
    EXPECT_EQ(timerFrame, 30);
}

}  // namespace
}  // namespace engine_test
