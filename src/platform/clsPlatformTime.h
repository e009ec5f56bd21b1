// clsPlatformTime: the wall clock read in the system's own time zone.
#pragma once

#include <ctime>

/// The local calendar time (time zone and daylight saving of the system) of
/// T, seconds since 1970-01-01 UTC, into Out. False, Out untouched, when the
/// system cannot tell (a T out of its range).
bool PlatformLocalTime(std::time_t T, std::tm& Out);
