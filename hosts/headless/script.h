// The headless host's script: one timed command a line, turned into the input and host events it
// stands for, each at the host frame it happens on (a tap is a down and, one frame later, an up).
#pragma once

#include <string>
#include <vector>

#include "engine/event.h"

namespace headless {

constexpr double kFrameSeconds = 1.0 / 60.0;

struct HostEvent {
    enum class Kind { Touch, Key, Background, Foreground, Dump, Quit };
    long frame = 0;
    int line = 0;  // script line it came from
    Kind kind = Kind::Dump;
    engine::TouchPhase phase = engine::TouchPhase::Began;
    std::vector<engine::TouchPoint> points;
    int key = 0;
};

// Parses a whole script: "at T" counts from launch, "+T" from the time of the line before (its
// start, for a tap or drag), both rounded to whole frames. On the first malformed line returns
// false with `error` naming the line ("line 3: ..."), and `events` is left empty. Events come out
// ordered by frame; events of the same frame keep their script order.
bool parseScript(const std::string& text, std::vector<HostEvent>& events, std::string& error);

}  // namespace headless
