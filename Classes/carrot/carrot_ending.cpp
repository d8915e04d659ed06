/*
 * Builds the replay and home buttons for the end popups and carries out what they do. Both go
 * through button(), which picks the picture by number and stored language; the leaving functions
 * hand over to the season's scene changes.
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
engine::MenuItemImage* button(int n, engine::MenuItem::Callback callback) {
    // Read each time a button is built, so a popup follows the language stored at that moment.
    const bool chinese = engine::SettingsStore::getInstance()->getIntegerForKey("language") == 2;
    const std::string picture =
        "img/sheep/sheep_result_bt_0" + std::to_string(n) + (chinese ? "_2.png" : ".png");
    return engine::MenuItemImage::create(picture, picture, std::move(callback));
}

}  // namespace

engine::MenuItemImage* replayButton(engine::MenuItem::Callback callback) {
    return button(1, std::move(callback));
}

engine::MenuItemImage* homeButton(engine::MenuItem::Callback callback) {
    return button(2, std::move(callback));
}

void replay() {
    goToCarrotOfSeason();
}

void stopSoundsForHome() {
    engine::AudioEngine* audio = engine::AudioEngine::getInstance();
    // This must come before the button sound, which it would otherwise silence too.
    audio->stopAllEffects();
    audio->stopBackgroundMusic();
    PopupPattern::playButtonSound();
}

void goHome() {
    goToMapOfSeason();
}

}  // namespace carrot_ending
