// Where the desktop window shows the launch picture at any window size, and which design point
// a window pixel stands for.
#include <gtest/gtest.h>

#if TUPPEL_DESKTOP_RENDERER

#include "letterbox.h"

namespace {

using desktop::Letterbox;

const engine::Size kDesign{1024, 768};

TEST(Letterbox, ThePictureFitsWholeCentredWithEvenBars) {
    const struct {
        int pictureW, pictureH, windowW, windowH;
        int x, y, w, h;
    } kCases[] = {
        {1024, 768, 1024, 768, 0, 0, 1024, 768},     // the launch size: no bars
        {1024, 768, 1280, 720, 160, 0, 960, 720},    // wider: bars left and right
        {1024, 768, 800, 800, 0, 100, 800, 600},     // taller: bars above and below
        {1024, 768, 2048, 1536, 0, 0, 2048, 1536},   // twice as large, same shape
        {1024, 768, 1281, 720, 160, 0, 960, 720},    // an odd pixel left over goes right
        {1280, 720, 1024, 768, 0, 96, 1024, 576},    // a wide picture in a squarer window
        {1024, 768, 160, 1000, 0, 440, 160, 120},    // very tall and narrow
    };
    for (const auto& c : kCases) {
        Letterbox box = Letterbox::fit(kDesign, c.pictureW, c.pictureH, c.windowW, c.windowH);
        EXPECT_EQ(box.x, c.x) << c.windowW << "x" << c.windowH;
        EXPECT_EQ(box.y, c.y) << c.windowW << "x" << c.windowH;
        EXPECT_EQ(box.width, c.w) << c.windowW << "x" << c.windowH;
        EXPECT_EQ(box.height, c.h) << c.windowW << "x" << c.windowH;
    }
    // A window with no size yet (minimised): nothing to draw into, no touch lands.
    Letterbox none = Letterbox::fit(kDesign, 1024, 768, 0, 0);
    EXPECT_EQ(none.width, 0);
    EXPECT_FALSE(none.toDesign({0, 0}, false));
}

TEST(Letterbox, AWindowPixelMapsBackToItsDesignPointAndABarToNone) {
    Letterbox box = Letterbox::fit(kDesign, 1024, 768, 1280, 720);
    auto near = [](std::optional<engine::Vec2> at, engine::Vec2 expected) {
        ASSERT_TRUE(at);
        EXPECT_NEAR(at->x, expected.x, 1e-3);
        EXPECT_NEAR(at->y, expected.y, 1e-3);
    };
    // Corners and centre of the picture (window y down, design y up).
    near(box.toDesign({160, 0}, true), {0, 768});
    near(box.toDesign({640, 360}, true), {512, 384});
    near(box.toDesign({1119.9f, 719.9f}, true), {1023.893f, 0.1067f});
    // The title page's start button, centred at (512, 331), stands at (640, 409.7).
    near(box.toDesign({640, 409.6875f}, true), {512, 331});
    // On a bar, or off the window: no touch begins there.
    for (engine::Vec2 bar : {engine::Vec2{0, 360}, engine::Vec2{159.9f, 400},
                             engine::Vec2{1120, 360}, engine::Vec2{1279, 0},
                             engine::Vec2{640, -1}, engine::Vec2{640, 720}})
        EXPECT_FALSE(box.toDesign(bar, true)) << bar.x << " " << bar.y;
    // A touch that went on over a bar is beyond the picture's edge.
    near(box.toDesign({80, 360}, false), {-85.333f, 384});

    // Bars above and below; a picture of another design size.
    Letterbox tall = Letterbox::fit({1365.333f, 768}, 1280, 720, 800, 800);
    EXPECT_EQ(tall.y, 175);
    near(tall.toDesign({400, 400}, true), {682.667f, 384});
    EXPECT_FALSE(tall.toDesign({400, 174}, true));
    EXPECT_FALSE(tall.toDesign({400, 625}, true));
}

}  // namespace

#endif
