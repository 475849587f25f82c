#pragma once
// Strings in DWORD streams (serialized shader code, translation cache entries): a length word, then the bytes
// padded with zeros to whole words.
#include <cstring>
#include <string>
#include <vector>

#include "platform/system/win_types.h"

inline void PutString(std::vector<DWORD>& out, const std::string& s) {
  out.push_back(static_cast<DWORD>(s.size()));
  size_t at = out.size();
  out.resize(at + (s.size() + 3) / 4, 0);
  if (!s.empty()) std::memcpy(out.data() + at, s.data(), s.size());
}

// Reads words with bounds checks: a damaged stream makes the reader fail, never read past its end.
struct WordReader {
  const DWORD* Words;
  size_t Count;
  size_t At = 0;
  bool Ok = true;

  DWORD Word() {
    if (At >= Count) {
      Ok = false;
      return 0;
    }
    return Words[At++];
  }
  std::string String() {
    DWORD length = Word();
    size_t words = (static_cast<size_t>(length) + 3) / 4;
    if (!Ok || words > Count - At) {
      Ok = false;
      return {};
    }
    std::string s(reinterpret_cast<const char*>(Words + At), length);
    At += words;
    return s;
  }
};
