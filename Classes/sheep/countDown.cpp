#include "sheep/countDown.h"

#include <cstdio>

std::string countDown::format_time(int seconds) {
    const int minutes = (seconds % 3600) / 60;
    const int secs = seconds % 60;
    // Room for two ints of any size, though a game never shows more than "59 59".
    char text[32];
    std::snprintf(text, sizeof text, "%02d %02d", minutes, secs);
    return text;
}
