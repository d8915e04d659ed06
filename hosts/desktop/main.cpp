// tuppel-desktop: the game in a window on a desktop.
#include <cstdio>
#include <exception>
#include <new>
#include <string>
#include <vector>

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
        std::fprintf(stderr, "tuppel-desktop: %s\n%s", options.error.c_str(), desktop::usageText());
        return 2;
    }
    if (options.help) {
        std::fputs(desktop::usageText(), stdout);
        return 0;
    }
    // Checked before a window opens, with the same words as the headless host.
    std::string problem = hosts::folderProblem(options.assets, options.data);
    if (!problem.empty()) {
        std::fprintf(stderr, "tuppel-desktop: %s\n", problem.c_str());
        return 2;
    }
    // The whole script is read before anything runs.
    std::vector<hosts::HostEvent> events;
    std::string error;
    if (options.script &&
        !hosts::loadScript(*options.script, events, error, desktop::refusedScriptCommands())) {
        std::fprintf(stderr, "tuppel-desktop: %s\n", error.c_str());
        return 2;
    }
    desktop::WindowHost host(std::move(options), std::move(events));
    return host.run();
}

}  // namespace

// Whatever the game or the host throws ends the run with one line, not an abort; the window is
// closed on the way out.
int main(int argc, char** argv) {
    try {
        return run(argc, argv);
    } catch (const std::bad_alloc&) {
        std::fputs("tuppel-desktop: out of memory\n", stderr);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tuppel-desktop: stopped by an error: %s\n",
                     hosts::printable(e.what()).c_str());
    } catch (...) {
        std::fputs("tuppel-desktop: stopped by an unknown error\n", stderr);
    }
    return 1;
}
