// View: the window the game draws into, with its frame size in pixels and the design resolution
// the game lays out in. Under the fixed-height policy the visible height is always the design
// height and the visible width follows the window's aspect ratio (it may be fractional).
#pragma once

#include <string>

#include "engine/geometry.h"
#include "engine/ref.h"

namespace engine {

enum class ResolutionPolicy { FIXED_HEIGHT, FIXED_WIDTH, EXACT_FIT, SHOW_ALL, NO_BORDER };

class View : public Ref {
public:
    static View* create(const std::string& title);
    static View* createWithRect(const std::string& title, const Rect& frame);

    const std::string& getTitle() const { return title_; }
    void setFrameSize(float width, float height);
    const Size& getFrameSize() const { return frame_; }
    void setDesignResolutionSize(float width, float height, ResolutionPolicy policy);
    const Size& getDesignResolutionSize() const { return design_; }
    ResolutionPolicy getResolutionPolicy() const { return policy_; }
    // Design points shown on screen.
    Size getVisibleSize() const;
    Vec2 getVisibleOrigin() const { return {0, 0}; }
    // Pixels per design point.
    float getScale() const;

private:
    View(std::string title, Size frame) : title_(std::move(title)), frame_(frame), design_(frame) {}
    std::string title_;
    Size frame_;
    Size design_;
    ResolutionPolicy policy_ = ResolutionPolicy::EXACT_FIT;
};

}  // namespace engine
