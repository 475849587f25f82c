#pragma once
// The C preprocessor of effect and HLSL sources: object- and function-like macros, # and ##, #if expressions,
// #include relative to the including file (Windows separators and case-insensitive names), #pragma once.
// The output keeps one line per source line, so every output line can name the file and line it came from.
#include <string>
#include <utility>
#include <vector>

struct SourceLine {
  int File = 0; // index into PreprocessedSource::Files
  int Line = 0; // 1-based
};

struct PreprocessedSource {
  std::string Text;
  std::vector<SourceLine> Lines; // one per line of Text
  std::vector<std::string> Files;
  std::string Messages; // "file(line): error: ..." lines
  bool Ok = true;

  // "file(line)" of a 1-based line of Text; the first file when the line is out of range.
  std::string Where(int textLine) const;
};

// Reads the file the engine would open for this name (Windows separators, case-insensitive lookup). False for
// a file that cannot be read, with the reason in `why` ("not a regular file", larger than g_SourceLimitBytes).
bool ReadSourceFile(const std::string& path, std::string& text, std::string* why = nullptr);

// Preprocesses a source text as if it were the file named `path`. Defines are (name, value) pairs.
PreprocessedSource PreprocessSource(const std::string& text, const std::string& path,
                                    const std::vector<std::pair<std::string, std::string>>& defines);
