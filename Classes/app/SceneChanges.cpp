/*
 * Replaces the running scene with another, each time through LoadingScene<T>, so callers need not
 * know the scene classes. The two season variants read the stored "xmas" flag at the moment of the
 * call: when true they lead to map_xmas and carrot_main_xmas, otherwise to map_page and
 * carrot_main.
 */
#include "core/SceneChanges.h"

#include "barn/barn_main.h"
#include "carrot/carrot_main.h"
#include "carrot/carrot_main_xmas.h"
#include "core/LoadingScene.h"
#include "engine/director.h"
#include "engine/settings_store.h"
#include "front/index_page.h"
#include "front/intro.h"
#include "front/map_page.h"
#include "front/map_xmas.h"
#include "sheep/sheep_main.h"
#include "sheep/sheep_new_main.h"

namespace {

template <class T>
void goTo() {
    engine::Director::getInstance()->replaceScene(LoadingScene<T>::scene());
}

// GameApp writes this key at launch, from the month.
bool xmasSeason() {
    return engine::SettingsStore::getInstance()->getBoolForKey("xmas");
}

}  // namespace

void goToIntro() {
    goTo<intro>();
}

void goToTitle() {
    goTo<index_page>();
}

void goToFarmMap() {
    goTo<map_page>();
}

void goToXmasMap() {
    goTo<map_xmas>();
}

void goToMapOfSeason() {
    if (xmasSeason())
        goToXmasMap();
    else
        goToFarmMap();
}

void goToBarn() {
    goTo<barn_main>();
}

void goToSheepYard() {
    goTo<sheep_new_main>();
}

void goToSheepJump() {
    goTo<sheep_main>();
}

void goToCarrot() {
    goTo<carrot_main>();
}

void goToCarrotXmas() {
    goTo<carrot_main_xmas>();
}

void goToCarrotOfSeason() {
    if (xmasSeason())
        goToCarrotXmas();
    else
        goToCarrot();
}
