// Letterbox: where the game's picture, laid out once at launch, stands in a window of any size:
// scaled to fit whole, centred, with bars on the sides it leaves. Both ways: where to draw it, and
// which picture pixel a window pixel falls on (none on a bar).
#pragma once

#include <optional>

#include "engine/geometry.h"

namespace desktop {

struct Letterbox {
    // The picture's place in the window, in window pixels (whole pixels, so the bars are even
    // to a pixel), and the window pixels per picture pixel.
    int x = 0, y = 0, width = 0, height = 0;
    float scale = 1;

    // A picture of pictureW x pictureH pixels fitted into a window of windowW x windowH pixels.
    static Letterbox fit(int pictureW, int pictureH, int windowW, int windowH);

    // A window position (pixels from the top-left) as a picture position (the same way up).
    engine::Vec2 toPicture(engine::Vec2 window) const;
    // The same, but nothing for a position on a bar or off the window.
    std::optional<engine::Vec2> onPicture(engine::Vec2 window) const;
};

}  // namespace desktop
