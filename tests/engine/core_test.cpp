// The engine core: callbacks that tear down what runs them, the lifecycle walks, actions, timers,
// the main loop and scene changes, geometry and the texture cache.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>

#include "engine/action.h"
#include "engine/event_dispatcher.h"
#include "engine/event_listener.h"
#include "engine/scheduler.h"
#include "engine/sprite.h"
#include "engine/texture_cache.h"
#include "engine/transition.h"
#include "engine_fixture.h"

namespace engine_test {
namespace {

using engine::CallFunc;
using engine::DelayTime;
using engine::Node;
using engine::RefPtr;
using engine::RepeatForever;
using engine::Scene;
using engine::Sequence;
using engine::Vec2;

bool contains(const Journal& j, const std::string& line) {
    return std::find(j.begin(), j.end(), line) != j.end();
}

// The -1 for a missing line is lower than any real position, so an EXPECT_LT on two positions
// fails whenever the right-hand line was never written.
long indexOf(const Journal& j, const std::string& line) {
    auto it = std::find(j.begin(), j.end(), line);
    return it == j.end() ? -1 : static_cast<long>(it - j.begin());
}

// ---- Callbacks that remove, destroy or stop what runs them

struct Reentry {
    int late = 0;      // work that must never happen once its node is gone or stopped
    int ranToEnd = 0;  // the callback went on with its (removed) node still usable
    // Raised by a timer that is due in the very frame in which a scene change is asked for. The
    // test wants exactly one run.
    int sameFrame = 0;
    // Set by the row that adds two more nodes. It tells the shared test body that the two flags
    // below are worth checking.
    bool othersArmed = false;
    // The test fills these in before it arms the case, because the arming code hands them to the
    // new probes.
    bool* othersDestroyed[2] = {nullptr, nullptr};
    // Kept for comparison only, to tell whether the old scene is still the running one.
    Scene* firstScene = nullptr;
    // Null unless the case asks for a scene change. The arming code retains it and the test body
    // releases it after its last use.
    Scene* nextScene = nullptr;
};

// One row of the table below. `arm` is a plain function pointer, so its lambda cannot capture
// anything and all shared state has to travel through `Reentry`.
struct ReentryCase {
    const char* name;
    // Arms `victim`, a child of `layer` in the running scene.
    void (*arm)(Probe* victim, Node* layer, Reentry& r);
    // Compared in reverse with the victim's destroyed flag, 30 frames after arming.
    bool victimSurvives;
};

// Each row has to bring `ranToEnd` to exactly 1 and leave `late` at 0. The delays are 0.1 s or
// less, which is 6 frames at 60 frames a second, so everything falls due well inside the 30 frames
// the test runs.
const ReentryCase kReentryCases[] = {
    {"CallRemovesItsOwnNode",
     [](Probe* v, Node*, Reentry& r) {
         v->runAction(Sequence::create(DelayTime::create(0.1f), CallFunc::create([v, &r] {
                                           // This drops the parent's hold on the node while the
                                           // node's own action is still on the call stack. The
                                           // next line reads the node again, so it has to stay
                                           // alive until the callback returns.
                                           v->removeFromParent();
                                           // The condition counts as 0 or 1. The tag 7 is set by
                                           // the test body, so reading it back shows the removed
                                           // node's fields are still intact.
                                           r.ranToEnd += v->getTag() == 7 && !v->isRunning();
                                       }),
                                       CallFunc::create([&r] { ++r.late; })));
     },
     false},
    {"RemoveSelfEndsASequence",
     [](Probe* v, Node*, Reentry& r) {
         // The call after the removal takes no time of its own and would be due in the same frame,
         // so the sequence has to be cut off at once and not merely at the next frame.
         v->runAction(Sequence::create(DelayTime::create(0.1f), engine::RemoveSelf::create(),
                                       CallFunc::create([&r] { ++r.late; })));
         // A pulse that fires once (0.05 s) before the node goes (0.1 s), then never again.
         v->runAction(RepeatForever::create(
             Sequence::create(DelayTime::create(0.05f), CallFunc::create([&r] { ++r.ranToEnd; }))));
     },
     false},
    {"UpdateRemovesItselfAndUnschedules",
     [](Probe* v, Node*, Reentry& r) {
         // The hook receives its node as `p`, so it needs to capture only `r`. The node leaves
         // both the update list and the tree while its own update is running.
         v->updateHook = [&r](Probe* p) {
             p->unscheduleUpdate();
             p->removeFromParent();
             // `updates` already counts the present call when the hook runs, so 1 means this is
             // the first update.
             r.ranToEnd += p->updates == 1 && p->getParent() == nullptr;
         };
         v->scheduleUpdate();
     },
     false},
    {"TimerDestroysItsTarget",
     [](Probe* v, Node*, Reentry& r) {
         // "first" is scheduled ahead of "second" and so fires ahead of it. Removing the node
         // there must cancel "second" even though the scheduler is already in the pass that would
         // fire it.
         v->schedule(
             [v, &r](float) {
                 v->removeFromParent();
                 r.ranToEnd += !v->isRunning() && v->getTag() == 7;
             },
             0.1f, "first");
         v->schedule([&r](float) { ++r.late; }, 0.1f, "second");  // due in the same pass
     },
     false},
    {"CallStopsAllActionsOfItsNode",
     [](Probe* v, Node*, Reentry& r) {
         v->runAction(Sequence::create(DelayTime::create(0.1f), CallFunc::create([v, &r] {
                                           // The sequence being stopped is the one making this
                                           // call. The count must read 0 straight away, before the
                                           // action pass of this frame is over.
                                           v->stopAllActions();
                                           r.ranToEnd += v->getNumberOfRunningActions() == 0;
                                       })));
         // Due in the same frame, started later: cancelled before its turn.
         v->runAction(
             Sequence::create(DelayTime::create(0.1f), CallFunc::create([&r] { ++r.late; })));
     },
     true},
    {"CallInsideARepeatStopsAllActions",
     [](Probe* v, Node*, Reentry& r) {
         // Two things could go wrong here: the sequence could move on to its next call, or the
         // repeat could start another round. The first would show in `late`, the second in
         // `ranToEnd` rising above 1.
         v->runAction(RepeatForever::create(
             Sequence::create(DelayTime::create(0.1f), CallFunc::create([v, &r] {
                                  v->stopAllActions();
                                  ++r.ranToEnd;
                              }),
                              CallFunc::create([&r] { ++r.late; }))));
     },
     true},
    {"CallRemovesOtherNodes",
     [](Probe* v, Node* layer, Reentry& r) {
         r.othersArmed = true;
         // The probes must exist before the victim's action is built, because the lambda copies
         // this array of pointers. The local array itself is gone by the time the call runs.
         Probe* others[2] = {Probe::create("b", nullptr, r.othersDestroyed[0]),
                             Probe::create("c", nullptr, r.othersDestroyed[1])};
         // The victim's action is started before those of the other two, so it has its turn first
         // and removes them while their own action and timer are due in the same frame.
         v->runAction(Sequence::create(DelayTime::create(0.1f), CallFunc::create([others, &r] {
                                           for (Probe* o : others) o->removeFromParent();
                                           ++r.ranToEnd;
                                       })));
         for (Probe* o : others) {
             layer->addChild(o);
             o->runAction(
                 Sequence::create(DelayTime::create(0.1f), CallFunc::create([&r] { ++r.late; })));
             o->schedule([&r](float) { ++r.late; }, 0.1f, "timer");
         }
     },
     true},
    {"CallStartsASceneChange",
     [](Probe* v, Node* layer, Reentry& r) {
         r.nextScene = Scene::create();
         // Nothing else holds the new scene for the 6 frames until the call uses it, so the case
         // keeps a reference of its own.
         r.nextScene->retain();
         v->runAction(Sequence::create(DelayTime::create(0.1f), CallFunc::create([v, &r] {
                                           auto* d = engine::Director::getInstance();
                                           d->replaceScene(r.nextScene);
                                           // A change asked for inside a callback only takes
                                           // effect later, so right after the request the victim
                                           // is still on stage and the old scene is still the
                                           // running one.
                                           r.ranToEnd += v->isRunning() &&
                                                         d->getRunningScene() == r.firstScene;
                                       })));
         // Work of the same frame still runs on the live old scene.
         layer->schedule([&r](float) { ++r.sameFrame; }, 0.1f, "same frame");
     },
     false},
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name in its messages
// instead of the raw bytes of the struct.
void PrintTo(const ReentryCase& c, std::ostream* os) {
    *os << c.name;
}

class ReentryTest : public EngineTest, public ::testing::WithParamInterface<ReentryCase> {
protected:
    Reentry reentry;  // outlives the nodes whose callbacks refer to it
};

TEST_P(ReentryTest, NothingFreedIsTouchedAndNothingRemovedRunsAgain) {
    const ReentryCase& c = GetParam();
    Reentry& r = reentry;
    // These have to be in place before `arm` is called, since one row passes them on to the probes
    // it creates.
    r.othersDestroyed[0] = newFlag();
    r.othersDestroyed[1] = newFlag();
    r.firstScene = runScene();
    Node* layer = Node::create();
    r.firstScene->addChild(layer);
    // The flag lives outside the probe, so it can still be read once the probe is gone.
    bool& destroyed = *newFlag();
    Probe* victim = Probe::create("victim", nullptr, &destroyed);
    victim->setTag(7);
    layer->addChild(victim);
    c.arm(victim, layer, r);

    // 30 frames are 0.5 s, five times the longest delay in the table, so work that wrongly
    // survived would have several chances to show itself.
    step(30);

    EXPECT_EQ(destroyed, !c.victimSurvives);
    EXPECT_EQ(r.ranToEnd, 1);
    EXPECT_EQ(r.late, 0);
    // The pointer may be followed only when the flag says the victim is still there.
    if (!destroyed) {
        EXPECT_EQ(victim->getNumberOfRunningActions(), 0);
    }
    if (r.othersArmed) {
        EXPECT_TRUE(*r.othersDestroyed[0]);
        EXPECT_TRUE(*r.othersDestroyed[1]);
    }
    if (r.nextScene) {
        EXPECT_EQ(r.sameFrame, 1);
        EXPECT_EQ(director()->getRunningScene(), r.nextScene);
        // Balances the retain made while arming, and comes last because the comparison above still
        // needs the pointer.
        r.nextScene->release();
    }
}

// GoogleTest appends the returned string to the test's name, so the names in the table must be
// unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Callbacks, ReentryTest, ::testing::ValuesIn(kReentryCases),
                         [](const ::testing::TestParamInfo<ReentryCase>& param) {
                             return std::string(param.param.name);
                         });

// ---- Lifecycle

using LifecycleTest = EngineTest;

// Both walks run while the tree changes under them: the layer gains a child during entry and loses
// its children during exit. Each probe must still see the five hooks once each and in order,
// including "c", which came late, and "a1", which sits one level deeper.
TEST_F(LifecycleTest, EachHookRunsOnceInOrderEvenWhenALayerEmptiesItselfOnExit) {
    Journal& j = journal;
    Scene* scene = Scene::create();
    Probe* layer = Probe::create("layer", &j);
    Probe* a = Probe::create("a", &j);
    Probe* b = Probe::create("b", &j);
    a->addChild(Probe::create("a1", &j));
    layer->addChild(a);
    layer->addChild(b);
    // A child added by the layer's own onEnter is entered once, not twice.
    layer->enterHook = [&j](Probe* self) { self->addChild(Probe::create("c", &j)); };
    // As scene layers do: empty itself while the engine is taking the tree off the stage.
    layer->exitHook = [](Probe* self) { self->removeAllChildren(); };
    scene->addChild(layer);

    runScene(scene);
    // The request only notes the new scene. The following step carries it out and so takes the old
    // tree off the stage.
    director()->replaceScene(Scene::create());
    step();

    const Journal expected = {"enter", "enterDone", "exitStart", "exit", "cleanup"};
    // The colon in the prefix keeps "a" from also picking up the lines of "a1". From "a1:enter"
    // the part after the colon, "enter", is what gets compared.
    for (const char* name : {"layer", "a", "a1", "b", "c"}) {
        Journal mine;
        for (const auto& line : j)
            if (line.rfind(std::string(name) + ":", 0) == 0)
                mine.push_back(line.substr(line.find(':') + 1));
        EXPECT_EQ(mine, expected) << name;
    }
    // Parents enter before their children.
    EXPECT_LT(indexOf(j, "layer:enter"), indexOf(j, "a:enter"));
    EXPECT_LT(indexOf(j, "a:enter"), indexOf(j, "a1:enter"));
}

TEST_F(LifecycleTest, ActionsAndTimersWaitForEntryAndPauseWhileOffStage) {
    Scene* scene = runScene();
    // The node has no parent at first and again later on, so the test's own reference is what
    // keeps it alive across those stretches.
    RefPtr<Probe> node(Probe::create("n"));
    int calls = 0, ticks = 0;
    // Given before the node runs, as objects and popups do in init.
    node->runAction(Sequence::create(DelayTime::create(1.0f), CallFunc::create([&] { ++calls; })));
    node->schedule([&](float) { ++ticks; }, 0.5f, "tick");
    node->scheduleUpdate();
    step(100);
    // 100 frames would be enough for the call and for three ticks, so a sum of 0 shows that no
    // time is counted before entry.
    EXPECT_EQ(calls + ticks + node->updates, 0);

    scene->addChild(node.get());
    // The tick period is 30 frames and the call is due after 60. At 45 frames one tick has fired,
    // the next is half done, and the call still lacks 15 frames.
    step(45);  // 0.75 s on stage
    EXPECT_EQ(ticks, 1);
    EXPECT_EQ(calls, 0);
    // Off the stage without clean-up: everything pauses where it stood.
    node->removeFromParentAndCleanup(false);
    step(600);
    EXPECT_EQ(ticks, 1);
    // Exactly the 45 frames on stage. The 600 frames in between added nothing.
    EXPECT_EQ(node->updates, 45);
    scene->addChild(node.get());
    step(15);  // 1.0 s on stage in all
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(ticks, 2);
}

// ---- Actions

using ActionTest = EngineTest;

// The move has to add its share for each frame to the current position. If it wrote the start
// position plus its progress, it would undo the fall that the update makes.
TEST_F(ActionTest, MoveByAddsToAPerFrameFall) {
    // A snowflake: its update lowers it 2 points a frame while a repeated move-by sways it.
    Scene* scene = runScene();
    Probe* flake = Probe::create("flake");
    flake->setPosition(500, 900);
    flake->updateHook = [](Probe* p) { p->setPositionY(p->getPositionY() - 2); };
    flake->scheduleUpdate();
    // One round is 3 s, or 180 frames: 90 to the left and 90 back.
    flake->runAction(RepeatForever::create(Sequence::create(
        engine::MoveBy::create(1.5f, Vec2(-50, 0)), engine::MoveBy::create(1.5f, Vec2(50, 0)))));
    scene->addChild(flake);

    // After 90 frames y is 900 - 2 * 90 = 720 and x has gone the full 50 points to 450. After
    // another 90, y is 540 and x is back at 500.
    step(90);
    EXPECT_NEAR(flake->getPositionX(), 450, 0.01);
    EXPECT_FLOAT_EQ(flake->getPositionY(), 720);
    step(90);
    EXPECT_NEAR(flake->getPositionX(), 500, 0.01);
    EXPECT_FLOAT_EQ(flake->getPositionY(), 540);
    // This makes 500 frames in all, so y is 900 - 1000 = -100. The sway is then partway through
    // its third round, so x is only held to its range, which also shows that the repeats do not
    // drift.
    step(320);
    EXPECT_FLOAT_EQ(flake->getPositionY(), -100);
    EXPECT_GE(flake->getPositionX(), 450 - 0.01);
    EXPECT_LE(flake->getPositionX(), 500 + 0.01);
}

struct FadeCase {
    const char* name;
    int start;
    enum Kind { In, Out, To } kind;
    int to;  // for To
    // Opacity after 30 and after 60 frames of a one-second fade. The first is compared within 1,
    // the second exactly.
    int atHalf, atEnd;
};

// Each fade goes in a straight line from the opacity the node has at the start. From 100, a
// fade-out passes 50 halfway, and a fade to 200 passes 150. From 0, a fade-in passes 127.5, which
// is why the halfway value has a tolerance.
const FadeCase kFadeCases[] = {
    {"FadeInOnAnOpaqueNodeChangesNothing", 255, FadeCase::In, 0, 255, 255},
    {"FadeInFromZero", 0, FadeCase::In, 0, 128, 255},
    {"FadeOutFromHalfway", 100, FadeCase::Out, 0, 50, 0},
    {"FadeToFromTheCurrentOpacity", 100, FadeCase::To, 200, 150, 200},
};

engine::FiniteTimeAction* makeFade(const FadeCase& c) {
    switch (c.kind) {
        case FadeCase::In:
            return engine::FadeIn::create(1);
        case FadeCase::Out:
            return engine::FadeOut::create(1);
        case FadeCase::To:
            // Leaves the switch for the return below it, so the function also returns a value
            // after the last case.
            break;
    }
    return engine::FadeTo::create(1, static_cast<std::uint8_t>(c.to));
}

TEST_F(ActionTest, FadesRunFromTheCurrentOpacity) {
    for (const FadeCase& c : kFadeCases) {
        SCOPED_TRACE(c.name);
        Scene* scene = runScene();
        Node* n = Node::create();
        n->setOpacity(static_cast<std::uint8_t>(c.start));
        scene->addChild(n);
        n->runAction(makeFade(c));
        step(30);
        EXPECT_NEAR(n->getOpacity(), c.atHalf, 1);
        step(30);
        EXPECT_EQ(n->getOpacity(), c.atEnd);
        // A finished action is dropped from its node in the frame in which it ends.
        EXPECT_EQ(n->getNumberOfRunningActions(), 0);
        n->removeFromParent();
    }
}

TEST_F(ActionTest, OpacityIsNotPassedToChildren) {
    // An animation object: a sprite at opacity 0 whose child stays fully visible.
    Scene* scene = runScene();
    engine::Sprite* body = engine::Sprite::create("img/dummy/blank.png");
    engine::Sprite* child = engine::Sprite::create("img/x.png");
    body->addChild(child);
    scene->addChild(body);
    body->setOpacity(0);
    EXPECT_EQ(child->getOpacity(), 255);
    body->runAction(engine::FadeIn::create(0.5f));
    step(15);
    // The fade-in is half done and keeps running, so for 15 frames both write the opacity. Both
    // are due to end together, and the one started later has its turn last, so the body finishes
    // at 0 and not at 255.
    body->runAction(engine::FadeOut::create(0.25f));
    step(30);
    EXPECT_EQ(body->getOpacity(), 0);
    EXPECT_EQ(child->getOpacity(), 255);
}

TEST_F(ActionTest, RunningActionCountIncludesPendingSequencesAndRepeats) {
    Scene* scene = runScene();
    Node* n = Node::create();
    scene->addChild(n);
    n->runAction(Sequence::create(DelayTime::create(0.5f), CallFunc::create([] {})));
    n->runAction(RepeatForever::create(engine::ScaleTo::create(0.2f, 1.1f)));
    // A sequence counts as one action however many steps it holds, and so does a repeat.
    EXPECT_EQ(n->getNumberOfRunningActions(), 2);
    step(30);
    // The sequence ended after its 30 frames, while the repeat never ends by itself.
    EXPECT_EQ(n->getNumberOfRunningActions(), 1);
    n->stopAllActions();
    EXPECT_EQ(n->getNumberOfRunningActions(), 0);
    // A scale-to ends exactly on its target (callers compare with it).
    n->runAction(engine::ScaleTo::create(0.35f, 1.0f));
    // 0.35 s is 21 frames. The comparison below is exact, so the last step must set the target
    // itself and not a sum of small changes.
    step(21);
    EXPECT_EQ(n->getScale(), 1.0f);
}

TEST_F(ActionTest, AnActionStoppedAndRunAgainPlaysAfresh) {
    Scene* scene = runScene();
    Node* n = Node::create();
    scene->addChild(n);
    int calls = 0;
    // Stopping drops the engine's hold on the action, so this reference is what allows the same
    // object to be run a second time.
    RefPtr<engine::Action> pulse(
        Sequence::create(DelayTime::create(0.5f), CallFunc::create([&] { ++calls; })));
    n->runAction(pulse.get());
    step(15);
    n->stopAllActions();
    n->runAction(pulse.get());
    // The 15 frames of the first run must not count. If they did, the call would come after 15
    // more frames; starting from zero, it comes on the 30th, one step after this line.
    step(29);
    EXPECT_EQ(calls, 0);
    step();
    EXPECT_EQ(calls, 1);
}

// ---- Time: the 3.0 s rule, the stopped loop

struct DelayCase {
    const char* name;
    // The delay is a sequence on the node, a timer on the node, or a timer given straight to the
    // scheduler with the node only as its target.
    enum Kind { Action, NodeTimer, FreeTimer } kind;
    int addAfter;  // frames before the node joins the stage
    // The frames at which the callback has to run, within the 400 frames of each case.
    std::vector<long> fires;
};

// 3.0 s is 180 frames. A node that joins after 10 frames starts counting then, which gives 190.
// Timers repeat, so a second firing follows 180 frames later, while a sequence plays once. A third
// firing would fall beyond frame 400.
const DelayCase kDelayCases[] = {
    {"DelayOnARunningNode", DelayCase::Action, 0, {180}},
    {"DelayGivenBeforeTheNodeEnters", DelayCase::Action, 10, {190}},
    {"TimerOnARunningNode", DelayCase::NodeTimer, 0, {180, 360}},
    {"TimerGivenBeforeTheNodeEnters", DelayCase::NodeTimer, 10, {190, 370}},
    {"FreeTimerOnATargetThatNeverEnters", DelayCase::FreeTimer, 0, {180, 360}},
};

using TimeTest = EngineTest;

TEST_F(TimeTest, ThreeSecondsIsFrame180) {
    for (const DelayCase& c : kDelayCases) {
        SCOPED_TRACE(c.name);
        Scene* scene = runScene();
        frame = 0;
        std::vector<long> fires;
        RefPtr<Node> n(Node::create());  // held until it joins the stage
        switch (c.kind) {
            case DelayCase::Action:
                n->runAction(Sequence::create(DelayTime::create(3.0f),
                                              CallFunc::create([&] { fires.push_back(frame); })));
                break;
            case DelayCase::NodeTimer:
                n->schedule([&](float) { fires.push_back(frame); }, 3.0f, "t");
                break;
            case DelayCase::FreeTimer:
                // Like the service object's care timers: the target is never added anywhere.
                director()->getScheduler()->schedule([&](float) { fires.push_back(frame); },
                                                     n.get(), 3.0f, "t");
                break;
        }
        // A free timer has to run although its target is never on stage, so this case skips the
        // entry altogether.
        if (c.kind != DelayCase::FreeTimer) {
            step(c.addAfter);
            scene->addChild(n.get());
        }
        // Tops the case up to frame 400 whatever it has used already: 390 more after a late entry,
        // otherwise the full 400.
        step(400 - static_cast<int>(frame));
        EXPECT_EQ(fires, c.fires);
        // The callbacks refer to this round's local variables, so the engine goes before those
        // leave scope. SetUp() then gives the next row a fresh one.
        engine::Director::destroyInstance();
        SetUp();
    }
}

TEST_F(TimeTest, AStoppedLoopRunsNothingAndRestartsWithoutCatchingUp) {
    Scene* scene = runScene();
    frame = 0;
    Probe* n = Probe::create("n");
    scene->addChild(n);
    std::vector<long> calls, ticks, careTicks;
    n->runAction(Sequence::create(DelayTime::create(1.0f),
                                  CallFunc::create([&] { calls.push_back(frame); })));
    n->schedule([&](float) { ticks.push_back(frame); }, 0.5f, "tick");
    n->scheduleUpdate();
    // A target outside the scene, like the service object's care timers.
    RefPtr<Node> service(Node::create());
    director()->getScheduler()->schedule([&](float) { careTicks.push_back(frame); }, service.get(),
                                         0.5f, "care");

    // 20 of the 30 frames to the first tick, and of the 60 to the call, have passed when the loop
    // stops.
    step(20);
    director()->stopAnimation();
    // The host keeps calling the loop while the wall clock runs on (an hour in the background).
    for (int i = 0; i < 3600; ++i) director()->mainLoop(1.0f);
    EXPECT_EQ(n->updates, 20);
    EXPECT_TRUE(calls.empty() && ticks.empty() && careTicks.empty());

    director()->startAnimation();
    frame = 20;
    director()->mainLoop(3600.0f);  // the first delta after a restart counts as zero
    // Updates do run in the first frame after a restart, but with a delta of zero, so the 3600 s
    // passed in reach neither timers nor actions.
    EXPECT_EQ(n->lastDt, 0.0f);
    EXPECT_TRUE(calls.empty() && ticks.empty() && careTicks.empty());
    frame = 20;  // that frame brought no time: count on from 20
    step(40);
    // The ticks still lacked 10 frames, so they come at 20 + 10 = 30 and again at 60. Nothing is
    // lost from before the stop and nothing is made up for it.
    EXPECT_EQ(ticks, (std::vector<long>{30, 60}));
    EXPECT_EQ(careTicks, (std::vector<long>{30, 60}));
    EXPECT_EQ(calls, std::vector<long>{60});
}

TEST_F(TimeTest, ASceneChangeAskedForWhileStoppedWaitsForTheRestart) {
    runScene();
    Scene* next = Scene::create();
    // Holds the scene through the wait and keeps the pointer valid for the comparisons.
    RefPtr<Scene> keep(next);
    director()->stopAnimation();
    director()->replaceScene(next);
    step(5);
    EXPECT_NE(director()->getRunningScene(), next);
    director()->startAnimation();
    // One frame is enough: the first one after a restart has no length, yet it still carries out
    // the pending change.
    step();
    EXPECT_EQ(director()->getRunningScene(), next);
}

TEST_F(TimeTest, StartOnARunningLoopChangesNothing) {
    Scene* scene = runScene();
    Probe* n = Probe::create("n");
    scene->addChild(n);
    n->scheduleUpdate();
    int calls = 0;
    n->runAction(Sequence::create(DelayTime::create(0.5f), CallFunc::create([&] { ++calls; })));
    step(10);
    // If this were treated as a restart, the next frame would have zero length. Only 29 frames of
    // time would then have passed after 10 + 20 steps, and the call, due after 30, would be
    // missing.
    director()->startAnimation();
    step(20);
    EXPECT_FLOAT_EQ(n->lastDt, kDt);
    EXPECT_EQ(calls, 1);
}

TEST_F(TimeTest, TimersAndActionsContinueWhereTheyStoodAfterARestart) {
    Scene* scene = runScene();
    frame = 0;
    Node* n = Node::create();
    scene->addChild(n);
    std::vector<long> fires;
    n->runAction(Sequence::create(DelayTime::create(1.0f),
                                  CallFunc::create([&] { fires.push_back(frame); })));
    step(20);
    director()->stopAnimation();
    step(100);  // counted by `frame`, but not run
    director()->startAnimation();
    step(41);  // one zero-length frame, then the 40 still due
    // 20 frames run, 100 counted while stopped, 1 of zero length and the remaining 40 of the delay
    // add up to 161.
    EXPECT_EQ(fires, std::vector<long>{161});
}

struct RescheduleCase {
    const char* name;
    bool fromOwnCallback;  // else from another node's per-frame update at frame 75
    // Each entry is the frame and the timer's label. The order within a frame matters too.
    std::vector<std::string> fires;
};

// The frame in which the timer is rescheduled does not count towards its new period of 30 frames.
// Rescheduled at 60 it fires at 90, 120 and 150; rescheduled at 75 it fires at 105 and 135, and
// the 15 frames it had gathered since 60 are dropped. At 120 the clock still comes before it.
const RescheduleCase kRescheduleCases[] = {
    {"InsideItsOwnCallback",
     true,
     {"60:clock", "60:walk", "90:walk", "120:clock", "120:walk", "150:walk"}},
    {"FromAnotherTargetsUpdate",
     false,
     {"60:clock", "60:walk", "105:walk", "120:clock", "135:walk"}},
};

TEST_F(TimeTest, ATimerRescheduledMidwayCountsFromZeroAndJoinsAtTheEnd) {
    for (const RescheduleCase& c : kRescheduleCases) {
        SCOPED_TRACE(c.name);
        Scene* scene = runScene();
        frame = 0;
        std::vector<std::string> fires;
        Node* layer = Node::create();
        scene->addChild(layer);
        // Declared empty and filled in further down, because `walk` and `reschedule` refer to each
        // other.
        std::function<void(float)> walk;
        auto note = [&](const char* what) { fires.push_back(std::to_string(frame) + ":" + what); };
        bool rescheduled = false;
        auto reschedule = [&] {
            // In the first case this drops the timer whose callback is running at this moment, and
            // a timer with the same key takes its place before that callback returns.
            layer->unschedule("walk");
            layer->schedule(walk, 0.5f, "walk");
            rescheduled = true;
        };
        walk = [&](float) {
            note("walk");
            // The flag limits this to the first firing; the later ones leave the new timer alone.
            if (c.fromOwnCallback && !rescheduled) reschedule();
        };
        layer->schedule([&](float) { note("clock"); }, 1.0f, "clock");
        layer->schedule(walk, 1.0f, "walk");
        Probe* other = Probe::create("other");
        other->updateHook = [&](Probe*) {
            if (!c.fromOwnCallback && frame == 75) reschedule();
        };
        other->scheduleUpdate();
        scene->addChild(other);
        step(150);
        EXPECT_EQ(fires, c.fires);
        // As the callbacks hold references to this round's locals, the engine is torn down while
        // those still exist.
        engine::Director::destroyInstance();
        SetUp();
    }
}

TEST_F(TimeTest, ATimerFiresAtMostOncePerFrame) {
    Scene* scene = runScene();
    Node* n = Node::create();
    scene->addChild(n);
    int fires = 0;
    n->schedule([&](float) { ++fires; }, 0.001f, "fast");
    // One delta of 0.1 s covers a hundred periods of 0.001 s, yet the timer fires once. The
    // surplus is not paid out later either: ten more frames add exactly ten firings.
    director()->mainLoop(0.1f);
    EXPECT_EQ(fires, 1);
    step(10);
    EXPECT_EQ(fires, 11);
}

// ---- Scene changes

// Builds scenes the way the game's loading scene does: when it is on stage it builds the target
// and fades to it through white in 1.0 s.
struct SceneChange {
    SceneChange(Journal& journal, bool* destroyedFlag)
        : j(journal), loadingDestroyed(*destroyedFlag) {}
    Journal& j;
    // A snapshot of the cache taken just before the target scene loads its own pictures.
    std::vector<std::string> texturesWhenTargetBuilt;
    bool& loadingDestroyed;
    // Null until the loading scene has finished entering.
    Scene* target = nullptr;

