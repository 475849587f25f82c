#pragma once
// The show's music: found as the player finds it, decoded, and long enough for the show.
#include <string>

#include "tools/check/check_report.h"

// file: as the script named it; endTime: the show's end (CInit), or a negative number when unknown.
void CheckMusic(const std::string& file, double endTime, const TSource& where, CCheckReport& report);
