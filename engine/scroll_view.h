// ScrollView: a window of viewSize onto a larger container; a drag that starts inside the view
// moves the container within its limits (bouncing back when bounce is on). Touches on buttons or
// cards inside it still reach them. Drawing clips to the view.
#pragma once

#include "engine/event.h"
#include "engine/node.h"

namespace engine {

class EventListenerTouchOneByOne;
class ScrollView;

class ScrollViewDelegate {
public:
    virtual ~ScrollViewDelegate() = default;
    virtual void scrollViewDidScroll(ScrollView* view) = 0;
    virtual void scrollViewDidZoom(ScrollView* view) = 0;
};

class ScrollView : public Node {
public:
    enum class Direction { NONE, HORIZONTAL, VERTICAL, BOTH };

    static ScrollView* create(const Size& viewSize, Node* container = nullptr);
    bool initWithViewSize(const Size& viewSize, Node* container);

    void setViewSize(const Size& size);
    const Size& getViewSize() const { return viewSize_; }
    Node* getContainer() const { return container_; }
    void setContainer(Node* container);
    // The container's content size.
    void setContentSize(const Size& size) override;
    const Size& getContentSize() const;
    void setDirection(Direction d) { direction_ = d; }
    Direction getDirection() const { return direction_; }
    // The container's position inside the view.
    void setContentOffset(const Vec2& offset, bool animated = false);
    Vec2 getContentOffset() const;
    Vec2 minContainerOffset() const;
    Vec2 maxContainerOffset() const;
    void setBounceable(bool b) { bounceable_ = b; }
    bool isBounceable() const { return bounceable_; }
    void setClippingToBounds(bool c) { clipping_ = c; }
    bool isClippingToBounds() const { return clipping_; }
    void setDelegate(ScrollViewDelegate* d) { delegate_ = d; }
    ScrollViewDelegate* getDelegate() const { return delegate_; }
    void setTouchEnabled(bool e) { touchEnabled_ = e; }
    bool isDragging() const { return dragging_; }
    // Whether a world point lies inside the view's window (content outside it takes no touch).
    bool viewContainsWorldPoint(const Vec2& world) const;
    // Adds to the container, as callers of a scroll view expect.
    void addChild(Node* child) override;
    void addChild(Node* child, int localZOrder) override;
    void addChild(Node* child, int localZOrder, int tag) override;
    void onEnter() override;
    void onExit() override;
    void update(float dt) override;
    ~ScrollView() override;

private:
    // A menu inside the view swallows its touches and passes them on here, so a drag that starts
    // on a button still scrolls.
    friend class Menu;
    ScrollView() = default;
    void setOffsetAndNotify(const Vec2& offset);
    void startMoveTo(const Vec2& target, float seconds);
    bool touchBegan(Touch* touch, Event* event);
    void touchMoved(Touch* touch, Event* event);
    void touchEnded(Touch* touch, Event* event);
    Vec2 clampOffset(const Vec2& offset) const;
    Rect viewRectInWorld() const;

    Size viewSize_;
    Node* container_ = nullptr;
    Direction direction_ = Direction::BOTH;
    bool bounceable_ = true;
    bool clipping_ = true;
    bool touchEnabled_ = true;
    bool listenerAdded_ = false;
    EventListenerTouchOneByOne* listener_ = nullptr;
    bool dragging_ = false;
    int dragTouch_ = -1;
    Vec2 touchStart_;      // world point where the tracked touch began
    Vec2 offsetStart_;     // content offset at that moment
    bool moving_ = false;  // an animated offset change or a bounce back is running
    Vec2 moveFrom_, moveTo_;
    float moveElapsed_ = 0, moveDuration_ = 0;
    ScrollViewDelegate* delegate_ = nullptr;
};

}  // namespace engine
