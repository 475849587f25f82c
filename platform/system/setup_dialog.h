#pragma once
// The modal setup dialog shown before a show: a list of resolutions, a "Window" toggle, start and quit.
#include <string>
#include <vector>

struct SetupDialogResult {
  int Selection = -1;  // index into the list
  bool Windowed = false;
};

// Runs the dialog until start or quit is pressed (or the dialog is closed). True only for start.
bool SysRunSetupDialog(const std::vector<std::string>& resolutions, int initialSelection, SetupDialogResult& result);
