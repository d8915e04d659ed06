// Reaching the Christmas map in a test.
#pragma once

#include <gtest/gtest.h>

#include "core/Management.h"
#include "core/SceneChanges.h"
#include "engine/director.h"
#include "engine/scheduler.h"
#include "front/map_xmas.h"
#include "support/harness.h"

namespace tuppel_test {

// Goes to the Christmas map and steps until its fade is over (touches reach it only then).
inline map_xmas* enterXmasMap(GameHarness& h) {
    goToXmasMap();
    h.frames(1);
    EXPECT_TRUE(h.runUntil(
        [&] {
            return h.sceneClass() == "map_xmas" &&
                   !engine::Director::getInstance()->isInTransition();
        },
        3));
    return map_xmas::sharedmap_xmas();
}

// A launch in the Christmas season (the launch sets "xmas" in December).
inline void launchInDecember(GameHarness& h, int year = 2026, int day = 10) {
    h.setNow(year, 12, day);
    h.launch();
}

// The sheep-care timers draw from rand every 3 s; stopping them keeps a scripted rand for the map.
inline void stopCareTimers() {
    engine::Director::getInstance()->getScheduler()->unscheduleAllForTarget(
        Management::sharedManagement());
}

}  // namespace tuppel_test
