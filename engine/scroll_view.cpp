#include "engine/scroll_view.h"

#include <algorithm>
#include <cmath>

#include "engine/director.h"
#include "engine/event_dispatcher.h"
#include "engine/event_listener.h"

namespace engine {

namespace {

// A finger must travel this far (design points) before the content follows it, so a tap with a
// little jitter on a button or card inside the view stays a tap.
constexpr float kDragThreshold = 10;
// Past its ends the content follows the finger at this fraction of the distance.
constexpr float kRubberBand = 0.5f;
constexpr float kBounceBackSeconds = 0.2f;
constexpr float kAnimatedOffsetSeconds = 0.15f;

bool visibleUpToRoot(const Node* node) {
    for (const Node* n = node; n; n = n->getParent())
        if (!n->isVisible()) return false;
    return true;
}

bool finite(const Vec2& v) {
    return std::isfinite(v.x) && std::isfinite(v.y);
}

// Beyond [lo, hi] the value moves only by a fraction of the way.
float rubberBand(float v, float lo, float hi) {
    if (v < lo) return lo - (lo - v) * kRubberBand;
    if (v > hi) return hi + (v - hi) * kRubberBand;
    return v;
}

}  // namespace

ScrollView* ScrollView::create(const Size& viewSize, Node* container) {
    auto* view = new ScrollView();
    if (view->initWithViewSize(viewSize, container)) {
        view->autorelease();
        return view;
    }
    delete view;
    return nullptr;
}

bool ScrollView::initWithViewSize(const Size& viewSize, Node* container) {
    if (!container) {
        container = Node::create();
        container->setContentSize(viewSize);
    }
    setContainer(container);
    setViewSize(viewSize);
    return true;
}

void ScrollView::setViewSize(const Size& size) {
    viewSize_ = size;
    // The node itself is the window: its box and its hit area are the view.
    Node::setContentSize(size);
}

void ScrollView::setContainer(Node* container) {
    if (!container || container == container_) return;
    Vec2 offset = container_ ? container_->getPosition() : Vec2();
    if (container_) Node::removeChild(container_, true);
    container_ = container;
    container_->setIgnoreAnchorPointForPosition(true);
    container_->setAnchorPoint({0, 0});
    container_->setPosition(offset);
    // The three-argument form: the shorter ones dispatch to our own overrides.
    Node::addChild(container_, container_->getLocalZOrder(), container_->getTag());
}

void ScrollView::setContentSize(const Size& size) {
    if (container_) container_->setContentSize(size);
}

const Size& ScrollView::getContentSize() const {
    static const Size none;
    return container_ ? container_->getContentSize() : none;
}

Vec2 ScrollView::getContentOffset() const {
    return container_ ? container_->getPosition() : Vec2();
}

Vec2 ScrollView::minContainerOffset() const {
    if (!container_) return {};
    const Size& c = container_->getContentSize();
    return {viewSize_.width - c.width * container_->getScaleX(),
            viewSize_.height - c.height * container_->getScaleY()};
}

Vec2 ScrollView::maxContainerOffset() const {
    return {0, 0};
}

Vec2 ScrollView::clampOffset(const Vec2& offset) const {
    // Content smaller than the view has its two limits the other way round.
    Vec2 a = minContainerOffset(), b = maxContainerOffset();
    return {std::clamp(offset.x, std::min(a.x, b.x), std::max(a.x, b.x)),
            std::clamp(offset.y, std::min(a.y, b.y), std::max(a.y, b.y))};
}

void ScrollView::setOffsetAndNotify(const Vec2& offset) {
    if (!container_ || container_->getPosition() == offset) return;
    container_->setPosition(offset);
    if (delegate_) delegate_->scrollViewDidScroll(this);
}

void ScrollView::setContentOffset(const Vec2& offset, bool animated) {
    if (animated) {
        startMoveTo(offset, kAnimatedOffsetSeconds);
        return;
    }
    moving_ = false;
    setOffsetAndNotify(offset);
}

void ScrollView::startMoveTo(const Vec2& target, float seconds) {
    moving_ = true;
    moveFrom_ = getContentOffset();
    moveTo_ = target;
    moveElapsed_ = 0;
    moveDuration_ = seconds;
}

void ScrollView::update(float dt) {
    if (!moving_) return;
    moveElapsed_ += dt;
    float t = moveDuration_ > 0 ? std::min(1.0f, moveElapsed_ / moveDuration_) : 1.0f;
    float eased = 1 - (1 - t) * (1 - t);
    if (t >= 1) moving_ = false;
    setOffsetAndNotify(t >= 1 ? moveTo_ : moveFrom_ + (moveTo_ - moveFrom_) * eased);
}

Rect ScrollView::viewRectInWorld() const {
    return applyToRect(Rect(0, 0, viewSize_.width, viewSize_.height), getNodeToWorldTransform());
}

bool ScrollView::viewContainsWorldPoint(const Vec2& world) const {
    return viewRectInWorld().containsPoint(world);
}

void ScrollView::addChild(Node* child) {
    if (container_) container_->addChild(child);
}
void ScrollView::addChild(Node* child, int localZOrder) {
    if (container_) container_->addChild(child, localZOrder);
}
void ScrollView::addChild(Node* child, int localZOrder, int tag) {
    if (container_) container_->addChild(child, localZOrder, tag);
}

void ScrollView::onEnter() {
    scheduleUpdate();
    if (listenerAdded_ && listener_ && listener_->isRegistered()) return;
    if (listener_) listener_->release();
    listener_ = EventListenerTouchOneByOne::create();
    listener_->retain();
    // Cards and buttons inside are asked first (they are drawn above); the scroll view takes
    // nothing from them, and nothing from what lies beneath either.
    listener_->setSwallowTouches(false);
    listener_->onTouchBegan = [this](Touch* t, Event* e) { return touchBegan(t, e); };
    listener_->onTouchMoved = [this](Touch* t, Event* e) { touchMoved(t, e); };
    listener_->onTouchEnded = [this](Touch* t, Event* e) { touchEnded(t, e); };
    listener_->onTouchCancelled = [this](Touch* t, Event* e) { touchEnded(t, e); };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener_,
                                                                                          this);
    listenerAdded_ = true;
}

