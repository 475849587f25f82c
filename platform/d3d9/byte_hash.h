#pragma once
// FNV-1a over raw bytes, for program keys (plain structs without padding, hashed and compared as memory) and
// translation cache entries.
#include <cstddef>
#include <cstdint>
#include <cstring>

constexpr uint64_t kFnv1aOffset = 14695981039346656037ull;

inline uint64_t Fnv1a(const void* data, size_t size, uint64_t seed = kFnv1aOffset) {
  const unsigned char* bytes = static_cast<const unsigned char*>(data);
  uint64_t hash = seed;
  for (size_t i = 0; i < size; ++i) hash = (hash ^ bytes[i]) * 1099511628211ull;
  return hash;
}

template <typename Key>
bool SameBytes(const Key& a, const Key& b) {
  return std::memcmp(&a, &b, sizeof(Key)) == 0;
}
