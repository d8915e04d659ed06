// One snowflake on a scene of the test's own: its fall, its end, and taps passing through it.
#include "front/snow.h"

#include <gtest/gtest.h>

#include "engine/clip_node.h"
#include "engine/menu.h"
#include "engine/ref.h"
#include "engine/scene.h"
#include "support/harness.h"

namespace {

using tuppel_test::GameHarness;

// A flake placed at y 900 loses 2 points a frame: after 499 frames it stands at 900 - 998 = -98
// and still has its parent, and the 500th takes it to -100 and off the scene.
TEST(Snow, FallsTwoPointsAFrameAndIsGoneOnItsFiveHundredthFrame) {
    GameHarness h;
    engine::Scene* scene = engine::Scene::create();
    h.runScene(scene);
    snow* flake = snow::gameWithName("lwf/xmas/index_snow01/index_snow01.lwf", 70, 70);
    ASSERT_NE(flake, nullptr);
    EXPECT_EQ(flake->getContentSize(), engine::Size(70, 70));
    EXPECT_EQ(flake->getOpacity(), 0);
    ASSERT_NE(flake->bodyClip, nullptr);
    // The clip hangs from the top left corner of the 70 by 70 box, since y counts upward.
    EXPECT_EQ(flake->bodyClip->getPosition(), engine::Vec2(0, 70));
    flake->setPosition(300, 900);
    scene->addChild(flake, 50);
    // Held by the test only to look at it after its parent lets it go.
    engine::RefPtr<snow> held(flake);

    h.frames(1);
    EXPECT_FLOAT_EQ(flake->getPositionY(), 898);
    EXPECT_FLOAT_EQ(flake->getPositionX(), 300);
    h.frames(498);
    EXPECT_FLOAT_EQ(flake->getPositionY(), -98);
    EXPECT_EQ(flake->getParent(), scene);
    h.frames(1);
    EXPECT_FLOAT_EQ(flake->getPositionY(), -100);
    EXPECT_EQ(flake->getParent(), nullptr);
    EXPECT_FALSE(flake->isRunning());
    // More frames after the removal must leave y at -100, which shows that the fall stopped with
    // it.
    h.frames(5);
    EXPECT_FLOAT_EQ(flake->getPositionY(), -100);
}

// The flake lies over the menu, z order 50 against 1, at the same point, so one tap lands on both.
TEST(Snow, TapOnAFlakeStillReachesTheButtonBeneath) {
    GameHarness h;
    engine::Scene* scene = engine::Scene::create();
    h.runScene(scene);
    int pressed = 0;
    auto* item = engine::MenuItemImage::create("img/btn/any_button.png", "img/btn/any_button.png",
                                               [&](engine::Ref*) { ++pressed; });
    auto* menu = engine::Menu::create(item);
    menu->setPosition(500, 400);
    scene->addChild(menu, 1);
    snow* flake = snow::gameWithName("lwf/xmas/index_snow02/index_snow02.lwf", 100, 100);
    ASSERT_NE(flake, nullptr);
    flake->setPosition(500, 400);
    scene->addChild(flake, 50);
    h.frames(1);

    // One frame has already moved the flake from y 400 to 398, and the tap goes to where it is
    // now.
    h.tap(500, 398);
    EXPECT_EQ(pressed, 1);
}

}  // namespace
