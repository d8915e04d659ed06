/*
 * Keeps the scene tree, runs the hooks as nodes enter, leave or are cleaned up, works out their
 * transforms, and passes actions and timers to the director's managers. A parent retains its
 * children in one list that may for a while hold empty slots or be out of order; tidyChildren
 * mends it later, when no walk is under way. Hooks may change the tree, so the lifecycle walks go
 * over a snapshot with references held and check each child again before visiting it.
 */
#include "engine/node.h"

#include <cxxabi.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <typeinfo>

#include "engine/action.h"
#include "engine/action_manager.h"
#include "engine/director.h"
#include "engine/event.h"
#include "engine/event_dispatcher.h"
#include "engine/log.h"
#include "engine/scheduler.h"

namespace engine {

namespace {
// One counter for all parents: a child added again gets a new, higher number and so goes behind
// its equals in z.
std::uint64_t nextArrival = 0;
constexpr float kPi = 3.14159265358979f;
}  // namespace

std::uint64_t Node::treeVersion_ = 0;

Node::Node() = default;

Node* Node::create() {
    auto* n = new Node();
    if (n->init()) {
        n->autorelease();
        return n;
    }
    delete n;
    return nullptr;
}

Node::~Node() {
    // Whatever still refers to this node must forget it before the memory goes.
    Director* d = Director::peekInstance();
    // With no director there are no managers left to unregister from, so a node may be destroyed
    // after it.
    if (d) {
        d->getActionManager()->removeAllActionsFromTarget(this);
        d->getScheduler()->unscheduleAllForTarget(this);
        d->getEventDispatcher()->removeEventListenersForTarget(this);
    }
    // A child may outlive its parent when something else holds it, so its parent pointer is
    // cleared before the reference is dropped. No exit or clean-up hooks run on the children here.
    for (Node* child : children_) {
        if (!child) continue;
        child->parent_ = nullptr;
        child->release();
    }
    children_.clear();
    holes_ = 0;
}

bool Node::init() {
    return true;
}

void Node::update(float) {}

// ---- Tree

void Node::addChild(Node* child) {
    addChild(child, child ? child->localZ_ : 0, child ? child->tag_ : -1);
}
void Node::addChild(Node* child, int z) {
    addChild(child, z, child ? child->tag_ : -1);
}
void Node::addChild(Node* child, int z, int tag) {
    if (!child || child == this) return;
    if (child->parent_) {
        log("Node::addChild: child already has a parent");
        return;
    }
    insertChild(child, z, tag);
    // A parent already on stage brings the child up to its own stage at once; otherwise the child
    // waits for the parent's enterTree.
    if (running_) {
        child->enterTree();
        if (transitionFinished_) child->enterTransitionDidFinishTree();
    }
}

void Node::insertChild(Node* child, int z, int tag) {
    child->retain();
    child->parent_ = this;
    child->localZ_ = z;
    child->tag_ = tag;
    child->arrival_ = ++nextArrival;
    // The newest arrival goes last among equal z, so only a lower z than any sibling's breaks
    // the order.
    if (children_.size() == holes_) {
        // With no live child left, the old maximum means nothing and the newcomer sets it.
        // Otherwise, with z 0 and 5 present, adding 3 marks the list unsorted and leaves the
        // maximum at 5. After the highest child leaves, the maximum may be too high, which costs
        // at most a needless sort.
        maxChildZ_ = z;
    } else if (z < maxChildZ_) {
        unsorted_ = true;
    } else {
        maxChildZ_ = z;
    }
    // The slot lets detachChild find the child without a search, so whatever moves entries must
    // renumber them.
    child->slot_ = children_.size();
    children_.push_back(child);
    touchTreeVersion();
}

Node::Children Node::getChildren() const {
    // Tidying moves entries, which would upset a walk going over them by position, so it waits
    // until none is under way.
    if (walks_ == 0 && (holes_ || unsorted_)) tidyChildren();
    return Children(this);
}

std::vector<Node*> Node::copyChildren() const {
    if (walks_ == 0 && (holes_ || unsorted_)) tidyChildren();
    // Holes can remain here only when a walk put off the tidying; they are then filtered out of
    // the copy, and the order may still be the untidied one.
    if (holes_ == 0) return children_;
    std::vector<Node*> live;
    live.reserve(children_.size() - holes_);
    for (Node* c : children_)
        if (c) live.push_back(c);
    return live;
}

// Closes the holes before sorting, since the comparison reads through every pointer. Slots holding
// z 0, empty, 5, 3 become 0, 3, 5, with slots 0 to 2 and a maximum of 5.
void Node::tidyChildren() const {
    if (holes_) {
        children_.erase(std::remove(children_.begin(), children_.end(), nullptr), children_.end());
        holes_ = 0;
    }
    if (unsorted_) {
        // Compare, never subtract: z may be the largest int. Arrivals are unique, so the order is
        // total and equal z keep their adding order.
        std::sort(children_.begin(), children_.end(), [](const Node* a, const Node* b) {
            if (a->localZ_ != b->localZ_) return a->localZ_ < b->localZ_;
            return a->arrival_ < b->arrival_;
        });
        unsorted_ = false;
        // What ordered itself by the tree while this sort waited for a walk orders itself anew.
        touchTreeVersion();
    }
    for (std::size_t i = 0; i < children_.size(); ++i) children_[i]->slot_ = i;
    maxChildZ_ = children_.empty() ? 0 : children_.back()->localZ_;
}

void Node::setLocalZOrder(int z) {
    localZ_ = z;
    if (parent_) {
        // Only marks the parent; the sort comes with a later read, so changing many children costs
        // one sort.
        parent_->unsorted_ = true;
        touchTreeVersion();
    }
}

void Node::setGlobalZOrder(float z) {
    if (z != globalZ_) touchTreeVersion();
    globalZ_ = z;
}

Node* Node::getChildByTag(int tag) const {
    for (Node* c : getChildren())
        if (c->tag_ == tag) return c;
    return nullptr;
}

Node* Node::getChildByName(const std::string& name) const {
    for (Node* c : getChildren())
        if (c->name_ == name) return c;
    return nullptr;
}

// The exit hooks and the clean-up run while the child is still in the list and knows its parent;
// only then is it unlinked. Without clean-up it keeps its actions, timers and listeners, ready to
// be added again.
void Node::detachChild(Node* child, bool doCleanup) {
    RefPtr<Node> keep(child);
    if (child->running_) {
        child->exitTransitionDidStartTree();
        child->exitTree();
    }
    if (doCleanup) child->cleanupTree();
    // The exit hooks may already have taken it away.
    if (child->parent_ != this) return;
    // The slot is emptied, not erased, so that a walk under way keeps its place. It is read only
    // now because a hook may have tidied the list and renumbered it.
    children_[child->slot_] = nullptr;
    // The check below needs more than 16 holes and more than half the slots empty: 17 holes in 33
    // slots are tidied, 17 in 34 wait.
    ++holes_;
    child->parent_ = nullptr;
    touchTreeVersion();
    // Tidy once most slots are empty, so a parent whose children come and go stays small.
    if (holes_ > 16 && holes_ * 2 > children_.size() && walks_ == 0) tidyChildren();
    child->release();
}

void Node::removeChild(Node* child, bool doCleanup) {
    if (!child || child->parent_ != this) return;
    detachChild(child, doCleanup);
}

void Node::removeFromParent() {
    removeFromParentAndCleanup(true);
}

void Node::removeFromParentAndCleanup(bool doCleanup) {
    if (parent_) parent_->removeChild(this, doCleanup);
}

void Node::removeAllChildren() {
    removeAllChildrenWithCleanup(true);
}

// Removes the children present at the start; one that a hook adds meanwhile stays. The references
// keep the snapshot's pointers valid when one child's hook removes a sibling.
void Node::removeAllChildrenWithCleanup(bool doCleanup) {
    RefPtr<Node> keepSelf(this);
    std::vector<Node*> snapshot = snapshotChildren();
    std::vector<RefPtr<Node>> keep(snapshot.begin(), snapshot.end());
    for (Node* child : snapshot)
        if (child->parent_ == this) detachChild(child, doCleanup);
}

// ---- Lifecycle walks

void Node::enterTree() {
    if (running_) return;
    RefPtr<Node> keep(this);
    // Set before the hook, so a child added inside onEnter enters through addChild at once, and
    // the loop below passes over it as already running.
    running_ = true;
    onEnter();
    std::vector<Node*> snapshot = snapshotChildren();
    std::vector<RefPtr<Node>> hold(snapshot.begin(), snapshot.end());
    for (Node* child : snapshot)
        if (child->parent_ == this && running_ && !child->running_) child->enterTree();
}

// Runs once per stay on stage, parent before children; exitTree clears the flag for the next stay.
void Node::enterTransitionDidFinishTree() {
    if (!running_ || transitionFinished_) return;
    RefPtr<Node> keep(this);
    transitionFinished_ = true;
    onEnterTransitionDidFinish();
    std::vector<Node*> snapshot = snapshotChildren();
    std::vector<RefPtr<Node>> hold(snapshot.begin(), snapshot.end());
    for (Node* child : snapshot)
        if (child->parent_ == this && child->running_) child->enterTransitionDidFinishTree();
}

void Node::exitTransitionDidStartTree() {
    if (!running_) return;
    RefPtr<Node> keep(this);
    // Each node guards itself, so a child that joined after its parent's hook still gets its own.
    if (!exitStarted_) {
        exitStarted_ = true;
        onExitTransitionDidStart();
    }
    std::vector<Node*> snapshot = snapshotChildren();
    std::vector<RefPtr<Node>> hold(snapshot.begin(), snapshot.end());
    for (Node* child : snapshot)
        if (child->parent_ == this && child->running_) child->exitTransitionDidStartTree();
}

void Node::exitTree() {
    if (!running_) return;
    RefPtr<Node> keep(this);
    // The hook runs while the node still counts as running, and may remove children itself.
    onExit();
    // Taken after the hook, so a child that onExit added, which entered at once, is also taken off
    // stage.
    std::vector<Node*> snapshot = snapshotChildren();
    std::vector<RefPtr<Node>> hold(snapshot.begin(), snapshot.end());
    for (Node* child : snapshot)
        if (child->parent_ == this && child->running_) child->exitTree();
    // Cleared last, after the children have left, so that the next enterTree starts a fresh stay
    // with every hook due again.
    running_ = false;
    transitionFinished_ = false;
    exitStarted_ = false;
}

// Works on nodes off stage too. Actions, timers and listeners go before the cleanup hook is
// called, so what that hook registers is not swept away by this node's own pass.
void Node::cleanupTree() {
    RefPtr<Node> keep(this);
    Director* d = Director::getInstance();
    d->getActionManager()->removeAllActionsFromTarget(this);
    d->getScheduler()->unscheduleAllForTarget(this);
    d->getEventDispatcher()->removeEventListenersForTarget(this);
    cleanup();
    std::vector<Node*> snapshot = snapshotChildren();
    std::vector<RefPtr<Node>> hold(snapshot.begin(), snapshot.end());
    for (Node* child : snapshot)
        if (child->parent_ == this) child->cleanupTree();
}

// ---- Geometry

Vec2 Node::getAnchorPointInPoints() const {
    return {anchor_.x * contentSize_.width, anchor_.y * contentSize_.height};
}

AffineTransform Node::getNodeToParentTransform() const {
    // When the anchor is ignored, the position places the node's own origin instead.
    Vec2 anchorPts = ignoreAnchor_ ? Vec2() : getAnchorPointInPoints();
    float radians = -rotation_ * kPi / 180.0f;  // clockwise degrees
    float c = std::cos(radians), s = std::sin(radians);
    AffineTransform t;
    t.a = c * scaleX_;
    t.b = s * scaleX_;
    t.c = -s * scaleY_;
    t.d = c * scaleY_;
    // Position places the anchor: translate so the anchor point lands on the position.
    t.tx = position_.x - (t.a * anchorPts.x + t.c * anchorPts.y);
    t.ty = position_.y - (t.b * anchorPts.x + t.d * anchorPts.y);
    return t;
}

AffineTransform Node::getNodeToWorldTransform() const {
    AffineTransform t = getNodeToParentTransform();
    // Each ancestor wraps the result so far, so a point passes through this node's transform first
    // and the root's last. Nothing is cached: the cost grows with depth.
    for (const Node* p = parent_; p; p = p->parent_) t = p->getNodeToParentTransform().concat(t);
    return t;
}

AffineTransform Node::getWorldToNodeTransform() const {
    return getNodeToWorldTransform().inverse();
}

Rect Node::getBoundingBox() const {
    return applyToRect(Rect(0, 0, contentSize_.width, contentSize_.height),
                       getNodeToParentTransform());
}

Vec2 Node::convertToNodeSpace(const Vec2& world) const {
    return getWorldToNodeTransform().apply(world);
}

Vec2 Node::convertToNodeSpaceAR(const Vec2& world) const {
    // Measures from the anchor point: with a centred anchor on a 100 by 40 node, (50, 20) becomes
    // (0, 0). This holds even when the anchor is ignored for positioning.
    return convertToNodeSpace(world) - getAnchorPointInPoints();
}

Vec2 Node::convertToWorldSpace(const Vec2& local) const {
    return getNodeToWorldTransform().apply(local);
}

Vec2 Node::convertToWorldSpaceAR(const Vec2& local) const {
    return convertToWorldSpace(local + getAnchorPointInPoints());
}

Vec2 Node::convertTouchToNodeSpace(const Touch* touch) const {
    return convertToNodeSpace(touch->getLocation());
}

Vec2 Node::convertTouchToNodeSpaceAR(const Touch* touch) const {
    return convertToNodeSpaceAR(touch->getLocation());
}

// ---- Actions

Action* Node::runAction(Action* action) {
    if (!action) return nullptr;
    Director::getInstance()->getActionManager()->addAction(action, this);
    return action;
}

void Node::stopAllActions() {
    Director::getInstance()->getActionManager()->removeAllActionsFromTarget(this);
}

void Node::stopAction(Action* action) {
    Director::getInstance()->getActionManager()->removeAction(action);
}

void Node::stopActionByTag(int tag) {
    Director::getInstance()->getActionManager()->removeActionByTag(tag, this);
}

Action* Node::getActionByTag(int tag) const {
    return Director::getInstance()->getActionManager()->getActionByTag(tag, this);
}

int Node::getNumberOfRunningActions() const {
    return Director::getInstance()->getActionManager()->getNumberOfRunningActionsInTarget(this);
}

// ---- Timers

void Node::scheduleUpdate() {
    Director::getInstance()->getScheduler()->scheduleUpdate(this);
}

void Node::unscheduleUpdate() {
    Director::getInstance()->getScheduler()->unscheduleUpdate(this);
}

void Node::schedule(std::function<void(float)> callback, float interval, const std::string& key) {
    // Repeats until unscheduled, or until this node is cleaned up or destroyed.
    Director::getInstance()->getScheduler()->schedule(std::move(callback), this, interval,
                                                      kRepeatForever, 0, true, key);
}

void Node::scheduleOnce(std::function<void(float)> callback, float delay, const std::string& key) {
    // Interval and repeat count are both 0, leaving the delay as the only wait before a single
    // call.
    Director::getInstance()->getScheduler()->schedule(std::move(callback), this, 0, 0, delay, true,
                                                      key);
}

void Node::unschedule(const std::string& key) {
    Director::getInstance()->getScheduler()->unschedule(key, this);
}

void Node::unscheduleAllCallbacks() {
    Director::getInstance()->getScheduler()->unscheduleAllForTarget(this);
}

bool Node::isScheduled(const std::string& key) const {
    return Director::getInstance()->getScheduler()->isScheduled(key, this);
}

// ---- Names

std::string Node::getClassName() const {
    const char* mangled = typeid(*this).name();
    int status = 0;
    // The demangler allocates its result with malloc, so the pointer frees it with std::free. If
    // demangling fails, the mangled name is used.
    std::unique_ptr<char, void (*)(void*)> demangled(
        abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    std::string name = status == 0 && demangled ? demangled.get() : mangled;
    // Template arguments go first, as they may hold "::" themselves: "engine::Box<game::Item>"
    // becomes "engine::Box", then "Box". The other way round would leave "Item>".
    auto lt = name.find('<');
    if (lt != std::string::npos) name = name.substr(0, lt);
    auto colon = name.rfind("::");
    if (colon != std::string::npos) name = name.substr(colon + 2);
    return name;
}

}  // namespace engine
