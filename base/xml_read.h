#pragma once
// Typed readers of XML element text and attributes. They never fail: a missing child or attribute gives the
// caller's default. "Child" is the first child element of that name; its text is its own first child node.
class TiXmlNode;
class TiXmlElement;

const char* XmlGetText(const TiXmlNode* node, const char* child, const char* def);
int XmlGetInt(const TiXmlNode* node, const char* child, int def);
float XmlGetFloat(const TiXmlNode* node, const char* child, float def);
bool XmlGetBool(const TiXmlNode* node, const char* child, bool def);
const char* XmlGetAttr(const TiXmlElement* element, const char* name, const char* def);
int XmlGetAttrInt(const TiXmlElement* element, const char* name, int def);
int XmlCount(const TiXmlNode* node, const char* child);
