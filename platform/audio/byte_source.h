#pragma once
// The bytes a stream decodes from: a part of a file, or a block of memory its caller keeps alive.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

struct SourceSpec {
  bool inMemory = false;
  std::string path;                      // when !inMemory
  const unsigned char* memory = nullptr; // when inMemory
  int64_t offset = 0;                    // first byte used
  int64_t length = 0;                    // bytes used; 0 = up to the end of the file
};

class ByteSource {
public:
  // Null when the file cannot be opened.
  static std::unique_ptr<ByteSource> Open(const SourceSpec& spec);
  ~ByteSource();
  ByteSource(const ByteSource&) = delete;
  ByteSource& operator=(const ByteSource&) = delete;

  int64_t Read(void* destination, int64_t count);
  // whence as for fseek; returns the new position, or -1 for a position before the start.
  int64_t Seek(int64_t offset, int whence);
  int64_t Tell() const { return position_; }
  int64_t Size() const { return size_; }

private:
  ByteSource() = default;

  std::FILE* file_ = nullptr;
  int64_t fileOffset_ = 0; // where the file's own read position is, to seek only when it differs
  const unsigned char* memory_ = nullptr;
  int64_t start_ = 0; // first byte of the part in the file
  int64_t size_ = 0;
  int64_t position_ = 0; // relative to start_
};
