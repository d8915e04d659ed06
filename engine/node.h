// Node: the element of the scene tree. Owns its children (one reference each), hands them out
// sorted by local z (ties in adding order), and carries the transform, lifecycle, actions and
// timers of one thing on screen. The engine walks the lifecycle itself, so a subclass that forgets
// a base call still gets its actions, timers and listeners started and stopped with it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "engine/action_manager.h"
#include "engine/geometry.h"
#include "engine/ref.h"
#include "engine/scheduler.h"

namespace engine {

class Action;
class EventListener;
class Touch;

class Node : public Ref {
public:
    static Node* create();
    ~Node() override;

    virtual bool init();

    // Lifecycle hooks. The engine calls each exactly once per entry or exit and walks the children
    // itself: overrides may call the base or not.
    virtual void onEnter() {}
    virtual void onEnterTransitionDidFinish() {}
    virtual void onExitTransitionDidStart() {}
    virtual void onExit() {}
    // Stops this node's actions, timers and listeners (the subtree's, through the engine walk).
    virtual void cleanup() {}
    // Called every frame once scheduleUpdate() was asked and while the node runs.
    virtual void update(float dt);

    // Tree.
    virtual void addChild(Node* child);
    virtual void addChild(Node* child, int localZOrder);
    virtual void addChild(Node* child, int localZOrder, int tag);
    void removeChild(Node* child, bool cleanup = true);
    void removeFromParent();
    void removeFromParentAndCleanup(bool cleanup);
    void removeAllChildren();
    void removeAllChildrenWithCleanup(bool cleanup);
    Node* getParent() const { return parent_; }
    class Children;
    // Sorted when asked: adding and removing only note what changed, so building or emptying a
    // parent of many children costs one sort, not one per child. What it hands out is for one
    // walk (see Children); copy it into a vector to keep it.
    Children getChildren() const;
    std::size_t getChildrenCount() const { return children_.size() - holes_; }
    Node* getChildByTag(int tag) const;
    Node* getChildByName(const std::string& name) const;

    int getLocalZOrder() const { return localZ_; }
    void setLocalZOrder(int z);
    float getGlobalZOrder() const { return globalZ_; }
    void setGlobalZOrder(float z);
    int getTag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }
    const std::string& getName() const { return name_; }
    void setName(const std::string& name) { name_ = name; }
    // Adding order among siblings; breaks ties of equal local z.
    std::uint64_t getOrderOfArrival() const { return arrival_; }
    // Moves on whenever any node is added, removed or given another z: what is ordered by the
    // tree (touch listeners) stays valid while it stands still.
    static std::uint64_t getTreeVersion() { return treeVersion_; }
    static void touchTreeVersion() { ++treeVersion_; }

    // Geometry (parent space, y up, degrees clockwise).
    void setPosition(const Vec2& p) { position_ = p; }
    void setPosition(float x, float y) { position_ = {x, y}; }
    const Vec2& getPosition() const { return position_; }
    float getPositionX() const { return position_.x; }
    float getPositionY() const { return position_.y; }
    void setPositionX(float x) { position_.x = x; }
    void setPositionY(float y) { position_.y = y; }
    virtual void setAnchorPoint(const Vec2& anchor) { anchor_ = anchor; }
    const Vec2& getAnchorPoint() const { return anchor_; }
    Vec2 getAnchorPointInPoints() const;
    // A node that ignores its anchor for position sits with its bottom-left corner at its position.
    void setIgnoreAnchorPointForPosition(bool ignore) { ignoreAnchor_ = ignore; }
    bool isIgnoreAnchorPointForPosition() const { return ignoreAnchor_; }
    virtual void setContentSize(const Size& size) { contentSize_ = size; }
    const Size& getContentSize() const { return contentSize_; }
    void setScale(float s) { scaleX_ = scaleY_ = s; }
    void setScale(float sx, float sy) { scaleX_ = sx, scaleY_ = sy; }
    void setScaleX(float s) { scaleX_ = s; }
    void setScaleY(float s) { scaleY_ = s; }
    // The uniform scale; with differing x and y it answers x, as callers that set one scale expect.
    float getScale() const { return scaleX_; }
    float getScaleX() const { return scaleX_; }
    float getScaleY() const { return scaleY_; }
    void setRotation(float degrees) { rotation_ = degrees; }
    float getRotation() const { return rotation_; }
    void setVisible(bool v) { visible_ = v; }
    bool isVisible() const { return visible_; }
    // Own opacity only: children keep theirs (an invisible sprite can carry a visible clip).
    virtual void setOpacity(std::uint8_t o) { opacity_ = o; }
    std::uint8_t getOpacity() const { return opacity_; }
    virtual void setColor(const Color3B& c) { color_ = c; }
    const Color3B& getColor() const { return color_; }
    // Horizontal squash drawn for a card turning about its vertical axis (1 = flat on).
    void setTurnSquash(float s) { turnSquash_ = s; }
    float getTurnSquash() const { return turnSquash_; }
    // Turning angles kept by the orbit action (degrees).
    void setOrbitAngles(float zAngle, float xAngle) { orbitZ_ = zAngle, orbitX_ = xAngle; }
    float getOrbitAngleZ() const { return orbitZ_; }
    float getOrbitAngleX() const { return orbitX_; }

