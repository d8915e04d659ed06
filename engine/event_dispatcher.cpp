#include "engine/event_dispatcher.h"

#include <algorithm>

#include "engine/action_manager.h"
#include "engine/director.h"
#include "engine/node.h"
#include "engine/scene.h"
#include "engine/scheduler.h"
#include "engine/scroll_view.h"

namespace engine {

// The new listener is autoreleased, so register or retain it before the pool drains; registering
// takes a reference of its own.
EventListenerTouchOneByOne* EventListenerTouchOneByOne::create() {
    auto* l = new EventListenerTouchOneByOne();
    l->autorelease();
    return l;
}
EventListenerTouchAllAtOnce* EventListenerTouchAllAtOnce::create() {
    auto* l = new EventListenerTouchAllAtOnce();
    l->autorelease();
    return l;
}
EventListenerKeyboard* EventListenerKeyboard::create() {
    auto* l = new EventListenerKeyboard();
    l->autorelease();
    return l;
}

namespace {

// Content scrolled out of a clipping view is not on screen, so a touch there must not reach it.
bool hiddenByScrollView(const Node* node, const Vec2& world) {
    // The walk starts at the parent, so a scroll view's own listener is not tested against its own
    // bounds. A null node, as fixed-priority listeners have, is never hidden.
    for (const Node* p = node ? node->getParent() : nullptr; p; p = p->getParent()) {
        auto* view = dynamic_cast<const ScrollView*>(p);
        if (view && view->isClippingToBounds() && !view->viewContainsWorldPoint(world)) return true;
    }
    return false;
}

// What input starts belongs to the frame the input is delivered for.
class InputPhase {
public:
    InputPhase() { set(true); }
    ~InputPhase() { set(false); }
    InputPhase(const InputPhase&) = delete;
    InputPhase& operator=(const InputPhase&) = delete;

private:
    static void set(bool on) {
        Director* d = Director::getInstance();
        d->getScheduler()->setInputPhase(on);
        d->getActionManager()->setInputPhase(on);
    }
};

}  // namespace

EventDispatcher::~EventDispatcher() {
    removeAllEventListeners();
}

// In-order drawing walk: children below z 0 first, then the node, then the rest. Each node keeps
// its number under this walk's stamp; a node the walk did not reach has an older stamp. It runs
// no game code, so it reads the slots as they are, without a children view's hold and count.
void EventDispatcher::numberDrawOrder(Node* node, std::uint64_t stamp, long& next) {
    const std::vector<Node*>& slots = node->slotsInOrder();
    // Most nodes are leaves: each is numbered here rather than in a call of its own.
    auto number = [stamp, &next](Node* child) {
        if (!child) return;
        if (child->children_.empty()) {
            child->drawStamp_ = stamp;
            child->drawIndex_ = next++;
        } else {
            numberDrawOrder(child, stamp, next);
        }
    };
    std::size_t i = 0;
    for (; i < slots.size() && (!slots[i] || slots[i]->getLocalZOrder() < 0); ++i) number(slots[i]);
    node->drawStamp_ = stamp;
    node->drawIndex_ = next++;
    for (; i < slots.size(); ++i) number(slots[i]);
}

void EventDispatcher::addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node) {
    // A listener already registered is left where it is; to move it to another node or priority,
    // remove it first.
    if (!listener || !node || listener->registered_) return;
    listener->retain();
    listener->node_ = node;
    listener->registered_ = true;
    listener->serial_ = ++serial_;
    listener->slot_ = listeners_.size();
    listeners_.push_back(listener);
    node->listeners_.push_back(listener);
    ++listenersVersion_;
}

void EventDispatcher::addEventListenerWithFixedPriority(EventListener* listener, int priority) {
    if (!listener || listener->registered_) return;
    listener->retain();
    listener->node_ = nullptr;
    // Priority 0 is stored as 1, so such a listener is asked after the scene graph and ties with
    // those given 1, where the earlier registration goes first.
    listener->fixedPriority_ = priority == 0 ? 1 : priority;
    listener->registered_ = true;
    listener->serial_ = ++serial_;
    listener->slot_ = listeners_.size();
    listeners_.push_back(listener);
    ++listenersVersion_;
}

