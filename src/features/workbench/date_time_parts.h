// A moment as the calendar and the clock of the place show it: what a file's
// time stamps become in local time, and what a camera writes into a photo.
#pragma once

namespace qv {

struct DateTimeParts {
    int year = 0;    // 1 to 9999
    int month = 0;   // 1 to 12
    int day = 0;     // 1 to 31
    int hour = 0;    // 0 to 23
    int minute = 0;  // 0 to 59
    int second = 0;  // 0 to 59 (60 for a leap second)
};

}  // namespace qv
