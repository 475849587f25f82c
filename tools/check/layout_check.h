#pragma once
// The values of a layout that the loader takes in silence: blend names, filter files, and variable values whose
// unit or range makes no sense for their variable. Each finding points at the layout's XML line.
#include <cstdint>
#include <string>

#include "tools/check/check_report.h"

class CLayerManager;

// file: the layout's path as found on disk, relative to the show; id: the FX the player built from it;
// filterLoaded: its filter loaded, so its variables are the ones the layout's values are for.
void CheckLayoutValues(const std::string& file, CLayerManager& layers, int32_t id, bool filterLoaded,
                       CCheckReport& report);

// Whether a filter file of this name exists in "filters", found as the player finds it; "none" (the layout's
// way of saying the plain filter) counts as found.
bool FilterFileExists(const std::string& name);