    AffineTransform getNodeToParentTransform() const;
    AffineTransform getNodeToWorldTransform() const;
    AffineTransform getWorldToNodeTransform() const;
    // Axis-aligned box of the content rectangle in the parent's space; never negative.
    Rect getBoundingBox() const;
    Vec2 convertToNodeSpace(const Vec2& world) const;
    Vec2 convertToNodeSpaceAR(const Vec2& world) const;
    Vec2 convertToWorldSpace(const Vec2& local) const;
    Vec2 convertToWorldSpaceAR(const Vec2& local) const;
    Vec2 convertTouchToNodeSpace(const Touch* touch) const;
    Vec2 convertTouchToNodeSpaceAR(const Touch* touch) const;

    // Actions (they advance only while the node runs).
    Action* runAction(Action* action);
    void stopAllActions();
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    Action* getActionByTag(int tag) const;
    // Every action not yet done, repeat-forever ones included.
    int getNumberOfRunningActions() const;

    // Timers (they fire only while the node runs). Keys name a timer for unschedule.
    void scheduleUpdate();
    void unscheduleUpdate();
    // First call one interval after scheduling; an interval of 0 fires every frame.
    void schedule(std::function<void(float)> callback, float interval, const std::string& key);
    void scheduleOnce(std::function<void(float)> callback, float delay, const std::string& key);
    void unschedule(const std::string& key);
    void unscheduleAllCallbacks();
    bool isScheduled(const std::string& key) const;

    bool isRunning() const { return running_; }

    // Engine walks; the director and parents call these, game code calls the hooks above.
    void enterTree();
    void enterTransitionDidFinishTree();
    void exitTransitionDidStartTree();
    void exitTree();
    void cleanupTree();

    // The class name shown in dumps: the most derived type, without namespace or template
    // arguments.
    std::string getClassName() const;

protected:
    Node();

private:
    void insertChild(Node* child, int z, int tag);
    void detachChild(Node* child, bool doCleanup);
    // Drops the slots of removed children and sorts, then renumbers the slots.
    void tidyChildren() const;
    // The children as getChildren() would hand them out, copied, for the engine's own walks
    // (which hold their node themselves). A leaf's answer costs no call.
    std::vector<Node*> snapshotChildren() const {
        return children_.empty() ? std::vector<Node*>() : copyChildren();
    }
    std::vector<Node*> copyChildren() const;
    // The slots themselves, in order, for a walk that runs no game code and so needs neither a
    // hold nor a count: such a walk cannot change them. Skip the null slots: a walk further up
    // may be keeping removed children's slots.
    const std::vector<Node*>& slotsInOrder() const {
        if (walks_ == 0 && (holes_ || unsorted_)) tidyChildren();
        return children_;
    }

    static std::uint64_t treeVersion_;

    // The flags come first, where they fill the room the reference count leaves before the
    // pointers: a node stays as small as it was with the walk count as wide as an address.
    bool running_ = false;
    bool transitionFinished_ = false;
    // The exit-transition hook ran for the current stay on stage (a removal during the scene's
    // own exit walk, or a fade's start and end, must not run it twice).
    bool exitStarted_ = false;
    bool ignoreAnchor_ = false;

    Node* parent_ = nullptr;
    // Removed children leave a null slot until the next tidy; holes_ counts them.
    mutable std::vector<Node*> children_;
    mutable std::size_t holes_ = 0;
    mutable bool unsorted_ = false;
    // The largest local z among the children: a child added at or above it is already in place.
    mutable int maxChildZ_ = 0;
    // This node's index in its parent's children_.
    mutable std::size_t slot_ = 0;
    // Walks over children_ under way: while any is, slots are neither dropped nor reordered. As
    // wide as an address, so the views a program keeps cannot outnumber it and wrap it to 0.
    mutable std::size_t walks_ = 0;
    // What the engine's managers keep for this node, so none of them searches for it: its live
    // actions, timers and listeners, each in starting order.
    friend class ActionManager;
    friend class Scheduler;
    friend class EventDispatcher;
    std::vector<ActionManager::Entry*> actionEntries_;
    std::vector<Scheduler::Entry*> timerEntries_;
    std::vector<EventListener*> listeners_;
    // Place in drawing order, valid while drawStamp_ matches the dispatcher's last numbering.
    mutable std::uint64_t drawStamp_ = 0;
    mutable long drawIndex_ = 0;
    int localZ_ = 0;
    float globalZ_ = 0;
    int tag_ = -1;
    std::string name_;
    std::uint64_t arrival_ = 0;

