// Removals whose releases take other things with them: letting go of a listener, an action or a
// timer may destroy a node that has listeners, actions or timers of its own, or the very node
// being emptied; and a walk over a node's children may remove or add its siblings.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/action.h"
#include "engine/action_manager.h"
#include "engine/event_dispatcher.h"
#include "engine/event_listener.h"
#include "engine/scheduler.h"
#include "engine_fixture.h"

namespace engine_test {
namespace {

using engine::Action;
using engine::CallFunc;
using engine::DelayTime;
using engine::Node;
using engine::RefPtr;
using engine::Sequence;

engine::EventDispatcher* dispatcher() {
    return engine::Director::getInstance()->getEventDispatcher();
}

// An action that waits for ever and holds `keep` for as long as it lives.
Action* holding(RefPtr<Node> keep) {
    return Sequence::create(DelayTime::create(1000), CallFunc::create([keep] {}));
}

engine::EventListener* listenerHolding(RefPtr<Node> keep) {
    auto* l = engine::EventListenerTouchOneByOne::create();
    l->onTouchBegan = [keep](engine::Touch*, engine::Event*) { return false; };
    return l;
}

// What a node is given so that its destruction has removals of its own to make, and a removal
// of everything has many to walk over: enough entries that each manager drops the emptied slots
// there and then (the dispatcher waits for more than 16).
constexpr int kOwnEntries = 40;
void giveEntriesOfItsOwn(Node* n) {
    for (int i = 0; i < kOwnEntries; ++i) {
        n->runAction(DelayTime::create(1000));
        n->schedule([](float) {}, 1000, "own " + std::to_string(i));
        dispatcher()->addEventListenerWithSceneGraphPriority(
            engine::EventListenerTouchOneByOne::create(), n);
    }
}

struct OtherCase {
    const char* name;
    // Makes `holder` hold `other` through one listener, action or timer; answers the action.
    Action* (*arm)(Node* holder, RefPtr<Node> other);
    void (*remove)(Node* holder, Action* action);
    // What the removal takes from every node, a bystander included: 'l'isteners, 'a'ctions,
    // 't'imers, or nothing (0).
    char takesAll;
};

const OtherCase kOtherCases[] = {
    {"RemoveAllEventListeners",
     [](Node* h, RefPtr<Node> o) -> Action* {
         dispatcher()->addEventListenerWithSceneGraphPriority(listenerHolding(o), h);
         return nullptr;
     },
     [](Node*, Action*) { dispatcher()->removeAllEventListeners(); }, 'l'},
    {"RemoveEventListenersForTarget",
     [](Node* h, RefPtr<Node> o) -> Action* {
         dispatcher()->addEventListenerWithSceneGraphPriority(listenerHolding(o), h);
         dispatcher()->addEventListenerWithSceneGraphPriority(listenerHolding(o), h);
         return nullptr;
     },
     [](Node* h, Action*) { dispatcher()->removeEventListenersForTarget(h); }, 0},
    {"StopAction", [](Node* h, RefPtr<Node> o) { return h->runAction(holding(o)); },
     [](Node* h, Action* a) { h->stopAction(a); }, 0},
    {"RemoveAllActions", [](Node* h, RefPtr<Node> o) { return h->runAction(holding(o)); },
     [](Node*, Action*) { engine::Director::getInstance()->getActionManager()->removeAll(); }, 'a'},
    {"StopAllActions",
     [](Node* h, RefPtr<Node> o) {
         h->runAction(holding(o));
         return h->runAction(holding(o));
     },
     [](Node* h, Action*) { h->stopAllActions(); }, 0},
    {"UnscheduleAll",
     [](Node* h, RefPtr<Node> o) -> Action* {
         h->schedule([o](float) {}, 1000, "hold");
         return nullptr;
     },
     [](Node*, Action*) { engine::Director::getInstance()->getScheduler()->unscheduleAll(); }, 't'},
    {"UnscheduleAllCallbacks",
     [](Node* h, RefPtr<Node> o) -> Action* {
         h->schedule([o](float) {}, 1000, "hold");
         h->schedule([o](float) {}, 1000, "hold too");
         return nullptr;
     },
     [](Node* h, Action*) { h->unscheduleAllCallbacks(); }, 0},
};

void PrintTo(const OtherCase& c, std::ostream* os) {
    *os << c.name;
}

class ReleaseTakesAnotherNode : public EngineTest,
                                public ::testing::WithParamInterface<OtherCase> {};

TEST_P(ReleaseTakesAnotherNode, TheRemovalGoesOnOverWhatIsLeft) {
    const OtherCase& c = GetParam();
    bool& otherGone = *newFlag();
    Node* holder = Node::create();
    holder->retain();
    Probe* other = Probe::create("other", nullptr, &otherGone);
    // Made first, so its entries come before the ones the other node takes with it.
    Action* action = c.arm(holder, other);
    giveEntriesOfItsOwn(other);
    Node* bystander = Node::create();
    bystander->retain();
    giveEntriesOfItsOwn(bystander);
    engine::AutoreleasePool::drain();  // from here on only `holder` keeps `other`

    c.remove(holder, action);

    EXPECT_TRUE(otherGone);
    EXPECT_EQ(bystander->getNumberOfRunningActions(), c.takesAll == 'a' ? 0 : kOwnEntries);
    int timers = 0;
    for (int i = 0; i < kOwnEntries; ++i)
        timers += bystander->isScheduled("own " + std::to_string(i));
    EXPECT_EQ(timers, c.takesAll == 't' ? 0 : kOwnEntries);
    EXPECT_EQ(dispatcher()->getListenerCount(), c.takesAll == 'l' ? 0u : std::size_t{kOwnEntries});
    // The managers still work on what stayed.
    bystander->stopAllActions();
    bystander->unscheduleAllCallbacks();
    dispatcher()->removeEventListenersForTarget(bystander);
    EXPECT_EQ(dispatcher()->getListenerCount(), 0u);
    holder->release();
    bystander->release();
}

INSTANTIATE_TEST_SUITE_P(Removals, ReleaseTakesAnotherNode, ::testing::ValuesIn(kOtherCases),
                         [](const ::testing::TestParamInfo<OtherCase>& param) {
                             return std::string(param.param.name);
                         });

// ---- A node kept alive only by what is being removed from it

struct SelfCase {
    const char* name;
    void (*arm)(Node* n);
    void (*remove)(Node* n);
};

const SelfCase kSelfCases[] = {
    {"StopAllActions",
     [](Node* n) {
         n->runAction(holding(n));
         n->runAction(holding(n));
     },
     [](Node* n) { n->stopAllActions(); }},
    {"UnscheduleAllCallbacks",
     [](Node* n) {
         RefPtr<Node> self(n);
         n->schedule([self](float) {}, 1000, "a");
         n->schedule([self](float) {}, 1000, "b");
     },
     [](Node* n) { n->unscheduleAllCallbacks(); }},
    {"RemoveEventListenersForTarget",
     [](Node* n) {
         dispatcher()->addEventListenerWithSceneGraphPriority(listenerHolding(n), n);
         dispatcher()->addEventListenerWithSceneGraphPriority(
             engine::EventListenerTouchOneByOne::create(), n);
     },
     [](Node* n) { dispatcher()->removeEventListenersForTarget(n); }},
};

void PrintTo(const SelfCase& c, std::ostream* os) {
    *os << c.name;
}

class KeptOnlyByItsOwn : public EngineTest, public ::testing::WithParamInterface<SelfCase> {};

TEST_P(KeptOnlyByItsOwn, GoesWhenTheRemovalIsDoneAndIsNotTouchedAfter) {
    bool& gone = *newFlag();
    Journal log;
    Probe* n = Probe::create("n", &log, &gone);
    GetParam().arm(n);
    engine::AutoreleasePool::drain();
    ASSERT_FALSE(gone);

    GetParam().remove(n);

    EXPECT_TRUE(gone);
    EXPECT_EQ(dispatcher()->getListenerCount(), 0u);
    // The managers are sound afterwards.
    Node* next = Node::create();
    next->runAction(DelayTime::create(1));
    next->schedule([](float) {}, 1, "t");
    EXPECT_EQ(next->getNumberOfRunningActions(), 1);
    EXPECT_TRUE(next->isScheduled("t"));
}

INSTANTIATE_TEST_SUITE_P(Removals, KeptOnlyByItsOwn, ::testing::ValuesIn(kSelfCases),
                         [](const ::testing::TestParamInfo<SelfCase>& param) {
                             return std::string(param.param.name);
                         });

// ---- Walks over a node's children that change them

struct WalkCase {
    const char* name;
    int children;
    // Called at each child met, with its index among the children the walk began with.
    void (*atChild)(Node* parent, const std::vector<Node*>& before, std::size_t index);
    bool reverse;
    std::vector<std::string> visited;
    std::vector<std::string> after;  // the children once the walk is over
};

const WalkCase kWalkCases[] = {
    {"RemovesALaterSibling",
     3,
     [](Node*, const std::vector<Node*>& before, std::size_t i) {
         if (i == 0) before[2]->removeFromParent();
     },
     false,
     {"c0", "c1"},
     {"c0", "c1"}},
    {"RemovesItselfAndTheNext",
     4,
     [](Node*, const std::vector<Node*>& before, std::size_t i) {
         if (i != 1) return;
         before[1]->removeFromParent();
         before[2]->removeFromParent();
     },
     false,
     {"c0", "c1", "c3"},
     {"c0", "c3"}},
    // So many go that the parent drops the emptied slots along the way.
    {"RemovesEveryLaterSibling",
     40,
     [](Node*, const std::vector<Node*>& before, std::size_t i) {
         if (i == 0)
             for (std::size_t j = 1; j < before.size(); ++j) before[j]->removeFromParent();
     },
     false,
     {"c0"},
     {"c0"}},
    {"RemovesAnEarlierSiblingWalkingBackwards",
     3,
     [](Node*, const std::vector<Node*>& before, std::size_t i) {
         if (i == 2) before[0]->removeFromParent();
     },
     true,
     {"c2", "c1"},
     {"c1", "c2"}},
    // Enough that the list of children moves to a bigger place in memory.
    {"AddsChildren",
     2,
     [](Node* parent, const std::vector<Node*>&, std::size_t i) {
         for (int k = 0; k < 32; ++k) {
             auto* n = Node::create();
             n->setName("n" + std::to_string(i));
             parent->addChild(n);
         }
     },
     false,
     {"c0", "c1"},
     {}},
    {"RemovesALaterSiblingAndAddsALowerOne",
     3,
     [](Node* parent, const std::vector<Node*>& before, std::size_t i) {
         if (i != 0) return;
         before[1]->removeFromParent();
         auto* low = Node::create();
         low->setName("low");
         parent->addChild(low, -1);
         // Asked again inside the walk: the order it began with, the newcomer last.
         EXPECT_EQ(parent->getChildren().front(), before[0]);
         EXPECT_EQ(parent->getChildren().back(), low);
     },
     false,
     {"c0", "c2"},
     {"low", "c0", "c2"}},
};

void PrintTo(const WalkCase& c, std::ostream* os) {
    *os << c.name;
}

class ChildrenWalk : public EngineTest, public ::testing::WithParamInterface<WalkCase> {};

TEST_P(ChildrenWalk, MeetsOnlyChildrenStillThereAndNoneTwice) {
    const WalkCase& c = GetParam();
    Node* parent = Node::create();
    for (int i = 0; i < c.children; ++i) {
        auto* child = Node::create();
        child->setName("c" + std::to_string(i));
        parent->addChild(child);
    }
    std::vector<Node*> before = parent->getChildren();
    parent->retain();
    engine::AutoreleasePool::drain();  // a removed child goes there and then
    std::vector<std::string> visited;
    auto meet = [&](Node* child) {
        ASSERT_NE(child, nullptr);
        visited.push_back(child->getName());
        auto at = std::find(before.begin(), before.end(), child);
        if (at != before.end())
            c.atChild(parent, before, static_cast<std::size_t>(at - before.begin()));
    };
    if (c.reverse) {
        const auto children = parent->getChildren();
        for (auto it = children.rbegin(); it != children.rend(); ++it) meet(*it);
    } else {
        for (Node* child : parent->getChildren()) meet(child);
    }
    EXPECT_EQ(visited, c.visited);
    std::vector<std::string> after;
    for (Node* child : parent->getChildren()) after.push_back(child->getName());
    if (!c.after.empty()) {
        EXPECT_EQ(after, c.after);
    }
    EXPECT_EQ(parent->getChildren().size(), parent->getChildrenCount());
    EXPECT_EQ(after.size(), parent->getChildrenCount());
    parent->release();
}

INSTANTIATE_TEST_SUITE_P(Changes, ChildrenWalk, ::testing::ValuesIn(kWalkCases),
                         [](const ::testing::TestParamInfo<WalkCase>& param) {
                             return std::string(param.param.name);
                         });

// The touch order asked inside a walk that removed siblings: the parent still keeps their slots,
// and the order skips them, below and above the parent alike.
TEST_F(EngineTest, TouchOrderAskedInsideAWalkSkipsTheRemovedSiblings) {
    engine::Scene* scene = runScene();
    auto listening = [&](Node* parentOf, const std::string& name, int z) {
        Node* n = Node::create();
        n->setName(name);
        parentOf->addChild(n, z);
        auto* l = engine::EventListenerTouchOneByOne::create();
        l->onTouchBegan = [](engine::Touch*, engine::Event*) { return false; };
        dispatcher()->addEventListenerWithSceneGraphPriority(l, n);
        return n;
    };
    Node* parent = listening(scene, "parent", 0);
    listening(parent, "a", -1);
    Node* b = listening(parent, "b", -1);
    Node* c = listening(parent, "c", 0);
    Node* d = listening(parent, "d", 0);
    listening(c, "g", 0);
    auto order = [] {
        std::vector<std::string> names;
        for (auto* l : dispatcher()->orderedListeners(engine::EventListener::Kind::TouchOneByOne))
            names.push_back(l->getNode()->getName());
        return names;
    };
    const std::vector<std::string> all = {"d", "g", "c", "parent", "b", "a"};
    const std::vector<std::string> rest = {"g", "c", "parent", "a"};
    ASSERT_EQ(order(), all);
    bool asked = false;
    for (Node* child : parent->getChildren()) {
        if (asked) continue;
        asked = true;
        EXPECT_EQ(child->getName(), "a");
        b->removeFromParent();
        d->removeFromParent();
        EXPECT_EQ(order(), rest);
    }
    EXPECT_EQ(order(), rest);
}

// Views kept past their walk, more of them than a 16-bit count holds: while any is kept, a removal
// leaves its slot and a walk begun meanwhile moves nothing under them.
TEST_F(EngineTest, ChildrenViewsKeptInTensOfThousandsStillHoldTheSlots) {
    Node* parent = Node::create();
    for (int i = 0; i < 4; ++i) {
        auto* child = Node::create();
        child->setName("c" + std::to_string(i));
        parent->addChild(child);
    }
    std::vector<Node*> before = parent->getChildren();
    parent->retain();
    engine::AutoreleasePool::drain();
    auto names = [](const Node::Children& view) {
        std::vector<std::string> out;
        for (Node* c : view) out.push_back(c->getName());
        return out;
    };
    const std::vector<std::string> rest = {"c1", "c2", "c3"};
    {
        constexpr std::size_t kKept = 65536;
        std::vector<Node::Children> kept;
        kept.reserve(kKept);
        for (std::size_t i = 0; i < kKept; ++i) kept.push_back(parent->getChildren());
        before[0]->removeFromParent();
        EXPECT_EQ(names(parent->getChildren()), rest);
        EXPECT_EQ(names(kept.front()), rest);
        EXPECT_EQ(names(kept.back()), rest);
        EXPECT_EQ(kept.back().size(), 3u);
        EXPECT_EQ(parent->getReferenceCount(), static_cast<int>(kKept) + 1);
    }
    EXPECT_EQ(names(parent->getChildren()), rest);
    EXPECT_EQ(parent->getReferenceCount(), 1);
    parent->release();
}

}  // namespace
}  // namespace engine_test