void EventDispatcher::removeEventListener(EventListener* listener) {
    if (!listener || !listener->registered_ || listener->slot_ >= listeners_.size() ||
        listeners_[listener->slot_] != listener)
        return;
    listeners_[listener->slot_] = nullptr;
    ++holes_;
    ++listenersVersion_;
    if (listener->node_) {
        auto& list = listener->node_->listeners_;
        list.erase(std::find(list.begin(), list.end(), listener));
    }
    if (listener->kind_ == EventListener::Kind::TouchOneByOne)
        static_cast<EventListenerTouchOneByOne*>(listener)->claimed_.clear();
    listener->registered_ = false;
    listener->node_ = nullptr;
    if (holes_ > 16 && holes_ * 2 > listeners_.size() && holdCompact_ == 0) compact();
    listener->release();
}

void EventDispatcher::compact() {
    listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), nullptr), listeners_.end());
    holes_ = 0;
    // Slots are renumbered because removal finds a listener by its slot; a stale number would make
    // it return without removing anything.
    for (std::size_t i = 0; i < listeners_.size(); ++i) listeners_[i]->slot_ = i;
}

void EventDispatcher::removeEventListenersForTarget(Node* node) {
    if (!node || node->listeners_.empty()) return;
    // Its own listeners may be all that keeps the node; it goes when they all have.
    RefPtr<Node> keep = keepAlive(node);
    // Asked afresh each time: a release may remove others of the node's listeners.
    while (!node->listeners_.empty()) removeEventListener(node->listeners_.front());
}

void EventDispatcher::removeAllEventListeners() {
    // Only listeners still registered are handed on: a release may destroy a node, and with it
    // the listeners after this one. Their slots stay put until the walk is over.
    ++holdCompact_;
    for (std::size_t i = 0; i < listeners_.size(); ++i)
        if (listeners_[i]) removeEventListener(listeners_[i]);
    --holdCompact_;
    if (holdCompact_ == 0 && holes_ > 0) compact();
    for (auto& [id, t] : touches_) t->release();
    touches_.clear();
}

std::size_t EventDispatcher::getListenerCount() const {
    return listeners_.size() - holes_;
}

// Covers disabled and inactive listeners too, so no registered listener keeps a claim on an id
// that a later touch may reuse.
void EventDispatcher::forgetClaims(int touchId) {
    for (auto* l : listeners_)
        if (l && l->kind_ == EventListener::Kind::TouchOneByOne)
            static_cast<EventListenerTouchOneByOne*>(l)->claimed_.erase(touchId);
}

bool EventDispatcher::isActive(const EventListener* l) const {
    if (!l->registered_ || !l->enabled_) return false;
    if (l->node_) return l->node_->isRunning();
    return true;
}

const std::vector<EventListener*>& EventDispatcher::sortedListeners(
    EventListener::Kind kind) const {
    Director* director = Director::getInstance();
    const Node* out = director->getTransitionOutScene();
    const Node* running = director->getRunningScene();
    Order& order = orders_[static_cast<int>(kind)];
    // The cached list stays valid through changes of enabled or running state, since those are
    // filtered afterwards by orderedListeners.
    if (order.valid && order.tree == Node::getTreeVersion() &&
        order.listeners == listenersVersion_ && order.running == running && order.out == out)
        return order.list;

    struct Keyed {
        EventListener* l;
        int group;  // fixed negatives first, then the scene graph, then fixed positives
        float z;
        long draw;
    };
    const std::uint64_t stamp = ++drawStamp_;
    long next = 0;
    // The outgoing scene is numbered first, so nodes of the incoming scene get higher numbers and
    // are asked before it at equal global z.
    if (Node* scene = director->getTransitionOutScene()) numberDrawOrder(scene, stamp, next);
    if (Node* scene = director->getRunningScene()) numberDrawOrder(scene, stamp, next);
    std::vector<Keyed> keyed;
    for (auto* l : listeners_) {
        if (!l || l->kind_ != kind) continue;
        // A draw number of -1 stays on listeners whose node this walk did not reach, placing them
        // after the drawn ones of equal global z.
        Keyed k{l, 0, 0, -1};
        if (l->node_) {
            k.z = l->node_->getGlobalZOrder();
            if (l->node_->drawStamp_ == stamp) k.draw = l->node_->drawIndex_;
        } else {
            k.group = l->fixedPriority_ < 0 ? -1 : 1;
        }
        keyed.push_back(k);
    }
    // The serial breaks every tie, so the order is total.
    std::sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
        if (a.group != b.group) return a.group < b.group;
        if (a.group != 0) {
            if (a.l->fixedPriority_ != b.l->fixedPriority_)
                return a.l->fixedPriority_ < b.l->fixedPriority_;
            return a.l->serial_ < b.l->serial_;
        }
        if (a.z != b.z) return a.z > b.z;
        if (a.draw != b.draw) return a.draw > b.draw;
        return a.l->serial_ > b.l->serial_;  // later listener on the same node first
    });
    order.list.clear();
    for (const Keyed& k : keyed) order.list.push_back(k.l);
    // Numbering the tree may have tidied children, which counts as no change.
    order.tree = Node::getTreeVersion();
    order.listeners = listenersVersion_;
    order.running = running;
    order.out = out;
    order.valid = true;
    return order.list;
}

