#pragma once
// Typed readers of XML element text and attributes. They never fail: a missing child or attribute gives the
// caller's default. "Child" is the first child element of that name; its text is its own first child node.
namespace tinyxml2 {
class XMLNode;
class XMLElement;
} // namespace tinyxml2

const char* XmlGetText(const tinyxml2::XMLNode* node, const char* child, const char* def);
int XmlGetInt(const tinyxml2::XMLNode* node, const char* child, int def);
float XmlGetFloat(const tinyxml2::XMLNode* node, const char* child, float def);
bool XmlGetBool(const tinyxml2::XMLNode* node, const char* child, bool def);
const char* XmlGetAttr(const tinyxml2::XMLElement* element, const char* name, const char* def);
int XmlGetAttrInt(const tinyxml2::XMLElement* element, const char* name, int def);
int XmlCount(const tinyxml2::XMLNode* node, const char* child);
