/*
 * Scales a picture to fit a window and turns window positions back into design points; toDesign
 * relies on the placement that fit computed.
 */
#include "letterbox.h"

#include <algorithm>
#include <cmath>

namespace desktop {

Letterbox Letterbox::fit(engine::Size design, int pictureW, int pictureH, int windowW,
                         int windowH) {
    Letterbox box;
    box.design = design;
    box.width = std::max(windowW, 0);
    box.height = std::max(windowH, 0);
    // With no picture or no window area the box keeps the window's size at offset 0, and the
    // divisions below never meet a zero.
    if (pictureW <= 0 || pictureH <= 0 || windowW <= 0 || windowH <= 0) return box;
    // The side that fills the window is taken whole, so no rounding leaves a sliver of bar there.
    if (static_cast<long long>(windowW) * pictureH <= static_cast<long long>(windowH) * pictureW)
        box.height = std::clamp(
            static_cast<int>(std::lround(static_cast<double>(pictureH) * windowW / pictureW)), 1,
            windowH);
    else
        box.width = std::clamp(
            static_cast<int>(std::lround(static_cast<double>(pictureW) * windowH / pictureH)), 1,
            windowW);
    // A 1024x768 picture in a 1920x1080 window comes out 1440x1080, so x is 240 and y is 0.
    box.x = (windowW - box.width) / 2;
    box.y = (windowH - box.height) / 2;
    return box;
}

std::optional<engine::Vec2> Letterbox::toDesign(engine::Vec2 window, bool onPicture) const {
    const float left = static_cast<float>(x), top = static_cast<float>(y);
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    if (onPicture && (window.x < left || window.y < top || window.x >= left + w ||
                      window.y >= top + h))
        return std::nullopt;
    // Needed even off the picture, because the mapping below divides by both sides.
    if (width <= 0 || height <= 0) return std::nullopt;
    return engine::Vec2{(window.x - left) * design.width / w,
                        design.height - (window.y - top) * design.height / h};
}

}  // namespace desktop
