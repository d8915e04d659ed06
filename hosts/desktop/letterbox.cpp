#include "letterbox.h"

#include <algorithm>
#include <cmath>

namespace desktop {

Letterbox Letterbox::fit(int pictureW, int pictureH, int windowW, int windowH) {
    Letterbox box;
    if (pictureW <= 0 || pictureH <= 0 || windowW <= 0 || windowH <= 0) {
        box.width = std::max(windowW, 0);
        box.height = std::max(windowH, 0);
        return box;
    }
    const double sx = static_cast<double>(windowW) / pictureW;
    const double sy = static_cast<double>(windowH) / pictureH;
    // The side that fills the window is taken whole, so no rounding leaves a sliver of bar there.
    if (sx <= sy) {
        box.width = windowW;
        box.height = std::clamp(static_cast<int>(std::lround(pictureH * sx)), 1, windowH);
        box.scale = static_cast<float>(sx);
    } else {
        box.width = std::clamp(static_cast<int>(std::lround(pictureW * sy)), 1, windowW);
        box.height = windowH;
        box.scale = static_cast<float>(sy);
    }
    box.x = (windowW - box.width) / 2;
    box.y = (windowH - box.height) / 2;
    return box;
}

engine::Vec2 Letterbox::toPicture(engine::Vec2 window) const {
    return {(window.x - static_cast<float>(x)) / scale, (window.y - static_cast<float>(y)) / scale};
}

std::optional<engine::Vec2> Letterbox::onPicture(engine::Vec2 window) const {
    if (window.x < static_cast<float>(x) || window.y < static_cast<float>(y) ||
        window.x >= static_cast<float>(x + width) || window.y >= static_cast<float>(y + height))
        return std::nullopt;
    return toPicture(window);
}

}  // namespace desktop
