#include "tools/check/script_text_check.h"

#include <cctype>
#include <cstring>
#include <fstream>
#include <sstream>

namespace {

// Escapes Lua 5.1 knows; any other letter after a backslash is taken as itself, the backslash dropped.
bool KnownEscape(char c) {
  return std::strchr("abfnrtv\\\"'\n", c) || std::isdigit(static_cast<unsigned char>(c));
}

// "x.png", "a\b.xml": text that ends in a file extension.
bool LooksLikeFile(const std::string& s) {
  const std::string::size_type dot = s.rfind('.');
  if (dot == std::string::npos || dot + 1 >= s.size() || s.size() - dot > 5) return false;
  for (size_t i = dot + 1; i < s.size(); ++i)
    if (!std::isalnum(static_cast<unsigned char>(s[i]))) return false;
  return true;
}

// Checks one quoted string whose raw text (between the quotes, escapes unread) starts at line.
void CheckString(const std::string& raw, const std::string& file, int line, CCheckReport& report) {
  const TSource where{file, line};
  const bool isFile = LooksLikeFile(raw);
  for (size_t i = 0; i + 1 < raw.size(); ++i) {
    if (raw[i] != '\\') continue;
    const char next = raw[i + 1];
    if (next == '\\') {
      ++i;
      continue;
    }
    // "\n" in "effects\new.png" is a line break: a mistake only where the string names a file.
    if (!KnownEscape(next) || (isFile && std::isalpha(static_cast<unsigned char>(next)))) {
      report.Warning(where, "\"" + raw + "\": Lua reads \\" + std::string(1, next) +
                                (KnownEscape(next) ? " as a control character" : " as " + std::string(1, next)) +
                                "; write \\\\ or / to separate folders");
      return;
    }
  }
  const bool drive = raw.size() >= 3 && std::isalpha(static_cast<unsigned char>(raw[0])) && raw[1] == ':' &&
                     (raw[2] == '\\' || raw[2] == '/');
  if (drive || raw.rfind("\\\\\\\\", 0) == 0)
    report.Warning(where, "\"" + raw + "\" is an absolute Windows path; name the file from the show's folder");
}

} // namespace

void CheckScriptText(const std::string& file, CCheckReport& report) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return;
  std::stringstream buffer;
  buffer << in.rdbuf();
  const std::string s = buffer.str();
  int line = 1;
  // "[[", "[==[": the level of a long bracket at i, or -1.
  auto longBracket = [&s](size_t i) {
    if (s[i] != '[') return -1;
    size_t j = i + 1;
    while (j < s.size() && s[j] == '=') ++j;
    return j < s.size() && s[j] == '[' ? static_cast<int>(j - i - 1) : -1;
  };
  auto skipLong = [&](size_t& i, int level) {
    const std::string close = "]" + std::string(static_cast<size_t>(level), '=') + "]";
    const size_t end = s.find(close, i);
    const size_t stop = end == std::string::npos ? s.size() : end + close.size();
    for (; i < stop; ++i)
      if (s[i] == '\n') ++line;
  };
  for (size_t i = 0; i < s.size();) {
    const char c = s[i];
    if (c == '\n') {
      ++line;
      ++i;
    } else if (c == '-' && i + 1 < s.size() && s[i + 1] == '-') {
      i += 2;
      const int level = i < s.size() ? longBracket(i) : -1;
      if (level >= 0)
        skipLong(i, level);
      else
        while (i < s.size() && s[i] != '\n') ++i;
    } else if (c == '[' && longBracket(i) >= 0) {
      skipLong(i, longBracket(i));
    } else if (c == '"' || c == '\'') {
      const int start = line;
      std::string raw;
      for (++i; i < s.size() && s[i] != c && s[i] != '\n'; ++i) {
        raw += s[i];
        if (s[i] == '\\' && i + 1 < s.size()) {
          raw += s[++i];
          if (s[i] == '\n') ++line;
        }
      }
      ++i;
      CheckString(raw, file, start, report);
    } else {
      ++i;
    }
  }
}
