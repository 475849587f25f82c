#pragma once
// Show data is written on Windows: "\" separates directories and names match without regard to case.
// Every file the engine opens goes through this lookup.
#include <cstdio>
#include <string>

// The path to use on this system: separators turned to "/", and each component that does not exist with its
// exact case replaced by the directory entry that matches it ignoring case. Components that match nothing are
// kept as given, so opening the result fails as it would have.
std::string ResolveDataPath(const std::string& path);

// Where a file named path is looked for: the absolute path of ResolveDataPath (path), for messages about files
// that are not there.
std::string DataPathLookedFor(const std::string& path);

// fopen through ResolveDataPath; nullptr for a file that is not a regular file (see ReadRefusal).
std::FILE* OpenDataFile(const char* path, const char* mode);
