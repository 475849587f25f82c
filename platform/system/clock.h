#pragma once
// The high-resolution performance counter the show clock runs on.
#include "platform/system/win_types.h"

BOOL QueryPerformanceCounter(LARGE_INTEGER* count);
BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency);