    Scene* makeScene(const std::string& name, const std::vector<std::string>& pictures) {
        Scene* s = Scene::create();
        Probe* layer = Probe::create(name, &j);
        for (const auto& p : pictures) layer->addChild(engine::Sprite::create(p));
        // The children go first because their sprites hold the textures. In the other order the
        // purge would find the pictures still in use and keep them.
        layer->exitHook = [](Probe* self) {
            self->removeAllChildren();
            engine::Director::getInstance()->getTextureCache()->removeUnusedTextures();
        };
        s->addChild(layer);
        return s;
    }

    Scene* makeLoading() {
        Scene* s = Scene::create();
        Probe* layer = Probe::create("loading", &j, &loadingDestroyed);
        // The hook captures `this`, so the object must outlive the loading scene. By the time it
        // runs, the old scene has already left the stage.
        layer->enterDoneHook = [this](Probe*) {
            // Has to come before makeScene(), which would add the target's own pictures to the
            // list.
            texturesWhenTargetBuilt =
                engine::Director::getInstance()->getTextureCache()->getCachedPaths();
            j.push_back("target:init");
            target = makeScene("target", {"img/target/bg.png"});
            engine::Director::getInstance()->replaceScene(
                engine::TransitionFade::create(1.0f, target, engine::Color3B::WHITE));
        };
        s->addChild(layer);
        return s;
    }
};

class SceneTest : public EngineTest {
protected:
    // The journal belongs to the base class, so it exists before this member is built and is
    // destroyed after it.
    SceneChange sc{journal, newFlag()};
};

TEST_F(SceneTest, AChangeIsDeferredAndFadesInOneSecondThroughTheIncomingScene) {
    Scene* first = runScene(sc.makeScene("first", {}));

    // Asked for between frames, as a key or touch handler does.
    director()->replaceScene(sc.makeLoading());
    EXPECT_EQ(director()->getRunningScene(), first);
    EXPECT_FALSE(contains(sc.j, "first:exit"));

    step();  // the old scene leaves, the loading scene comes on and builds the target
    EXPECT_LT(indexOf(sc.j, "first:exit"), indexOf(sc.j, "target:init"));
    EXPECT_TRUE(contains(sc.j, "loading:enterDone"));
    EXPECT_FALSE(contains(sc.j, "target:enter"));
    // The loading scene asks for the fade while it is itself being put on stage, so that request
    // waits for the next frame.
    EXPECT_FALSE(director()->isInTransition());

    step();  // the fade starts
    const long fadeStart = frame;
    // Stops the test on failure, because the next line follows the transition's pointer.
    ASSERT_TRUE(director()->isInTransition());
    EXPECT_EQ(director()->getTransition()->getFadeColor(), engine::Color3B::WHITE);
    EXPECT_TRUE(contains(sc.j, "target:enter"));
    // The target counts as the running scene from the first frame of the fade, while input stays
    // switched off until the fade ends.
    EXPECT_EQ(director()->getRunningScene(), sc.target);
    EXPECT_FALSE(director()->getEventDispatcher()->isEnabled());

    // The limit of 120 frames, twice the expected length, turns a fade that never ends into a
    // failure instead of an endless loop.
    while (!contains(sc.j, "target:enterDone") && frame < fadeStart + 120) {
        EXPECT_EQ(director()->getRunningScene(), sc.target);
        EXPECT_FALSE(director()->getEventDispatcher()->isEnabled());
        step();
    }
    EXPECT_EQ(frame - fadeStart, 60);
    EXPECT_FALSE(director()->isInTransition());
    EXPECT_TRUE(director()->getEventDispatcher()->isEnabled());
    EXPECT_TRUE(sc.loadingDestroyed);

    // Every scene saw each hook once.
    for (const char* hook : {"enter", "enterDone"})
        EXPECT_EQ(std::count(sc.j.begin(), sc.j.end(), std::string("target:") + hook), 1) << hook;
    for (const char* hook : {"enter", "enterDone", "exitStart", "exit", "cleanup"})
        EXPECT_EQ(std::count(sc.j.begin(), sc.j.end(), std::string("loading:") + hook), 1) << hook;
}

TEST_F(SceneTest, AChangeAskedForInACallbackLetsTheFrameFinishOnTheOldScene) {
    Journal& j = journal;
    Scene* first = runScene();
    Probe* layer = Probe::create("first", &j);
    first->addChild(layer);
    Scene* second = Scene::create();
    second->addChild(Probe::create("second", &j));
    // Keeps the scene alive on the test's side until its last comparison.
    RefPtr<Scene> keep(second);
    layer->runAction(Sequence::create(
        DelayTime::create(0.5f), CallFunc::create([&] {
            director()->replaceScene(second);
            // The last request wins.
            director()->replaceScene(second);
            j.push_back(layer->isRunning() ? "callback:old scene live" : "callback:old scene gone");
        })));
    layer->schedule([&](float) { j.push_back("timer:same frame"); }, 0.5f, "t");
    // The action and the timer both fall due on frame 30. The change they must not be cut short by
    // is carried out in the single step that follows.
    step(30);
    step();
    EXPECT_EQ(director()->getRunningScene(), second);
    EXPECT_TRUE(contains(j, "callback:old scene live"));
    EXPECT_LT(indexOf(j, "timer:same frame"), indexOf(j, "first:exit"));
    EXPECT_LT(indexOf(j, "first:exit"), indexOf(j, "second:enter"));
    EXPECT_EQ(std::count(j.begin(), j.end(), "second:enter"), 1);
}

TEST_F(SceneTest, TheOldScenesPicturesAreGoneBeforeTheTargetIsBuilt) {
    Scene* first = sc.makeScene("first", {"img/first/bg.png", "img/first/button.png"});
    // A popup still open at the change is a child of the scene, not of the layer: the layer's
    // purge finds its picture still in use.
    Node* popup = Node::create();
    popup->addChild(engine::Sprite::create("img/popup/panel.png"));
    first->addChild(popup, INT_MAX);
    runScene(first);
    EXPECT_TRUE(director()->getTextureCache()->hasTexture("img/first/bg.png"));

    director()->replaceScene(sc.makeLoading());
    // The swap to the loading scene and the start of the fade take a frame each and the fade takes
    // 60, so 70 leaves a few to spare.
    step(70);

    const auto& held = sc.texturesWhenTargetBuilt;
    EXPECT_EQ(std::count(held.begin(), held.end(), "img/first/bg.png"), 0);
    EXPECT_EQ(std::count(held.begin(), held.end(), "img/first/button.png"), 0);
    // The purge runs in the layer's exit hook, when the popup still holds its picture, so this one
    // entry is expected to remain at that point.
    EXPECT_EQ(std::count(held.begin(), held.end(), "img/popup/panel.png"), 1);
    EXPECT_TRUE(director()->getTextureCache()->hasTexture("img/target/bg.png"));
}

// ---- Geometry and order

struct BoxCase {
    const char* name;
    float sx, sy, rotation;
    engine::Rect box;
};

// The node is 700 by 500 with its anchor in the middle at (300, 200). At scale 0.4 it measures 280
// by 200, so the corner is (300 - 140, 200 - 100) = (160, 100). A quarter turn swaps the sides,
// giving (300 - 250, 200 - 350) = (50, -150). A mirrored node has the same box as an unmirrored
// one.
const BoxCase kBoxCases[] = {
    {"Plain", 1, 1, 0, {-50, -50, 700, 500}},
    {"MirroredSmallSheep", -0.4f, 0.4f, 0, {160, 100, 280, 200}},
    {"MirroredDuck", -1, 1, 0, {-50, -50, 700, 500}},
    {"NappingSheep", -0.8f, 0.8f, 0, {20, 0, 560, 400}},
    {"QuarterTurn", 1, 1, 90, {50, -150, 500, 700}},
};

TEST(GeometryTest, TheBoundingBoxIsPositiveInTheParentUnderAnyScale) {
    for (const BoxCase& c : kBoxCases) {
        SCOPED_TRACE(c.name);
        RefPtr<Node> n(Node::create());
        n->setContentSize({700, 500});
        n->setAnchorPoint({0.5f, 0.5f});
        n->setPosition(300, 200);
        n->setScale(c.sx, c.sy);
        n->setRotation(c.rotation);
        engine::Rect r = n->getBoundingBox();
        EXPECT_NEAR(r.origin.x, c.box.origin.x, 1e-3);
        EXPECT_NEAR(r.origin.y, c.box.origin.y, 1e-3);
        EXPECT_NEAR(r.size.width, c.box.size.width, 1e-3);
        EXPECT_NEAR(r.size.height, c.box.size.height, 1e-3);
        EXPECT_TRUE(r.containsPoint({300, 200}));
        EXPECT_TRUE(r.containsPoint({r.getMaxX(), r.getMinY()}));  // edges count
    }
    // These tests run no main loop, so the pool that holds newly created nodes is emptied by hand.
    engine::AutoreleasePool::drain();
}

TEST(GeometryTest, ANodeAtScaleZeroIsNeverHit) {
    RefPtr<Node> parent(Node::create());
    Node* n = Node::create();
    parent->addChild(n);
    n->setContentSize({100, 100});
    n->setAnchorPoint({0.5f, 0.5f});
    n->setPosition(200, 200);
    // Given relative to the anchor: a 100 by 100 node anchored in its middle reaches from -50 to
    // 50 on both axes.
    const engine::Rect box(-50, -50, 100, 100);
    // Edges count as inside, so even this rectangle contains the point (0, 0).
    const engine::Rect empty(0, 0, 0, 0);

    EXPECT_TRUE(box.containsPoint(n->convertToNodeSpaceAR({200, 200})));
    EXPECT_TRUE(box.containsPoint(n->convertToNodeSpaceAR({250, 250})));  // corner, edges count

    // Scale 0 has no inverse, so there is no true local point. A fallback of (0, 0) would count as
    // a hit in both rectangles, so the conversion has to return something outside them.
    n->setScale(0);
    for (Vec2 p : {Vec2(200, 200), Vec2(0, 0), Vec2(250, 250)}) {
        Vec2 local = n->convertToNodeSpaceAR(p);
        EXPECT_FALSE(box.containsPoint(local));
        EXPECT_FALSE(empty.containsPoint(local));
    }
    // The same through a parent at scale 0.
    n->setScale(1);
    parent->setScale(0);
    EXPECT_FALSE(box.containsPoint(n->convertToNodeSpaceAR({200, 200})));
    // A mirrored node still takes touches on its box.
    parent->setScale(1);
    n->setScale(-1, 1);
    // The point is 40 to the right of the anchor and 10 above it. Mirroring turns the 40 into -40,
    // which is still inside the box.
    Vec2 local = n->convertToNodeSpaceAR({240, 210});
    EXPECT_NEAR(local.x, -40, 1e-4);
    EXPECT_TRUE(box.containsPoint(local));
    engine::AutoreleasePool::drain();
}

using OrderTest = EngineTest;

TEST_F(OrderTest, ChildrenSortByZWithoutOverflowAndGlobalZComesFirst) {
    Scene* scene = runScene();
    Node* parent = Node::create();
    scene->addChild(parent);
    // Tags are positions in this list. Children with equal z keep the order in which they were
    // added, so 2 comes before 5 and 0 before 3. A sort that subtracted one z from another would
    // overflow on INT_MIN and INT_MAX.
    const int zs[] = {INT_MAX, -1, 0, INT_MAX, INT_MIN, 0};
    std::vector<Node*> added;
    for (int i = 0; i < 6; ++i) {
        Node* c = Node::create();
        c->setTag(i);
        parent->addChild(c, zs[i]);
        added.push_back(c);
    }
    std::vector<int> order;
    for (Node* c : parent->getChildren()) order.push_back(c->getTag());
    EXPECT_EQ(order, (std::vector<int>{4, 1, 2, 5, 0, 3}));

    // A popup's menu deep in the tree at global z 2147483648.0 is asked before a popup at the
    // largest local z that was added later.
    auto listen = [&](Node* n) {
        auto* l = engine::EventListenerTouchOneByOne::create();
        // Only the order of the listeners is examined, so the handler has nothing to do and claims
        // no touch.
        l->onTouchBegan = [](engine::Touch*, engine::Event*) { return false; };
        director()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(l, n);
        return l;
    };
    Node* menu = Node::create();
    // This is 2 to the power of 31, one above INT_MAX, and a float holds it exactly.
    menu->setGlobalZOrder(2147483648.0f);
    // The menu's parent has local z 0, so by the tree alone it would rank below the popup added
    // next. Only the global z puts it first.
    added[2]->addChild(menu);
    auto* menuListener = listen(menu);
    Node* lastPopup = Node::create();
    scene->addChild(lastPopup, INT_MAX);
    auto* popupListener = listen(lastPopup);
    auto ordered = director()->getEventDispatcher()->orderedListeners(
        engine::EventListener::Kind::TouchOneByOne);
    // Stops the test before the two lines below index into a list that is too short.
    ASSERT_EQ(ordered.size(), 2u);
    EXPECT_EQ(ordered[0], menuListener);
    EXPECT_EQ(ordered[1], popupListener);
}

}  // namespace
}  // namespace engine_test
