// tuppel-desktop: the game in a window on a desktop.
#include <cstdio>

#include "options.h"
#include "window_host.h"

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
