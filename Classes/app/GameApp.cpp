/*
 * Brings the game up in a fixed order: view and frame rate, first-run keys, language, season
 * flags, the service object's timer and data, and last the logo scene. Later scenes read
 * "language", "halloween" and "xmas" back from the settings store, so these are written before
 * runWithScene. Leaving the screen halts the animation and the sound; returning restarts the
 * animation and the music.
 */
#include "app/GameApp.h"

#include "core/CalendarDate.h"
#include "core/Management.h"
#include "engine/audio.h"
#include "engine/director.h"
#include "engine/log.h"
#include "engine/platform.h"
#include "engine/settings_store.h"
#include "engine/view.h"
#include "front/logo.h"

namespace {

// The stored "language" value and the market flags follow the device language at every launch.
void storeLanguage(int deviceLanguage) {
    auto* store = engine::SettingsStore::getInstance();
    switch (deviceLanguage) {
        case engine::platform::kKorean:
            store->setIntegerForKey("language", 1);
            store->setBoolForKey("ChinaMarket", false);
            break;
        case engine::platform::kChineseTraditional:
        case engine::platform::kChineseSimplified:
            // Both Chinese variants store the same values; just the logged name differs.
            engine::log(deviceLanguage == engine::platform::kChineseTraditional
                            ? "CHINESE_TRADITIONAL"
                            : "CHINESE_SIMPLIFIED");
            store->setIntegerForKey("language", 2);
            store->setBoolForKey("ChinaMarket", true);
            store->setIntegerForKey("Chinalanguage", 0);
            break;
        default:  // English, and every language the game has no texts for
            store->setIntegerForKey("language", 0);
            store->setBoolForKey("ChinaMarket", false);
            break;
    }
}

}  // namespace

void GameApp::initGLContextAttrs() {
    engine::GLContextAttrs attrs;
    attrs.red = 8;
    attrs.green = 8;
    attrs.blue = 8;
    attrs.alpha = 8;
    attrs.depth = 24;
    attrs.stencil = 8;
    engine::Application::setGLContextAttrs(attrs);
}

bool GameApp::applicationDidFinishLaunching() {
    auto* director = engine::Director::getInstance();
    engine::View* view = director->getOpenGLView();
    if (!view) {
        view = engine::View::create("Tuppel's Barn");
        director->setOpenGLView(view);
    }
    director->setDisplayStats(false);
    director->setAnimationInterval(1.0 / 60);
    // The design height stays 768 while the width follows the screen's shape, so layouts start
    // from the visible size and not from 1024.
    view->setDesignResolutionSize(1024, 768, engine::ResolutionPolicy::FIXED_HEIGHT);

    auto* store = engine::SettingsStore::getInstance();
    // An unset flag reads as false, so this block runs at the first launch; the flag stored at its
    // end keeps it from running again.
    if (!store->getBoolForKey("firstSetting")) {
        engine::log("firstsetting");
        Management::sharedManagement()->sendAnalysisEvent(100);
        store->setIntegerForKey("review", 0);
        store->setBoolForKey("firstSetting", true);
        store->flush();
    }

    storeLanguage(getCurrentLanguage());

    // The season is fixed for the whole run: a process living across a month boundary keeps it.
    CalendarDate date;
    engine::log("------------- %d %d %d", date.year(), date.month(), date.mday());
    // Both flags are written at each launch, true or false, so last season's value cannot linger:
    // October gives halloween, November and December give xmas, March gives neither.
    store->setBoolForKey("halloween", date.month() == 10);
    store->setBoolForKey("xmas", date.month() == 11 || date.month() == 12);
    store->flush();

    Management::sharedManagement()->startTimer();
    Management::sharedManagement()->initObjFileData();

    director->runWithScene(logo::createScene());
    return true;
}

void GameApp::applicationDidEnterBackground() {
    engine::Director::getInstance()->stopAnimation();
    // Effects are cut for good, while the music is paused so that applicationWillEnterForeground
    // can resume it.
    engine::AudioEngine::getInstance()->stopAllEffects();
    engine::AudioEngine::getInstance()->pauseBackgroundMusic();
}

void GameApp::applicationWillEnterForeground() {
    engine::Director::getInstance()->startAnimation();
    engine::AudioEngine::getInstance()->resumeBackgroundMusic();
}
