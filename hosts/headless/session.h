// Session: one headless run of the game. Pins the platform seams, launches the game on a view of
// the frame size, feeds it the script's events frame by frame (1/60 s each, counted also while
// the game's loop is stopped) and writes everything the game does to the trace.
#pragma once

#include <string>
#include <vector>

#include "hosts/common/script.h"
#include "options.h"
#include "trace_writer.h"

namespace headless {

using hosts::HostEvent;
using hosts::kFrameSeconds;

// Runs until the script quits, the game ends its director, or the time limit passes, and returns
// the process exit code (0). Only the director's end writes an "end" record. `dataDir` must exist.
int runSession(const Options& options, const std::string& dataDir,
               const std::vector<HostEvent>& events, TraceWriter& trace);

// Asks the session running to stop after the frame it is in; safe to call from a signal handler.
void requestStop();

}  // namespace headless