void ScrollView::onExit() {
    dragTouch_ = -1;
    dragging_ = false;
}

ScrollView::~ScrollView() {
    if (listener_) listener_->release();
}

bool ScrollView::touchBegan(Touch* touch, Event*) {
    if (!touchEnabled_ || direction_ == Direction::NONE || !isRunning() || !visibleUpToRoot(this))
        return false;
    if (!viewRectInWorld().containsPoint(touch->getLocation())) return false;
    // The latest finger down inside the view is the one that scrolls.
    dragTouch_ = touch->getId();
    dragging_ = false;
    moving_ = false;
    touchStart_ = touch->getLocation();
    offsetStart_ = getContentOffset();
    return true;
}

void ScrollView::touchMoved(Touch* touch, Event*) {
    if (touch->getId() != dragTouch_ || !isRunning()) return;
    Vec2 location = touch->getLocation();
    if (!dragging_) {
        if (location.distance(touchStart_) < kDragThreshold) return;
        dragging_ = true;
    }
    // The finger's travel measured in the view's own space, so a scaled parent scrolls true.
    Vec2 delta = convertToNodeSpace(location) - convertToNodeSpace(touchStart_);
    if (!finite(delta)) return;
    Vec2 offset = offsetStart_;
    if (direction_ == Direction::HORIZONTAL || direction_ == Direction::BOTH) offset.x += delta.x;
    if (direction_ == Direction::VERTICAL || direction_ == Direction::BOTH) offset.y += delta.y;
    if (bounceable_) {
        Vec2 a = minContainerOffset(), b = maxContainerOffset();
        offset = {rubberBand(offset.x, std::min(a.x, b.x), std::max(a.x, b.x)),
                  rubberBand(offset.y, std::min(a.y, b.y), std::max(a.y, b.y))};
    } else {
        offset = clampOffset(offset);
    }
    setOffsetAndNotify(offset);
}

void ScrollView::touchEnded(Touch* touch, Event*) {
    if (touch->getId() != dragTouch_) return;
    dragTouch_ = -1;
    dragging_ = false;
    if (!isRunning()) return;
    Vec2 inside = clampOffset(getContentOffset());
    if (inside != getContentOffset()) startMoveTo(inside, kBounceBackSeconds);
}

}  // namespace engine
