#pragma once
#include <string>

// Loading pushes into a data directory and pops back out on every path.

// Saves the working directory, then enters name (relative to it). False when name cannot be entered; the
// saved directory is still pushed, so the caller's PopDir stays matched.
bool PushDir(const char* name);
void PopDir();
// Directories currently pushed; 0 whenever control is back in the main loop.
int DirDepth();
// The working directory now ("." when it cannot be read).
std::string CurrentDir();
// The working directory before the first PushDir: the show's folder while the show loads and plays.
std::string ShowDir();