    Vec2 position_;
    Vec2 anchor_;
    Size contentSize_;
    float scaleX_ = 1, scaleY_ = 1;
    float rotation_ = 0;
    bool visible_ = true;
    std::uint8_t opacity_ = 255;
    Color3B color_;
    float turnSquash_ = 1;
    float orbitZ_ = 0, orbitX_ = 0;
};

// A node's children for one walk, in order, as getChildren() hands them out. A child removed
// while the walk is on is not met (the walk never meets a hole or a child that is gone); one added
// meanwhile is not met either. Until the last walk over them ends, the node keeps its children's
// slots where they are, so none is met twice, and a re-sort waits (the order asked for inside a
// walk is the order it began with). The walk keeps the node alive. A walk that began with no
// children has nothing to meet: it neither holds the node nor reads it again, so it costs a leaf
// nothing.
class Node::Children {
public:
    explicit Children(const Node* owner)
        : owner_(owner),
          end_(owner->children_.size()),
          counted_(end_ > 0),
          // A node being destroyed has no reference left to hold, and goes only once.
          retained_(counted_ && owner->getReferenceCount() > 0) {
        if (retained_) const_cast<Node*>(owner_)->retain();
        if (counted_) ++owner_->walks_;
    }
    Children(const Children& other)
        : owner_(other.owner_),
          end_(other.end_),
          counted_(other.counted_),
          retained_(other.retained_) {
        if (retained_) const_cast<Node*>(owner_)->retain();
        if (counted_) ++owner_->walks_;
    }
    Children& operator=(const Children&) = delete;
    ~Children() {
        if (counted_) --owner_->walks_;
        if (retained_) const_cast<Node*>(owner_)->release();
    }

    class iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = Node*;
        using difference_type = std::ptrdiff_t;
        using pointer = Node* const*;
        using reference = Node* const&;
        iterator(const std::vector<Node*>* slots, std::size_t at, std::size_t end)
            : slots_(slots), at_(at), end_(end) {
            skipHoles();
        }
        reference operator*() const { return (*slots_)[at_]; }
        iterator& operator++() {
            ++at_;
            skipHoles();
            return *this;
        }
        iterator operator++(int) {
            iterator before = *this;
            ++*this;
            return before;
        }
        bool operator==(const iterator& o) const { return at_ == o.at_; }
        bool operator!=(const iterator& o) const { return at_ != o.at_; }

    private:
        void skipHoles() {
            while (at_ < end_ && !(*slots_)[at_]) ++at_;
        }
        const std::vector<Node*>* slots_;
        std::size_t at_, end_;
    };
    // Last to first; `after_` is one past the slot it stands on.
    class reverse_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = Node*;
        using difference_type = std::ptrdiff_t;
        using pointer = Node* const*;
        using reference = Node* const&;
        reverse_iterator(const std::vector<Node*>* slots, std::size_t after)
            : slots_(slots), after_(after) {
            skipHoles();
        }
        reference operator*() const { return (*slots_)[after_ - 1]; }
        reverse_iterator& operator++() {
            --after_;
            skipHoles();
            return *this;
        }
        bool operator==(const reverse_iterator& o) const { return after_ == o.after_; }
        bool operator!=(const reverse_iterator& o) const { return after_ != o.after_; }

    private:
        void skipHoles() {
            while (after_ > 0 && !(*slots_)[after_ - 1]) --after_;
        }
        const std::vector<Node*>* slots_;
        std::size_t after_;
    };

    iterator begin() const { return {&owner_->children_, 0, end_}; }
    iterator end() const { return {&owner_->children_, end_, end_}; }
    reverse_iterator rbegin() const { return {&owner_->children_, end_}; }
    reverse_iterator rend() const { return {&owner_->children_, 0}; }
    // The children there now, of those the walk began with.
    bool empty() const { return begin() == end(); }
    Node* front() const { return *begin(); }
    Node* back() const { return *rbegin(); }
    std::size_t size() const {
        if (end_ == 0 || (owner_->holes_ == 0 && owner_->children_.size() == end_)) return end_;
        return static_cast<std::size_t>(std::distance(begin(), end()));
    }
    operator std::vector<Node*>() const { return {begin(), end()}; }  // NOLINT: a copy to keep

private:
    const Node* owner_;
    std::size_t end_;  // slots past it were added during the walk
    bool counted_;     // on the node's walk count
    bool retained_;
};

}  // namespace engine
