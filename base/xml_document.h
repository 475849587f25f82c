#pragma once
#include <tinyxml2.h>

#include <string>

// A parsed XML file as the engine reads show data: runs of white space in text collapse to one space and
// leading and trailing white space is dropped, so "<name> Glow </name>" reads "Glow". Nesting deeper than the
// parser's limit is a parse error rather than a stack overflow.
class XmlDocument : public tinyxml2::XMLDocument {
 public:
  XmlDocument() : tinyxml2::XMLDocument(true, tinyxml2::COLLAPSE_WHITESPACE) {}

  // Loads and parses the file at path (already resolved); false when it is missing or malformed.
  bool Load(const char* path);
  // Parses text held in memory; false when it is malformed.
  bool ParseText(const char* text);
  // Why the last Load or ParseText failed, with the line where the parser stopped: "line 3: mismatched element".
  std::string Reason() const;
};
