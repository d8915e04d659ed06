// tuppel-desktop: the game in a window on a desktop.
#include <string>
#include <vector>

#include "engine/terminal.h"
#include "hosts/common/cli.h"
#include "hosts/common/script.h"
#include "options.h"
#include "window_host.h"

// In sanitizer builds: the X11, Mesa, D-Bus and HarfBuzz libraries under SDL keep allocations
// to the end of the process (some from modules already unloaded, so no suppression can name
// them). Leak checking of our own code runs in the test binary; the other checks stay on here.
extern "C" const char* __lsan_default_options() {
    return "detect_leaks=0";
}

namespace {

int run(int argc, char** argv) {
    desktop::Options options = desktop::parseOptions(argc, argv);
    if (!options.error.empty()) {
        engine::writeTerminal(engine::TerminalStream::Err,
                              "tuppel-desktop: " + options.error + "\n" + desktop::usageText());
        return 2;
    }
    if (options.help) {
        engine::writeTerminal(engine::TerminalStream::Out, desktop::usageText());
        return 0;
    }
    // Checked before a window opens, with the same words as the headless host.
    std::string problem = hosts::folderProblem(options.assets, options.data);
    if (!problem.empty()) {
        engine::writeTerminal(engine::TerminalStream::Err, "tuppel-desktop: " + problem + "\n");
        return 2;
    }
    // The whole script is read before anything runs.
    std::vector<hosts::HostEvent> events;
    std::string error;
    if (options.script &&
        !hosts::loadScript(*options.script, events, error, desktop::refusedScriptCommands())) {
        engine::writeTerminal(engine::TerminalStream::Err, "tuppel-desktop: " + error + "\n");
        return 2;
    }
    desktop::WindowHost host(std::move(options), std::move(events));
    return host.run();
}

}  // namespace

// Whatever the game or the host throws ends the run with one line, not an abort; the window is
// closed on the way out.
int main(int argc, char** argv) {
    return hosts::runGuarded("tuppel-desktop", run, argc, argv);
}
