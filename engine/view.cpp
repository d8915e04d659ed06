/*
 * Derives the visible area and the pixel scale from the frame size, design size and policy on each
 * call, so the setters can run in any order.
 */
#include "engine/view.h"

namespace engine {

View* View::create(const std::string& title) {
    return createWithRect(title, Rect(0, 0, 1024, 768));
}

View* View::createWithRect(const std::string& title, const Rect& frame) {
    auto* v = new View(title, frame.size);
    v->autorelease();
    return v;
}

void View::setFrameSize(float width, float height) {
    frame_ = Size(width, height);
}

void View::setDesignResolutionSize(float width, float height, ResolutionPolicy policy) {
    design_ = Size(width, height);
    policy_ = policy;
}

Size View::getVisibleSize() const {
    if (frame_.width <= 0 || frame_.height <= 0) return design_;
    switch (policy_) {
        case ResolutionPolicy::FIXED_HEIGHT:
            // Keeps the window's aspect ratio: a 1920x1080 frame with a design height of 768 gives
            // a width of about 1365.33.
            return {frame_.width * design_.height / frame_.height, design_.height};
        case ResolutionPolicy::FIXED_WIDTH:
            return {design_.width, frame_.height * design_.width / frame_.width};
        default:
            return design_;
    }
}

float View::getScale() const {
    Size v = getVisibleSize();
    // Under FIXED_WIDTH this works out to frame width over design width.
    return v.height > 0 ? frame_.height / v.height : 1.0f;
}

}  // namespace engine
