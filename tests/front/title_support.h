// Reaching the title page in a test, and finding its buttons by picture.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/director.h"
#include "engine/menu.h"
#include "front/index_page.h"
#include "support/harness.h"

namespace tuppel_test {

// Launches and plays through the splashes until the title page is on stage and its fade is over
// (touches reach it only then).
inline index_page* launchToTitle(GameHarness& h) {
    h.launch();
    EXPECT_TRUE(h.runUntil(
        [&] {
            return h.sceneClass() == "index_page" &&
                   !engine::Director::getInstance()->isInTransition();
        },
        15));
    return h.find<index_page>();
}

// The one menu item showing `picture`, or null.
inline engine::MenuItemImage* buttonShowing(const GameHarness& h, const std::string& picture) {
    for (engine::Node* node : h.findByPicture(picture))
        if (auto* item = dynamic_cast<engine::MenuItemImage*>(node)) return item;
    return nullptr;
}

constexpr const char* kPop = "snd/sfx/pop_small.wav";
constexpr const char* kParentsButton = "img/index_page/parents_bt.png";
constexpr const char* kAppsButton = "img/index_page/apps_bt.png";
constexpr const char* kCloseButton = "img/parents/btn_x.png";
constexpr const char* kStartButton = "img/index_page/barn_index_button_mac.png";
constexpr const char* kXmasStartButton = "img/xmas/barn_index_bt_start.png";

}  // namespace tuppel_test
