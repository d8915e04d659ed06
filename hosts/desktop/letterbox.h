// Letterbox: where the game's picture, laid out once at launch, stands in a window of any size:
// scaled to fit whole, centred, with bars on the sides it leaves. Both ways: where to draw it, and
// which design point a window pixel falls on (none on a bar).
#pragma once

#include <optional>

#include "engine/geometry.h"

namespace desktop {

struct Letterbox {
    // The picture's place in the window, in window pixels (whole pixels, so the bars are even
    // to a pixel).
    int x = 0, y = 0, width = 0, height = 0;
    // What the picture shows, in design points.
    engine::Size design;

    // A picture of pictureW x pictureH pixels showing `design` points, fitted into a window of
    // windowW x windowH pixels.
    static Letterbox fit(engine::Size design, int pictureW, int pictureH, int windowW,
                         int windowH);

    // A window position (pixels from the top-left) as a design point (origin bottom-left). Only
    // on the picture when `onPicture`; otherwise also beyond it, as a touch that went on over a
    // bar would be.
    std::optional<engine::Vec2> toDesign(engine::Vec2 window, bool onPicture) const;
};

}  // namespace desktop