std::vector<EventListener*> EventDispatcher::orderedListeners(EventListener::Kind kind) const {
    std::vector<EventListener*> result;
    for (auto* l : sortedListeners(kind))
        if (isActive(l)) result.push_back(l);
    return result;
}

// Returns null for a move or end whose beginning was not recorded, for example because input was
// disabled then. The map holds the reference the touch was created with, so whoever erases an
// entry must release it first.
Touch* EventDispatcher::touchFor(const TouchPoint& p, TouchPhase phase) {
    auto it = touches_.find(p.id);
    if (phase == TouchPhase::Began) {
        if (it != touches_.end()) {
            // The platform reused an id whose end we never saw: the old claims must not catch
            // the new touch's moves and end.
            forgetClaims(p.id);
            it->second->release();
            touches_.erase(it);
        }
        auto* t = new Touch(p.id, p.location);
        touches_[p.id] = t;
        return t;
    }
    if (it == touches_.end()) return nullptr;
    // A cancelled touch keeps its last known location; the point's own location is ignored.
    if (phase != TouchPhase::Cancelled) it->second->moveTo(p.location);
    return it->second;
}

void EventDispatcher::dispatchTouches(TouchPhase phase, const std::vector<TouchPoint>& points) {
    if (!enabled_) {
        // Finish any touch that ends while input is off, so its id can be reused.
        if (phase == TouchPhase::Ended || phase == TouchPhase::Cancelled) {
            // Listeners are not told of this end; the claims simply vanish with the touch.
            for (auto& p : points) {
                auto it = touches_.find(p.id);
                if (it == touches_.end()) continue;
                forgetClaims(p.id);
                it->second->release();
                touches_.erase(it);
            }
        }
        return;
    }

    // Must live until the dispatch returns, so that the callbacks below run with the input phase
    // set.
    InputPhase inputPhase;
    // These references keep the touches alive even if a callback empties the touch map.
    std::vector<RefPtr<Touch>> touches;
    for (auto& p : points) {
        Touch* t = touchFor(p, phase);
        if (t) touches.emplace_back(t);
    }
    if (touches.empty()) return;

    // Both snapshots are taken before any callback runs, so a listener added during this dispatch
    // first hears the next event.
    std::vector<RefPtr<EventListener>> oneByOne;
    for (auto* l : orderedListeners(EventListener::Kind::TouchOneByOne)) oneByOne.emplace_back(l);
    std::vector<RefPtr<EventListener>> allAtOnce;
    for (auto* l : orderedListeners(EventListener::Kind::TouchAllAtOnce)) allAtOnce.emplace_back(l);

    std::vector<Touch*> leftOver;
    for (auto& touchRef : touches) {
        Touch* touch = touchRef.get();
        bool swallowed = false;
        Event event(Event::Type::Touch);
        for (auto& ref : oneByOne) {
            auto* l = static_cast<EventListenerTouchOneByOne*>(ref.get());
            if (!isActive(l)) continue;  // removed or its node left during this dispatch
            // Keeps the node alive until the callback returns, even if the callback removes it
            // from the tree.
            RefPtr<Node> keepNode(l->node_);
            if (phase == TouchPhase::Began) {
                // Clipping is tested just when a touch begins; once claimed, a touch may leave the
                // scroll view and its moves still arrive.
                if (hiddenByScrollView(l->node_, touch->getLocation())) continue;
                bool claimed = l->onTouchBegan ? l->onTouchBegan(touch, &event) : false;
                // A listener that unregistered itself in its callback records no claim and does
                // not swallow the touch.
                if (claimed && l->registered_) {
                    l->claimed_.insert(touch->getId());
                    if (l->swallow_) swallowed = true;
                }
            } else if (l->claimed_.count(touch->getId())) {
                // The claim is removed before the final callback, so it is already gone when that
                // callback runs.
                if (phase != TouchPhase::Moved) l->claimed_.erase(touch->getId());
                if (phase == TouchPhase::Moved && l->onTouchMoved)
                    l->onTouchMoved(touch, &event);
                else if (phase == TouchPhase::Ended && l->onTouchEnded)
                    l->onTouchEnded(touch, &event);
                else if (phase == TouchPhase::Cancelled && l->onTouchCancelled)
                    l->onTouchCancelled(touch, &event);
                if (l->swallow_) swallowed = true;
            }
            if (swallowed || event.isStopped()) break;
        }
        // Claims held by listeners that went away end with them.
        if (phase == TouchPhase::Ended || phase == TouchPhase::Cancelled)
            forgetClaims(touch->getId());
        // With three touches of which one is swallowed, the all-at-once listeners get the other
        // two in a single call.
        if (!swallowed) leftOver.push_back(touch);
    }

    if (!leftOver.empty()) {
        Event event(Event::Type::Touch);
        for (auto& ref : allAtOnce) {
            auto* l = static_cast<EventListenerTouchAllAtOnce*>(ref.get());
            if (!isActive(l)) continue;
            RefPtr<Node> keepNode(l->node_);
            switch (phase) {
                case TouchPhase::Began:
                    if (l->onTouchesBegan) l->onTouchesBegan(leftOver, &event);
                    break;
                case TouchPhase::Moved:
                    if (l->onTouchesMoved) l->onTouchesMoved(leftOver, &event);
                    break;
                case TouchPhase::Ended:
                    if (l->onTouchesEnded) l->onTouchesEnded(leftOver, &event);
                    break;
                case TouchPhase::Cancelled:
                    if (l->onTouchesCancelled) l->onTouchesCancelled(leftOver, &event);
                    break;
            }
            if (event.isStopped()) break;
        }
    }

    if (phase == TouchPhase::Ended || phase == TouchPhase::Cancelled) {
        for (auto& t : touches) {
            auto it = touches_.find(t->getId());
            // A callback may have cleared the map or begun a new touch under the same id, so the
            // entry is released only if it is still this touch.
            if (it != touches_.end() && it->second == t.get()) {
                it->second->release();
                touches_.erase(it);
            }
        }
    }
}

void EventDispatcher::dispatchKey(KeyCode code, bool released) {
    if (!enabled_) return;
    InputPhase inputPhase;
    std::vector<RefPtr<EventListener>> listeners;
    // Keys have no claims: each active listener is asked in order until one stops the event.
    for (auto* l : orderedListeners(EventListener::Kind::Keyboard)) listeners.emplace_back(l);
    Event event(Event::Type::Keyboard);
    for (auto& ref : listeners) {
        auto* l = static_cast<EventListenerKeyboard*>(ref.get());
        if (!isActive(l)) continue;
        RefPtr<Node> keepNode(l->node_);
        if (released) {
            if (l->onKeyReleased) l->onKeyReleased(code, &event);
        } else if (l->onKeyPressed) {
            l->onKeyPressed(code, &event);
        }
        if (event.isStopped()) break;
    }
}

}  // namespace engine
