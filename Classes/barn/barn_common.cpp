/*
 * Free functions that keep no state between calls: the settings, the mission flag and the seed are
 * read afresh each time. blink and settleBounce only build actions; nothing moves until a caller
 * runs them on a node. Callers often pass the path made by format straight to playEffect.
 */
#include "barn/barn_common.h"

#include <cstdarg>
#include <cstdio>
#include <random>
#include <vector>

#include "barn/barn_main.h"
#include "engine/action.h"
#include "engine/audio.h"
#include "engine/platform.h"
#include "engine/settings_store.h"

namespace barn_common {

bool missionStarted() {
    barn_main* barn = barn_main::sharedbarn_main();
    // A null barn counts as not started.
    return barn && barn->missionStarted;
}

int pictureLanguage() {
    return engine::SettingsStore::getInstance()->getIntegerForKey("language");
}

int voiceLanguage() {
    return pictureLanguage() == 1 ? 1 : 0;
}

bool storedBool(const char* key) {
    return engine::SettingsStore::getInstance()->getBoolForKey(key);
}

std::string format(const char* pattern, ...) {
    // The longest result is 127 characters, since vsnprintf keeps the last byte for the
    // terminator.
    char text[128] = {};
    va_list args;
    va_start(args, pattern);
    std::vsnprintf(text, sizeof text, pattern, args);
    va_end(args);
    return text;
}

unsigned playEffect(const std::string& path) {
    return engine::AudioEngine::getInstance()->playEffect(path, false, 1.0f, 0.0f, 1.0f);
}

engine::FiniteTimeAction* blink(std::initializer_list<float> seconds) {
    // An even count of durations ends on a fade-out, so a sprite removed afterwards is already
    // invisible: {0.3, 0.2} fades in for 0.3 s, then out for 0.2 s.
    std::vector<engine::FiniteTimeAction*> steps;
    bool in = true;
    for (float s : seconds) {
        if (in)
            steps.push_back(engine::FadeIn::create(s));
        else
            steps.push_back(engine::FadeOut::create(s));
        in = !in;
    }
    return engine::Sequence::create(steps);
}

engine::FiniteTimeAction* settleBounce() {
    return engine::Sequence::create(engine::ScaleTo::create(0.15f, 1.3f),
                                    engine::ScaleTo::create(0.15f, 1.0f));
}

engine::Vec2 randomPlace(int minX, int maxX, int minY, int maxY) {
    std::mt19937 generator(engine::platform::deviceSeed());
    const int x = engine::platform::uniformBetween(generator, minX, maxX);
    const int y = engine::platform::uniformBetween(generator, minY, maxY);
    return {static_cast<float>(x), static_cast<float>(y)};
}

}  // namespace barn_common
