/*
 * Both buttons come from one helper and differ in picture number, name and callback, while leaving
 * is split into steps so that a popup can dismiss itself between the sounds and the scene change.
 */
#include "carrot/carrot_ending.h"

#include <string>

#include "core/PopupPattern.h"
#include "core/SceneChanges.h"
#include "engine/audio.h"
#include "engine/settings_store.h"

namespace carrot_ending {

namespace {

// "img/sheep/sheep_result_bt_0<n>.png", with "_2" before the extension in Chinese.
engine::MenuItemImage* button(int n, const char* name, engine::MenuItem::Callback callback) {
    const bool chinese = engine::SettingsStore::getInstance()->getIntegerForKey("language") == 2;
    // Button 1 in language 2 gives "img/sheep/sheep_result_bt_01_2.png"; with other stored values
    // the name ends in "_01.png".
    const std::string picture =
        "img/sheep/sheep_result_bt_0" + std::to_string(n) + (chinese ? "_2.png" : ".png");
    engine::MenuItemImage* item =
        engine::MenuItemImage::create(picture, picture, std::move(callback));
    item->setName(name);
    return item;
}

}  // namespace

engine::MenuItemImage* replayButton(engine::MenuItem::Callback callback) {
    return button(1, "replay", std::move(callback));
}

engine::MenuItemImage* homeButton(engine::MenuItem::Callback callback) {
    return button(2, "back to map", std::move(callback));
}

void replay() {
    goToCarrotOfSeason();
}

void stopSoundsForHome() {
    engine::AudioEngine* audio = engine::AudioEngine::getInstance();
    audio->stopAllEffects();
    audio->stopBackgroundMusic();
    // Played last, since stopAllEffects would cut it off.
    PopupPattern::playButtonSound();
}

void goHome() {
    goToMapOfSeason();
}

}  // namespace carrot_ending
