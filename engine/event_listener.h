// Listeners: one-touch-at-a-time (may claim and swallow a touch), all-touches-at-once, and
// keyboard. A listener registered on a node is active only while that node runs and dies with it.
#pragma once

#include <cstddef>
#include <functional>
#include <set>
#include <vector>

#include "engine/event.h"
#include "engine/ref.h"

namespace engine {

// Holds the callbacks a game fills in, together with the registration state that the dispatcher
// alone writes through friendship. A listener is made by its create method, given its callbacks,
// then registered on a node or with a fixed priority. Callbacks left empty are skipped.
class Node;

class EventListener : public Ref {
public:
    // The values index the dispatcher's array of three cached orders and decide which subclass it
    // casts to, so a new kind must extend both.
    enum class Kind { TouchOneByOne, TouchAllAtOnce, Keyboard };
    Kind getKind() const { return kind_; }
    Node* getNode() const { return node_; }
    int getFixedPriority() const { return fixedPriority_; }
    bool isRegistered() const { return registered_; }
    // Takes effect at once, even during a dispatch, and keeps the listener's place in the order.
    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isEnabled() const { return enabled_; }

protected:
    explicit EventListener(Kind kind) : kind_(kind) {}

private:
    friend class EventDispatcher;
    Kind kind_;
    // Set while registered on a node, null for fixed priorities and after removal; no reference is
    // held.
    Node* node_ = nullptr;
    int fixedPriority_ = 0;
    bool registered_ = false;
    bool enabled_ = true;
    unsigned long long serial_ = 0;
    std::size_t slot_ = 0;  // index in the dispatcher's list while registered
};

class EventListenerTouchOneByOne : public EventListener {
public:
    static EventListenerTouchOneByOne* create();
    void setSwallowTouches(bool swallow) { swallow_ = swallow; }
    bool isSwallowTouches() const { return swallow_; }

    // Return true to claim the touch; without a claim, its later moves and end do not come here.
    std::function<bool(Touch*, Event*)> onTouchBegan;
    std::function<void(Touch*, Event*)> onTouchMoved;
    std::function<void(Touch*, Event*)> onTouchEnded;
    std::function<void(Touch*, Event*)> onTouchCancelled;

private:
    friend class EventDispatcher;
    EventListenerTouchOneByOne() : EventListener(Kind::TouchOneByOne) {}
    bool swallow_ = false;
    // Ids of the touches claimed and not yet finished.
    std::set<int> claimed_;
};

class EventListenerTouchAllAtOnce : public EventListener {
public:
    static EventListenerTouchAllAtOnce* create();
    std::function<void(const std::vector<Touch*>&, Event*)> onTouchesBegan;
    std::function<void(const std::vector<Touch*>&, Event*)> onTouchesMoved;
    std::function<void(const std::vector<Touch*>&, Event*)> onTouchesEnded;
    std::function<void(const std::vector<Touch*>&, Event*)> onTouchesCancelled;

private:
    EventListenerTouchAllAtOnce() : EventListener(Kind::TouchAllAtOnce) {}
};

class EventListenerKeyboard : public EventListener {
public:
    static EventListenerKeyboard* create();
    std::function<void(KeyCode, Event*)> onKeyPressed;
    std::function<void(KeyCode, Event*)> onKeyReleased;

private:
    EventListenerKeyboard() : EventListener(Kind::Keyboard) {}
};

}  // namespace engine
