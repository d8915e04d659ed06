// No real pictures ship, so the window names each button by the name its item carries: every button
// a player meets, in every scene and popup, says what it does in the player's words, never the
// picture's file name.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "carrot/carrot_mission.h"
#include "carrot/carrot_result.h"
#include "carrot/carrot_wrong.h"
#include "core/SceneChanges.h"
#include "engine/menu.h"
#include "front/badge.h"
#include "parents/lexiboo_detail.h"
#include "parents/shop_detail.h"
#include "sheep/popup_sheep.h"
#include "support/harness.h"

namespace {

using tuppel_test::GameHarness;

// A node counts as shown only if it and all its ancestors are visible, since hiding a parent hides
// its children without changing their own flags.
bool shown(const engine::Node* node) {
    for (; node; node = node->getParent())
        if (!node->isVisible()) return false;
    return true;
}

// "img/btn/bt_back.png" gives "bt_back". With no slash, npos + 1 wraps to 0 and the search starts
// at the beginning; with no dot the whole name is kept.
std::string stem(const std::string& path) {
    std::string name = path.substr(path.find_last_of('/') + 1);
    return name.substr(0, name.find_last_of('.'));
}

// The names of the buttons in sight, by their picture.
std::map<std::string, std::string> buttonsInSight(const GameHarness& h) {
    // Collecting also checks: each visible button must have a name, and one that differs from its
    // picture's stem. These are EXPECTs because an ASSERT can't be used in a function that returns
    // a value.
    std::map<std::string, std::string> names;
    for (engine::MenuItemImage* item : h.findAll<engine::MenuItemImage>()) {
        if (!shown(item)) continue;
        EXPECT_FALSE(item->getName().empty()) << item->getNormalPath() << " has no name";
        EXPECT_NE(item->getName(), stem(item->getNormalPath()));
        // Buttons sharing a picture share one entry, and the last one found wins, though each has
        // been checked above.
        names[item->getNormalPath()] = item->getName();
    }
    return names;
}

struct Place {
    const char* what;
    // Runs on a freshly launched game and must leave it with the place on screen.
    std::function<void(GameHarness&)> reach;
    // Buttons that must be in sight there, and what they read.
    std::map<std::string, std::string> expected;
};

// Waits up to 5 s for the scene to become current. A failed ASSERT here leaves only this helper,
// so the caller's next steps still run.
void enter(GameHarness& h, void (*go)(), const std::string& scene) {
    go();
    ASSERT_TRUE(h.runUntil([&] { return h.sceneClass() == scene; }, 5)) << scene;
    // The promotion corners rise in after a second.
    h.advance(3);
}

// The first node showing the picture, or null when there is none.
engine::Node* pictured(GameHarness& h, const std::string& picture) {
    auto found = h.findByPicture(picture);
    return found.empty() ? nullptr : found.front();
}

// Selects the yard's sheep of the stored status 3 or 4, then taps the care button.
void care(GameHarness& h, const std::string& button) {
    enter(h, goToSheepYard, "sheep_new_main");
    // Takes the first sheep found, so the yard must hold at least one, and it must be the one
    // whose status the caller stored.
    engine::Node* sheep = h.findByClass("sheeps").front();
    h.tapNode(sheep);
    // Keeps the two taps in separate frames, so the sheep is selected before the care button is
    // tapped.
    h.frames(2);
    h.tapNode(pictured(h, button));
    h.advance(2);
}

// Puts a popup straight over its scene, so a result can be checked without playing a round to its
// end. `Popup` can't be deduced from the arguments, so callers name it; it needs a static create()
// whose result has show().
template <class Popup>
void showOver(GameHarness& h, void (*go)(), const std::string& scene) {
    enter(h, go, scene);
    Popup::create()->show();
    h.advance(2);
}

// Each row leads a new game to one place. The expected names needn't list every button there:
// buttonsInSight() applies its general checks to the rest, while a listed button must be in sight
// and read exactly as given.
TEST(ButtonNames, EveryButtonInSightSaysWhatItDoes) {
    const Place places[] = {
        {"title page",
         [](GameHarness& h) { enter(h, goToTitle, "index_page"); },
         {{"img/index_page/barn_index_button_mac.png", "start"},
          {"img/index_page/parents_bt.png", "for parents"},
          {"img/index_page/apps_bt.png", "more apps"}}},
        {"farm map",
         [](GameHarness& h) { enter(h, goToFarmMap, "map_page"); },
         {{"img/btn/bt_back.png", "title page"},
          {"img/btn/bt_help.png", "help"},
          {"img/badge/bt_badge.png", "badges"}}},
        {"question popup",
         [](GameHarness& h) {
             enter(h, goToFarmMap, "map_page");
             // The back key on the map is what brings up the yes/no question.
             h.pressBack();
             h.advance(1);
         },
         {{"img/popup/popup_bt_ok01_0.png", "yes"}, {"img/popup/popup_bt_no01_0.png", "no"}}},
        {"help popup",
         [](GameHarness& h) {
             enter(h, goToFarmMap, "map_page");
             h.tapNode(pictured(h, "img/btn/bt_help.png"));
             h.advance(2);
         },
         {{"img/btn/bt_popup_end.png", "close"}}},
        {"badge popup",
         [](GameHarness& h) {
             enter(h, goToFarmMap, "map_page");
             h.tapNode(pictured(h, "img/badge/bt_badge.png"));
             h.advance(2);
         },
         {{"img/btn/bt_popup_end.png", "close"}}},
        {"barn",
         [](GameHarness& h) { enter(h, goToBarn, "barn_main"); },
         {{"img/btn/bt_back.png", "back to map"}, {"img/btn/bt_help.png", "help"}}},
        {"sheep yard",
         [](GameHarness& h) { enter(h, goToSheepYard, "sheep_new_main"); },
         {{"img/btn/bt_back.png", "back to map"},
          {"img/sheep_new/barn_sheep_bt_01.png", "jump game"},
          {"img/sheep_new/barn_sheep_bt_02.png", "straw"},
          {"img/sheep_new/barn_sheep_bt_03.png", "shear"},
          {"img/sheep_new/barn_sheep_bt_04.png", "wash"}}},
        {"washing",
         [](GameHarness& h) {
             // Stored before care() enters the yard, so the sheep is already in status 4, the
             // dirty stage that follows full wool, when the wash button is tapped.
             h.storeInt("sheep_1_status", 4);
             care(h, "img/sheep_new/barn_sheep_bt_04.png");
         },
         {{"img/btn/bt_back.png", "back to yard"}}},
        {"shearing",
         [](GameHarness& h) {
             // Status 3 is full wool, the stage for shearing.
             h.storeInt("sheep_1_status", 3);
             care(h, "img/sheep_new/barn_sheep_bt_03.png");
         },
         {{"img/btn/bt_back.png", "back to yard"}}},
        {"sheep jumping",
         [](GameHarness& h) { enter(h, goToSheepJump, "sheep_main"); },
         {{"img/btn/bt_back.png", "back to yard"}}},
        {"sheep jumping's result",
         [](GameHarness& h) { showOver<popup_sheep>(h, goToSheepJump, "sheep_main"); },
         {{"img/sheep/sheep_result_bt_01.png", "replay"},
          {"img/sheep/sheep_result_bt_02.png", "back to yard"}}},
        {"carrot game and its mission",
         [](GameHarness& h) {
             enter(h, goToCarrot, "carrot_main");
             // The mission appears some time after the scene is entered, so this waits for it, up
             // to 8 s, and the back button is then checked with the mission present.
             ASSERT_TRUE(h.runUntil([&] { return h.find<carrot_mission>() != nullptr; }, 8));
         },
         {{"img/btn/bt_back.png", "back to map"}}},
        {"carrot result",
         [](GameHarness& h) { showOver<carrot_result>(h, goToCarrot, "carrot_main"); },
         {{"img/sheep/sheep_result_bt_01.png", "replay"},
          {"img/sheep/sheep_result_bt_02.png", "back to map"}}},
        {"carrot game lost",
         [](GameHarness& h) { showOver<carrot_wrong>(h, goToCarrot, "carrot_main"); },
         {{"img/sheep/sheep_result_bt_01.png", "replay"},
          {"img/sheep/sheep_result_bt_02.png", "back to map"}}},
        {"app panel",
         [](GameHarness& h) { showOver<shop_detail>(h, goToBarn, "barn_main"); },
         {{"img/shop/bt_popup_end.png", "close"},
          {"img/moreapps/icon_1.png", "app 1"},
          {"img/moreapps/big_1.png", "featured app 1"}}},
        {"featured app panel",
         [](GameHarness& h) { showOver<lexiboo_detail>(h, goToBarn, "barn_main"); },
         {{"img/moreapps/x.png", "close"}}},
    };
    for (const Place& place : places) {
        SCOPED_TRACE(place.what);
        // A new harness for each row, so scenes and popups left open by one place can't add
        // buttons to the next.
        GameHarness h;
        h.launch();
        place.reach(h);
        const auto names = buttonsInSight(h);
        for (const auto& [picture, name] : place.expected) {
            auto it = names.find(picture);
            // Must be an ASSERT, as the next line dereferences `it`. It ends the whole test, so
            // later places go unchecked after a missing button.
            ASSERT_NE(it, names.end()) << picture << " is not in sight";
            EXPECT_EQ(it->second, name) << picture;
        }
    }
}

// A badge card reads as its badge whichever face is up; the parents' page's links say where they
// lead.
TEST(ButtonNames, BadgeCardsAndTheParentsLinksSayWhatTheyAre) {
    GameHarness h;
    h.launch();
    enter(h, goToFarmMap, "map_page");
    h.tapNode(pictured(h, "img/badge/bt_badge.png"));
    h.advance(2);
    const auto cards = h.findAll<badge>();
    // Fixes the number of cards as well; without it, an empty list would pass the loop below
    // unnoticed.
    ASSERT_EQ(cards.size(), 20u);
    for (badge* card : cards) {
        // The back's picture carries the badge's number: "img/badge/barn_bad_bt07_b_0.png".
        const std::string back = card->backFace->getPicturePath();
        SCOPED_TRACE(back);
        const std::size_t at = back.find("barn_bad_bt");
        // Checked before the offset is used, because npos + 11 would wrap round to a small index
        // and read unrelated characters.
        ASSERT_NE(at, std::string::npos);
        // The prefix "barn_bad_bt" is 11 characters long, so the two after it are the number. "07"
        // goes through stoi to lose its leading zero and gives "badge 7".
        const std::string name = "badge " + std::to_string(std::stoi(back.substr(at + 11, 2)));
        // Both faces are compared, including the one turned away, so the name holds when the card
        // flips.
        EXPECT_EQ(card->frontFace->getName(), name);
        EXPECT_EQ(card->backFace->getName(), name);
    }

    enter(h, goToTitle, "index_page");
    h.advance(6);  // the title fades in
    h.tapNode(pictured(h, "img/index_page/parents_bt.png"));
    h.advance(2);
    std::map<std::string, std::string> links;
    // Takes every item, visible or not, unlike buttonsInSight().
    for (engine::MenuItemImage* item : h.findAll<engine::MenuItemImage>())
        links[item->getNormalPath()] = item->getName();
    // Looking up a picture that isn't there yields an empty string, so a missing link fails its
    // own comparison and the other links are still checked.
    EXPECT_EQ(links["img/parents/btn_x.png"], "close");
    EXPECT_EQ(links["img/parents/parents_bt_facebook.png"], "our social page");
    EXPECT_EQ(links["img/parents/parents_bt_home.png"], "our web site");
    EXPECT_EQ(links["img/parents/parents_bt_more_0.png"], "more apps");
}

}  // namespace
