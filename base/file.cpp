/*
 * Wraps one C stdio stream, which opening replaces and measures and the other calls act on; with
 * none open they return zero, null or at-end, or do nothing.
 */
#include "base/file.h"

#include "base/log.h"
#include "platform/system/data_path.h"
#include "platform/system/readable_file.h"

bool CFile::Open(const char* path) {
  Close();
  const std::string refusal = path ? ReadRefusal(ResolveDataPath(path)) : std::string();
  if (!refusal.empty()) LogPrint("ERR: Can't read %s: %s\n", path, refusal.c_str());
  Stream = OpenDataFile(path, "rb");
  if (!Stream) {
    LogPrint("ERR: Can't open file %s\n", path ? path : "(null)");
    if (path) LogPrint("  looked for %s\n", DataPathLookedFor(path).c_str());
    return false;
  }
  // The length is the offset at the end; seeking back makes the first read start at byte 0.
  std::fseek(Stream, 0, SEEK_END);
  Size = static_cast<int32_t>(std::ftell(Stream));
  std::fseek(Stream, 0, SEEK_SET);
  return true;
}

void CFile::Close() {
  if (Stream) std::fclose(Stream);
  // Null lets Close run again, as the destructor does after an explicit Close.
  Stream = nullptr;
}

int CFile::Read(void* dst, int size, int count) {
  // Tested before the casts, since -1 as size_t would be a huge count.
  if (!Stream || !dst || size <= 0 || count <= 0) return 0;
  return static_cast<int>(std::fread(dst, static_cast<size_t>(size), static_cast<size_t>(count), Stream));
}

char* CFile::ReadLine(char* dst, int max) { return Stream && dst ? std::fgets(dst, max, Stream) : nullptr; }

int32_t CFile::Tell() const { return Stream ? static_cast<int32_t>(std::ftell(Stream)) : 0; }

void CFile::Seek(int offset, int origin) {
  if (!Stream) return;
  switch (origin) {
    case 0: std::fseek(Stream, offset, SEEK_SET); break;
    case 1: std::fseek(Stream, offset, SEEK_CUR); break;
    case 2: std::fseek(Stream, offset, SEEK_END); break;
    default: break;
  }
}

// Turns true only after a read has tried to pass the end: reading exactly 10 bytes of a 10-byte
// file still leaves it false.
bool CFile::AtEnd() const { return !Stream || std::feof(Stream); }
