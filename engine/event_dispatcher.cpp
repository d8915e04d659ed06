#include "engine/event_dispatcher.h"

#include <algorithm>
#include <unordered_map>

#include "engine/action_manager.h"
#include "engine/director.h"
#include "engine/node.h"
#include "engine/scene.h"
#include "engine/scheduler.h"
#include "engine/scroll_view.h"

namespace engine {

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

// In-order drawing walk: children below z 0 first, then the node, then the rest.
void numberDrawOrder(Node* node, std::unordered_map<const Node*, long>& order, long& next) {
    const auto& children = node->getChildren();
    std::size_t i = 0;
    for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i)
        numberDrawOrder(children[i], order, next);
    order[node] = next++;
    for (; i < children.size(); ++i) numberDrawOrder(children[i], order, next);
}

// Content scrolled out of a clipping view is not on screen, so a touch there must not reach it.
bool hiddenByScrollView(const Node* node, const Vec2& world) {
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

void EventDispatcher::addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node) {
    if (!listener || !node || listener->registered_) return;
    listener->retain();
    listener->node_ = node;
    listener->registered_ = true;
    listener->serial_ = ++serial_;
    listeners_.push_back(listener);
}

void EventDispatcher::addEventListenerWithFixedPriority(EventListener* listener, int priority) {
    if (!listener || listener->registered_) return;
    listener->retain();
    listener->node_ = nullptr;
    listener->fixedPriority_ = priority == 0 ? 1 : priority;
    listener->registered_ = true;
    listener->serial_ = ++serial_;
    listeners_.push_back(listener);
}

void EventDispatcher::removeEventListener(EventListener* listener) {
    auto it = std::find(listeners_.begin(), listeners_.end(), listener);
    if (it == listeners_.end()) return;
    listeners_.erase(it);
    if (listener->kind_ == EventListener::Kind::TouchOneByOne)
        static_cast<EventListenerTouchOneByOne*>(listener)->claimed_.clear();
    listener->registered_ = false;
    listener->node_ = nullptr;
    listener->release();
}

void EventDispatcher::removeEventListenersForTarget(Node* node) {
    std::vector<EventListener*> gone;
    for (auto* l : listeners_)
        if (l->node_ == node) gone.push_back(l);
    for (auto* l : gone) removeEventListener(l);
}

void EventDispatcher::removeAllEventListeners() {
    auto all = listeners_;
    for (auto* l : all) removeEventListener(l);
    for (auto& [id, t] : touches_) t->release();
    touches_.clear();
}

std::size_t EventDispatcher::getListenerCount() const {
    return listeners_.size();
}

bool EventDispatcher::isActive(const EventListener* l) const {
    if (!l->registered_ || !l->enabled_) return false;
    if (l->node_) return l->node_->isRunning();
    return true;
}

std::vector<EventListener*> EventDispatcher::orderedListeners(EventListener::Kind kind) const {
    std::vector<EventListener*> result;
    for (auto* l : listeners_)
        if (l->kind_ == kind && isActive(l)) result.push_back(l);

    std::unordered_map<const Node*, long> order;
    long next = 0;
    Director* director = Director::getInstance();
    if (Node* scene = director->getTransitionOutScene()) numberDrawOrder(scene, order, next);
    if (Node* scene = director->getRunningScene()) numberDrawOrder(scene, order, next);

    auto drawIndex = [&order](const EventListener* l) {
        auto it = order.find(l->node_);
        return it == order.end() ? -1L : it->second;
    };
    std::stable_sort(result.begin(), result.end(), [&](EventListener* a, EventListener* b) {
        // Fixed negatives first, then the scene graph, then fixed positives.
        int ga = a->node_ ? 0 : (a->fixedPriority_ < 0 ? -1 : 1);
        int gb = b->node_ ? 0 : (b->fixedPriority_ < 0 ? -1 : 1);
        if (ga != gb) return ga < gb;
        if (ga != 0) {
            if (a->fixedPriority_ != b->fixedPriority_)
                return a->fixedPriority_ < b->fixedPriority_;
            return a->serial_ < b->serial_;
        }
        float za = a->node_->getGlobalZOrder(), zb = b->node_->getGlobalZOrder();
        if (za != zb) return za > zb;
        long ia = drawIndex(a), ib = drawIndex(b);
        if (ia != ib) return ia > ib;
        return a->serial_ > b->serial_;  // later listener on the same node first
    });
    return result;
}

Touch* EventDispatcher::touchFor(const TouchPoint& p, TouchPhase phase) {
    auto it = touches_.find(p.id);
    if (phase == TouchPhase::Began) {
        if (it != touches_.end()) {
            // The platform reused an id whose end we never saw: the old claims must not catch
            // the new touch's moves and end.
            for (auto* l : listeners_)
                if (l->kind_ == EventListener::Kind::TouchOneByOne)
                    static_cast<EventListenerTouchOneByOne*>(l)->claimed_.erase(p.id);
            it->second->release();
            touches_.erase(it);
        }
        auto* t = new Touch(p.id, p.location);
        touches_[p.id] = t;
        return t;
    }
    if (it == touches_.end()) return nullptr;
    if (phase != TouchPhase::Cancelled) it->second->moveTo(p.location);
    return it->second;
}

void EventDispatcher::dispatchTouches(TouchPhase phase, const std::vector<TouchPoint>& points) {
    if (!enabled_) {
        // Finish any touch that ends while input is off, so its id can be reused.
        if (phase == TouchPhase::Ended || phase == TouchPhase::Cancelled) {
            for (auto& p : points) {
                auto it = touches_.find(p.id);
                if (it == touches_.end()) continue;
                for (auto* l : listeners_)
                    if (l->kind_ == EventListener::Kind::TouchOneByOne)
                        static_cast<EventListenerTouchOneByOne*>(l)->claimed_.erase(p.id);
                it->second->release();
                touches_.erase(it);
            }
        }
        return;
    }

    InputPhase inputPhase;
    std::vector<RefPtr<Touch>> touches;
    for (auto& p : points) {
        Touch* t = touchFor(p, phase);
        if (t) touches.emplace_back(t);
    }
    if (touches.empty()) return;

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
            RefPtr<Node> keepNode(l->node_);
            if (phase == TouchPhase::Began) {
                if (hiddenByScrollView(l->node_, touch->getLocation())) continue;
                bool claimed = l->onTouchBegan ? l->onTouchBegan(touch, &event) : false;
                if (claimed && l->registered_) {
                    l->claimed_.insert(touch->getId());
                    if (l->swallow_) swallowed = true;
                }
            } else if (l->claimed_.count(touch->getId())) {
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
        if (phase == TouchPhase::Ended || phase == TouchPhase::Cancelled) {
            for (auto* l : listeners_)
                if (l->kind_ == EventListener::Kind::TouchOneByOne)
                    static_cast<EventListenerTouchOneByOne*>(l)->claimed_.erase(touch->getId());
        }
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
