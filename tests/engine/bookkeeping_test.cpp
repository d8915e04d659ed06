// The engine's bookkeeping under churn: children handed out in z order with ties in adding order
// however they came and went, the touch order following every change of the tree, and timers and
// actions that die inside a frame letting go of what they hold only at its end, safely.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/action.h"
#include "touch_fixture.h"

namespace engine_test {
namespace {

std::vector<std::string> names(const engine::Node* parent) {
    std::vector<std::string> out;
    for (const engine::Node* c : parent->getChildren()) out.push_back(c->getName());
    return out;
}

class Bookkeeping : public TouchTest {};

TEST_F(Bookkeeping, ChildrenKeepZOrderWithTiesInAddingOrderThroughChurn) {
    auto* parent = engine::Node::create();
    scene->addChild(parent);
    // The reference: (z, adding number, name), sorted, as a fresh stable sort would give.
    struct Ref {
        int z;
        int added;
        std::string name;
    };
    std::vector<Ref> expected;
    int added = 0;
    auto add = [&](const std::string& name, int z) {
        auto* n = engine::Node::create();
        n->setName(name);
        parent->addChild(n, z);
        expected.push_back({z, added++, name});
    };
    auto remove = [&](const std::string& name) {
        parent->getChildByName(name)->removeFromParent();
        expected.erase(std::find_if(expected.begin(), expected.end(),
                                    [&](const Ref& r) { return r.name == name; }));
    };
    auto check = [&](const char* when) {
        auto sorted = expected;
        std::stable_sort(sorted.begin(), sorted.end(), [](const Ref& a, const Ref& b) {
            return a.z != b.z ? a.z < b.z : a.added < b.added;
        });
        std::vector<std::string> want;
        for (const Ref& r : sorted) want.push_back(r.name);
        EXPECT_EQ(names(parent), want) << when;
        EXPECT_EQ(parent->getChildrenCount(), want.size()) << when;
    };

    const int zs[] = {0, 2, -1, 2, 0, 2147483647, -2147483647 - 1, 1, 0, -1};
    for (int i = 0; i < 10; ++i) add("a" + std::to_string(i), zs[i]);
    check("after adding");
    // Enough removals that the emptied slots are dropped along the way.
    for (int i = 0; i < 40; ++i) add("b" + std::to_string(i), i % 3 - 1);
    for (int i = 0; i < 40; i += 2) remove("b" + std::to_string(i));
    remove("a3");
    check("after removing");
    add("late", 0);
    parent->getChildByName("a0")->setLocalZOrder(2);  // keeps its adding place among the 2s
    for (auto& r : expected)
        if (r.name == "a0") r.z = 2;
    check("after a new z");
    EXPECT_EQ(parent->getChildByTag(-1)->getName(), names(parent).front());
}

TEST_F(Bookkeeping, TouchOrderFollowsEveryChangeOfTheTree) {
    // Two overlapping swallowing boxes: whichever is drawn on top takes the tap.
    Box* a = addBox(layer, "a", 300, 300, 1);
    Box* b = addBox(layer, "b", 300, 300, 0);
    auto first = [&] {
        journal.clear();
        tap(300, 300);
        return journal.empty() ? std::string() : journal.front();
    };
    EXPECT_EQ(first(), "a:began");
    b->setLocalZOrder(2);
    EXPECT_EQ(first(), "b:began");
    a->setGlobalZOrder(1);
    EXPECT_EQ(first(), "a:began");
    a->setGlobalZOrder(0);
    Box* c = addBox(layer, "c", 300, 300, 2);  // same z as b, added later: drawn above it
    EXPECT_EQ(first(), "c:began");
    c->removeFromParent();
    EXPECT_EQ(first(), "b:began");
    // Moved under another parent drawn above the layer.
    auto* top = engine::Node::create();
    scene->addChild(top, 5);
    a->retain();
    a->removeFromParentAndCleanup(false);
    top->addChild(a);
    a->release();
    EXPECT_EQ(first(), "a:began");
}

TEST_F(Bookkeeping, WhatDiesInAFrameIsLetGoAtItsEndAndMayTakeNodesWithIt) {
    // Two nodes off stage, each with an idle timer and action, that live only through what a
    // timer's callback and a finished action hold. Both die in the first frame, ahead of many
    // others dying in the same passes; letting go of them at the end of the passes destroys the
    // nodes, whose own removals must not drop the entries still waiting to be let go.
    auto offStage = [&](const char* name, bool* gone) {
        Probe* p = Probe::create(name, &journal, gone);
        scene->addChild(p);
        p->schedule([](float) {}, 0, "own");
        p->runAction(engine::RepeatForever::create(engine::MoveBy::create(1, {1, 0})));
        engine::RefPtr<Probe> ref(p);
        p->removeFromParentAndCleanup(false);
        return ref;
    };
    bool* timerHeldGone = newFlag();
    bool* actionHeldGone = newFlag();
    engine::RefPtr<Probe> timerHeld = offStage("timerHeld", timerHeldGone);
    engine::RefPtr<Probe> actionHeld = offStage("actionHeld", actionHeldGone);

    Probe* holder = Probe::create("holder", &journal);
    scene->addChild(holder);
    int fired = 0;
    holder->schedule(
        [&fired, holder, timerHeld](float) {
            ++fired;
            holder->unschedule("once");
        },
        0, "once");
    holder->runAction(engine::Sequence::create(engine::DelayTime::create(0),
                                               engine::CallFunc::create([actionHeld] {})));
    int others = 0;
    for (int i = 0; i < 40; ++i) {
        Probe* p = Probe::create("p", nullptr);
        scene->addChild(p);
        p->schedule(
            [p, &others](float) {
                ++others;
                p->unscheduleAllCallbacks();
            },
            0, "t");
        p->runAction(engine::Sequence::create(engine::DelayTime::create(0),
                                              engine::CallFunc::create([&others] { ++others; })));
    }
    timerHeld.reset();
    actionHeld.reset();
    engine::AutoreleasePool::drain();
    EXPECT_FALSE(*timerHeldGone);
    EXPECT_FALSE(*actionHeldGone);
    step(1);
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(others, 80);
    EXPECT_TRUE(*timerHeldGone);
    EXPECT_TRUE(*actionHeldGone);
    EXPECT_FALSE(holder->isScheduled("once"));
    EXPECT_EQ(holder->getNumberOfRunningActions(), 0);
    // The books still work afterwards.
    holder->schedule([&fired](float) { ++fired; }, 0, "again");
    step(2);
    EXPECT_EQ(fired, 3);  // made between frames, it fires in both
}

}  // namespace
}  // namespace engine_test
