#pragma once
// Show files come from anywhere (an unpacked archive, a shared folder): a name that leads to a pipe, a device or
// a directory would block its reader or feed it without end, and a text source of gigabytes is not one.
#include <cstddef>
#include <string>

// The largest text source a reader takes: effects and their includes, XML show files, image lists, demo.lua.
extern size_t g_SourceLimitBytes;
constexpr size_t kDefaultSourceLimitBytes = 16u << 20;

// Why the file at path (already resolved) must not be read: empty when it may be, and when it does not exist
// (opening it then fails as it always did). Files larger than `limit` bytes are refused; 0: any size.
std::string ReadRefusal(const std::string& path, size_t limit = 0);
