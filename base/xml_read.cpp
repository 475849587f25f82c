/*
 * Looks up a child's text or an attribute and converts it with the base/text parsers. The default
 * covers an absent or empty child and an absent attribute; text that is present but not a number
 * reads as 0 in the numeric readers.
 */
#include "base/xml_read.h"

#include <tinyxml2.h>


#include "base/text.h"

namespace {

// The text of the named child, or null when there is no such child or it has no content.
const char* ChildText(const tinyxml2::XMLNode* node, const char* child) {
  if (!node || !child) return nullptr;
  const tinyxml2::XMLElement* element = node->FirstChildElement(child);
  if (!element) return nullptr;
  const tinyxml2::XMLNode* content = element->FirstChild();
  // For a text node, Value is the text itself. The document owns it, so the pointer lasts no
  // longer than that node.
  return content ? content->Value() : nullptr;
}

} // namespace

const char* XmlGetText(const tinyxml2::XMLNode* node, const char* child, const char* def) {
  const char* text = ChildText(node, child);
  return text ? text : def;
}

int XmlGetInt(const tinyxml2::XMLNode* node, const char* child, int def) {
  const char* text = ChildText(node, child);
  return text ? ParseInt(text) : def;
}

float XmlGetFloat(const tinyxml2::XMLNode* node, const char* child, float def) {
  const char* text = ChildText(node, child);
  return text ? ParseFloat(text) : def;
}

bool XmlGetBool(const tinyxml2::XMLNode* node, const char* child, bool def) {
  const char* text = ChildText(node, child);
  // Any nonzero number is true, "-1" included; a word such as "true" parses to 0 and gives false.
  return text ? ParseInt(text) != 0 : def;
}

const char* XmlGetAttr(const tinyxml2::XMLElement* element, const char* name, const char* def) {
  const char* value = element && name ? element->Attribute(name) : nullptr;
  return value ? value : def;
}

int XmlGetAttrInt(const tinyxml2::XMLElement* element, const char* name, int def) {
  const char* value = element && name ? element->Attribute(name) : nullptr;
  return value ? ParseInt(value) : def;
}

int XmlCount(const tinyxml2::XMLNode* node, const char* child) {
  // tinyxml2 takes a null name to match any element, so without this check every child element
  // would be counted.
  if (!node || !child) return 0;
  int count = 0;
  for (const tinyxml2::XMLElement* e = node->FirstChildElement(child); e; e = e->NextSiblingElement(child)) ++count;
  return count;
}
