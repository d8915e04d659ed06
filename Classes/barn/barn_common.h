// barn_common: the small things the barn scene and its objects share: the stored language as
// pictures and voices take it, one-shot sound effects, formatted asset paths, the shine blinks
// and the random place drawn for a bonus object or a sparkle.
#pragma once

#include <initializer_list>
#include <string>

#include "engine/geometry.h"

namespace engine {
class FiniteTimeAction;
}  // namespace engine

namespace barn_common {

// The barn gate: true only while a barn runs and has announced its first mission. Barn objects
// refuse every touch while it is false.
bool missionStarted();

// The stored "language" unchanged (0 English, 1 Korean, 2 Chinese), as pictures take it.
int pictureLanguage();
// 1 for Korean, 0 for every other language: the voices exist in English and Korean only.
int voiceLanguage();
bool storedBool(const char* key);

// printf-style into a bounded buffer (asset paths are short; a longer text is cut, never overrun).
std::string format(const char* pattern, ...) __attribute__((format(printf, 1, 2)));

// Plays `path` once on the effect channel at pitch 1, pan 0, gain 1; returns the effect's id.
unsigned playEffect(const std::string& path);

// Fade in, fade out, fade in, ... with these durations in turn: how every shine sparkles.
engine::FiniteTimeAction* blink(std::initializer_list<float> seconds);

// The little bounce of a thing put where it belongs: to 1.3 in 0.15 s, back to 1.0 in 0.15 s.
engine::FiniteTimeAction* settleBounce();

// Integers x in [minX, maxX] and then y in [minY, maxY], both bounds included, from one Mersenne
// Twister seeded afresh from the device for this placement.
engine::Vec2 randomPlace(int minX, int maxX, int minY, int maxY);

}  // namespace barn_common
