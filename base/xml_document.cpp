/*
 * Loads show XML through tinyxml2 and puts failures into words. A file must pass the refusal check
 * before the parser opens it, and that check's answer is kept apart from the parser's own error
 * state. Reason draws on both, the refusal first.
 */
#include "base/xml_document.h"

#include <cctype>

#include "base/log.h"
#include "platform/system/data_path.h"
#include "platform/system/readable_file.h"

bool XmlDocument::Load(const char* path) {
  if (!path) return false;
  Refusal = ReadRefusal(path, g_SourceLimitBytes);
  if (!Refusal.empty()) {
    // Drops the tree and error of an earlier load, so a refused file neither shows old content nor
    // counts as missing.
    Clear();
    return false;
  }
  return LoadFile(path) == tinyxml2::XML_SUCCESS;
}

bool XmlDocument::LoadShowFile(const char* file, const char* kind) {
  if (!file) return false;
  if (Load(ResolveDataPath(file).c_str())) return true;
  if (!Missing()) LogPrint("ERR: Can't parse %s file %s: %s\n", kind, file, Reason().c_str());
  return false;
}

bool XmlDocument::ParseText(const char* text) {
  // A refusal left by an earlier Load would otherwise hide this parse's error in Reason.
  Refusal.clear();
  return text && Parse(text) == tinyxml2::XML_SUCCESS;
}

std::string XmlDocument::Reason() const {
  // A refused Load leaves the parser without an error, so the switch alone would say "no error".
  if (!Refusal.empty()) return Refusal;
  switch (ErrorID()) {
    case tinyxml2::XML_SUCCESS: return "no error";
    case tinyxml2::XML_ERROR_FILE_NOT_FOUND: return "no such file";
    case tinyxml2::XML_ERROR_FILE_COULD_NOT_BE_OPENED:
    case tinyxml2::XML_ERROR_FILE_READ_ERROR: return "cannot be read";
    case tinyxml2::XML_ERROR_EMPTY_DOCUMENT: return "empty document";
    case tinyxml2::XML_ELEMENT_DEPTH_EXCEEDED:
      return "line " + std::to_string(ErrorLineNum()) + ": elements nested deeper than " +
             std::to_string(TINYXML2_MAX_ELEMENT_DEPTH) + " levels";
    default: break;
  }
  // "XML_ERROR_MISMATCHED_ELEMENT" reads "mismatched element".
  std::string what = ErrorName();
  if (what.rfind("XML_ERROR_", 0) == 0) what.erase(0, 10);
  for (char& c : what) c = c == '_' ? ' ' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // The parser's text ends "Line number=N: detail" when it has a detail, such as the element's name.
  const std::string text = ErrorStr();
  const std::string::size_type line = text.find("Line number=");
  const std::string::size_type detail = line == std::string::npos ? line : text.find(": ", line);
  if (detail != std::string::npos) {
    std::string about = text.substr(detail + 2);
    const std::string::size_type name = about.find("name=");
    if (name != std::string::npos) about.erase(0, name + 5); // "XMLElement name=effect" says "effect"
    what += " (" + about + ")";
  }
  return "line " + std::to_string(ErrorLineNum()) + ": " + what;
}
