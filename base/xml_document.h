#pragma once
#include <tinyxml2.h>

#include <string>

// A parsed XML file as the engine reads show data: runs of white space in text collapse to one space and
// leading and trailing white space is dropped, so "<name> Glow </name>" reads "Glow". Nesting deeper than the
// parser's limit is a parse error rather than a stack overflow.
class XmlDocument : public tinyxml2::XMLDocument {
 public:
  XmlDocument() : tinyxml2::XMLDocument(true, tinyxml2::COLLAPSE_WHITESPACE) {}

  // Loads and parses the file at path (already resolved); false when it is missing, malformed or refused (not a
  // regular file, or larger than g_SourceLimitBytes).
  bool Load(const char* path);
  // Loads a show data file named as the show names it (resolved like every data path). A file that exists but
  // does not parse is logged as "ERR: Can't parse <kind> file <file>: <reason>"; a missing one is left to the
  // caller, since some names are looked up where no file exists on purpose.
  bool LoadShowFile(const char* file, const char* kind);
  // True when the last Load found no file at all.
  bool Missing() const { return ErrorID() == tinyxml2::XML_ERROR_FILE_NOT_FOUND; }
  // Parses text held in memory; false when it is malformed.
  bool ParseText(const char* text);
  // Why the last Load or ParseText failed, with the line where the parser stopped: "line 3: mismatched element".
  std::string Reason() const;

 private:
  std::string Refusal; // why the last Load did not read the file at all
};
