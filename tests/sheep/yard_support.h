// What the sheep yard's tests share: reaching the yard, quieting the care timers, the sheep keys,
// and opening a care layer for a sheep.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "core/Management.h"
#include "core/SceneChanges.h"
#include "engine/director.h"
#include "engine/menu.h"
#include "engine/scheduler.h"
#include "sheep/sheep_new_main.h"
#include "sheep/sheeps.h"
#include "support/harness.h"

namespace yard_test {

using tuppel_test::GameHarness;

inline std::string key(int sheep, const char* what) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "sheep_%d_%s", sheep, what);
    return buffer;
}

// The care timers draw from rand and raise the keys every 3 s; the tests drive the keys
// themselves.
inline void stopCareTimers() {
    engine::Director::getInstance()->getScheduler()->unscheduleAllForTarget(
        Management::sharedManagement());
}

// Launches (care timers stopped) and goes to the yard; steps until its fade is over.
inline sheep_new_main* launchIntoYard(GameHarness& h) {
    h.launch();
    stopCareTimers();
    goToSheepYard();
    h.frames(1);
    EXPECT_TRUE(h.runUntil(
        [&] {
            return h.sceneClass() == "sheep_new_main" &&
                   !engine::Director::getInstance()->isInTransition();
        },
        5));
    return sheep_new_main::sharedsheep_new_main();
}

// Where a node's box in its parent is centred (the yard and its layers sit at the origin).
inline engine::Vec2 centreOf(const engine::Node* node) {
    const engine::Rect box = node->getBoundingBox();
    return {box.getMidX(), box.getMidY()};
}

inline void tapSheep(GameHarness& h, sheep_new_main* yard, int n) {
    const engine::Vec2 at = centreOf(yard->yardSheep[n - 1]);
    h.tap(at.x, at.y);
}

inline void tapItem(GameHarness& h, engine::MenuItem* item) {
    const engine::Vec2 at = item->getParent()->convertToWorldSpace(item->getPosition());
    h.tap(at.x, at.y);
}

// The first button showing `picture`, or null.
inline engine::MenuItemImage* itemWithPicture(const GameHarness& h, const std::string& picture) {
    for (engine::MenuItemImage* item : h.findAll<engine::MenuItemImage>())
        if (item->getNormalPath() == picture) return item;
    return nullptr;
}

inline void tapButton(GameHarness& h, const std::string& picture) {
    engine::MenuItemImage* item = itemWithPicture(h, picture);
    ASSERT_NE(item, nullptr) << picture;
    tapItem(h, item);
}

// Selects sheep n, taps the wash (or shear) button and waits for the layer to come to rest.
inline void openCareLayer(GameHarness& h, sheep_new_main* yard, int n, bool wash) {
    tapSheep(h, yard, n);
    tapItem(h, wash ? static_cast<engine::MenuItem*>(yard->washButton) : yard->shearButton);
    h.advance(1.0);
}

}  // namespace yard_test
