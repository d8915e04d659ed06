// EventDispatcher: delivers touches and keys to listeners, top-most first (higher global z, then
// the reverse of drawing order). A touch claimed by a one-by-one listener keeps going to it; a
// swallowing claim hides the touch from everyone after. Listeners may add or remove listeners, or
// destroy their own node, while being called: dispatch runs over a snapshot. The order is kept
// until the tree, the scenes on stage or the listeners change. Removing is safe when letting a
// listener go destroys nodes and their listeners; the listener handed in must itself be alive.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

#include "engine/event.h"
#include "engine/event_listener.h"

namespace engine {

class Node;

class EventDispatcher {
public:
    ~EventDispatcher();
    // Ordered by the node's place on screen.
    void addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node);
    // Fixed priorities are asked before scene-graph listeners when below 0, after when above.
    void addEventListenerWithFixedPriority(EventListener* listener, int priority);
    void removeEventListener(EventListener* listener);
    void removeEventListenersForTarget(Node* node);
    void removeAllEventListeners();
    std::size_t getListenerCount() const;

    // While disabled (during a scene fade) nothing is delivered.
    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isEnabled() const { return enabled_; }

    // One platform event carrying one or more touches in the same phase.
    void dispatchTouches(TouchPhase phase, const std::vector<TouchPoint>& points);
    void dispatchKey(KeyCode code, bool released);

    // Listeners in the order they would be asked now (for tests and tools).
    std::vector<EventListener*> orderedListeners(EventListener::Kind kind) const;

private:
    bool isActive(const EventListener* l) const;
    Touch* touchFor(const TouchPoint& p, TouchPhase phase);
    // Every registered listener of a kind, active or not, in asking order.
    const std::vector<EventListener*>& sortedListeners(EventListener::Kind kind) const;
    void forgetClaims(int touchId);
    static void numberDrawOrder(Node* node, std::uint64_t stamp, long& next);
    void compact();

    // Removed listeners leave a null slot until compact(); holes_ counts them.
    std::vector<EventListener*> listeners_;
    std::size_t holes_ = 0;
    // Walks over listeners_ that removal must not compact under.
    int holdCompact_ = 0;
    std::uint64_t listenersVersion_ = 0;
    struct Order {
        bool valid = false;
        std::uint64_t tree = 0, listeners = 0;
        const Node* running = nullptr;
        const Node* out = nullptr;
        std::vector<EventListener*> list;
    };
    mutable Order orders_[3];
    mutable std::uint64_t drawStamp_ = 0;
    std::map<int, Touch*> touches_;
    unsigned long long serial_ = 0;
    bool enabled_ = true;
};

}  // namespace engine
