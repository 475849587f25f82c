#pragma once
// A read-only binary file, opened through the data-path lookup.
#include <cstdint>
#include <cstdio>

class CFile {
 public:
  CFile() = default;
  ~CFile() { Close(); }
  CFile(const CFile&) = delete;
  CFile& operator=(const CFile&) = delete;

  // Logs "ERR: Can't open file %s" and returns false when the file cannot be opened.
  bool Open(const char* path);
  void Close();
  // Items read, as fread counts them.
  int Read(void* dst, int size, int count);
  char* ReadLine(char* dst, int max);
  int32_t Tell() const;
  // origin 0 from the start, 1 from the current position, 2 from the end; any other origin does nothing.
  void Seek(int offset, int origin);
  bool AtEnd() const;
  bool IsOpen() const { return Stream != nullptr; }

  int32_t Size = 0;

 private:
  std::FILE* Stream = nullptr;
};
