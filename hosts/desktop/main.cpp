// tuppel-desktop: the game in a window on a desktop.
#include <cstdio>

#include "options.h"
#include "window_host.h"

// In sanitizer builds: the X11, Mesa, D-Bus and HarfBuzz libraries under SDL keep allocations
// to the end of the process (some from modules already unloaded, so no suppression can name
// them). Leak checking of our own code runs in the test binary; the other checks stay on here.
extern "C" const char* __lsan_default_options() {
    return "detect_leaks=0";
}

int main(int argc, char** argv) {
    desktop::Options options = desktop::parseOptions(argc, argv);
    if (!options.error.empty()) {
        std::fprintf(stderr, "tuppel-desktop: %s\n%s", options.error.c_str(), desktop::usageText());
        return 2;
    }
    if (options.help) {
        std::fputs(desktop::usageText(), stdout);
        return 0;
    }
    desktop::WindowHost host(std::move(options));
    return host.run();
}
