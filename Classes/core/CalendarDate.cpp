#include "core/CalendarDate.h"

#include "engine/platform.h"

// The platform clock rather than time() itself, so a launch can be pinned to a given day.
CalendarDate::CalendarDate() : seconds(engine::platform::now()), local() {
    localtime_r(&seconds, &local);
}
