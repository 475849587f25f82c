#pragma once
// Filters are built from filter definition files; every failure falls back to the plain filter.
class CFilter;

// Never null: a file that does not load, names no class or one that cannot be built gives the plain filter.
// The file is looked up in the current directory (callers push into "filters").
// failed (when given) says whether the file's filter element named a class that did not load.
CFilter* CreateFilter(const char* file, bool* failed = nullptr);
