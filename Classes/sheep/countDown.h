// countDown: how the sheep-jumping clock writes a time: the minutes of the hour and the seconds,
// each as two digits, with one space between ("01 15" for 75 seconds).
#pragma once

#include <string>

class countDown {
public:
    // Whole seconds to "MM SS"; the hours are dropped, so 3600 gives "00 00".
    static std::string format_time(int seconds);
};
