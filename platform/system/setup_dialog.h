#pragma once
// The modal setup dialog shown before a show: a list of resolutions, a "Window" toggle, start and quit.
#include <csignal>
#include <string>
#include <vector>

struct SetupDialogResult {
  int Selection = -1;  // index into the list
  bool Windowed = false;
};

// Runs the dialog until start or quit is pressed, the dialog is closed or `quitRequested` is set (by a signal
// handler). True only for start.
bool SysRunSetupDialog(const std::vector<std::string>& resolutions, int initialSelection,
                       const volatile std::sig_atomic_t& quitRequested, SetupDialogResult& result);
