/*
 * Reads and seeks within one range of bytes, taken from a file or from the caller's memory. Open
 * fixes the start and size of the range, and Read and Seek then work on a position relative to
 * that start.
 */
#include "platform/audio/byte_source.h"

#include <algorithm>
#include <cstring>

std::unique_ptr<ByteSource> ByteSource::Open(const SourceSpec& spec) {
  std::unique_ptr<ByteSource> source(new ByteSource());
  if (spec.inMemory) {
    source->memory_ = spec.memory;
    source->size_ = spec.length;
    return source;
  }
  source->file_ = std::fopen(spec.path.c_str(), "rb");
  if (!source->file_ || fseeko(source->file_, 0, SEEK_END) != 0) {
    return nullptr;
  }
  const int64_t fileSize = ftello(source->file_);
  const int64_t available = std::max<int64_t>(0, fileSize - spec.offset);
  // An offset past the end gives an empty part: 500 in a 300-byte file makes start_ 300 and size_
  // 0.
  source->start_ = std::min(spec.offset, fileSize);
  source->size_ = spec.length > 0 ? std::min(spec.length, available) : available;
  // Measuring the size left the file at its end; recording that lets Read see when it has to seek.
  source->fileOffset_ = fileSize;
  return source;
}

ByteSource::~ByteSource() {
  if (file_) {
    std::fclose(file_);
  }
}

int64_t ByteSource::Read(void* destination, int64_t count) {
  // Negative after a seek past the end, which the next test turns into 0 bytes.
  count = std::min(count, size_ - position_);
  if (count <= 0) {
    return 0;
  }
  if (memory_) {
    std::memcpy(destination, memory_ + position_, static_cast<size_t>(count));
    position_ += count;
    return count;
  }
  if (fileOffset_ != start_ + position_) {
    if (fseeko(file_, start_ + position_, SEEK_SET) != 0) {
      return 0;
    }
    fileOffset_ = start_ + position_;
  }
  const int64_t got = static_cast<int64_t>(std::fread(destination, 1, static_cast<size_t>(count), file_));
  position_ += got;
  fileOffset_ += got;
  return got;
}

int64_t ByteSource::Seek(int64_t offset, int whence) {
  const int64_t base = whence == SEEK_CUR ? position_ : whence == SEEK_END ? size_ : 0;
  if (base + offset < 0) {
    return -1;
  }
  position_ = base + offset; // past the end is allowed, as with files: reads there return nothing
  return position_;
}
