// What the barn tests share: entering the barn from a launched game, reaching its first mission,
// the barn's fixed layout on the 1024 x 768 design screen, and reading the sounds it played.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "barn/barn_main.h"
#include "core/Management.h"
#include "core/SceneChanges.h"
#include "engine/director.h"
#include "engine/platform.h"
#include "engine/scheduler.h"
#include "support/harness.h"

namespace barn_test {

using tuppel_test::GameHarness;

constexpr float kW = 1024;
constexpr float kH = 768;
constexpr const char* kPop = "snd/sfx/pop_small.wav";
constexpr const char* kFarmerPop = "snd/sfx/mole.mp3";

inline int countOf(const std::vector<std::string>& list, const std::string& what) {
    return static_cast<int>(std::count(list.begin(), list.end(), what));
}

// Launches the game (unless launched already), goes to the barn and steps to the frame it
// enters. Seconds measured from here are the barn's own time line.
inline barn_main* enterBarn(GameHarness& h, bool launch = true) {
    if (launch) h.launch();
    // Counted by entries, so that entering the barn again from the barn waits for the new one.
    const int entries = countOf(h.sceneEvents(), "enter:barn_main");
    goToBarn();
    EXPECT_TRUE(h.runUntil(
        [&] {
            return h.sceneClass() == "barn_main" &&
                   countOf(h.sceneEvents(), "enter:barn_main") > entries;
        },
        5));
    return barn_main::sharedbarn_main();
}

// The barn with its first mission announced (7 s), its fade long over: every object answers.
inline barn_main* barnInPlay(GameHarness& h) {
    barn_main* barn = enterBarn(h);
    h.advance(7.1);
    EXPECT_TRUE(barn && barn->missionStarted);
    return barn;
}

// The sheep-care timers draw from rand every 3 s; stopping them leaves rand to the barn, so a
// test can script it.
inline void stopCareTimers() {
    engine::Director::getInstance()->getScheduler()->unscheduleAllForTarget(
        Management::sharedManagement());
}

inline std::vector<std::string> voicesSince(const GameHarness& h, std::size_t from) {
    std::vector<std::string> voices;
    for (const std::string& path : h.effectsPlayed(from))
        if (path.rfind("snd/voice/", 0) == 0) voices.push_back(path);
    return voices;
}

inline bool played(const GameHarness& h, std::size_t from, const std::string& path) {
    return countOf(h.effectsPlayed(from), path) > 0;
}

// A finger put down at `from`, moved `moves` times one frame apart along the line to `to`, and
// lifted there.
inline void stroke(GameHarness& h, engine::Vec2 from, engine::Vec2 to, int moves) {
    h.drag(from.x, from.y, to.x, to.y, moves);
}

}  // namespace barn_test
