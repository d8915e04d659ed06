// CalendarDate: the local date at the moment it is made (year, month 1 to 12, day of month).
// It never moves on: one made before midnight keeps its day.
#pragma once

#include <ctime>

class CalendarDate {
public:
    CalendarDate();

    int year() const { return local.tm_year + 1900; }
    int month() const { return local.tm_mon + 1; }
    int mday() const { return local.tm_mday; }

    std::time_t seconds;
    std::tm local;
};
