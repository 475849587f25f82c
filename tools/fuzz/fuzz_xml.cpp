// XML documents through our readers: every element's text, numbers, flags and attributes, as the engine reads
// layouts, definitions, materials and render-state files.
#include <cstddef>
#include <cstdint>
#include <string>

#include "base/xml_document.h"
#include "base/xml_read.h"

namespace {

void ReadEverything(const tinyxml2::XMLElement* element) {
  for (; element; element = element->NextSiblingElement()) {
    const tinyxml2::XMLElement* parent = element->Parent() ? element->Parent()->ToElement() : nullptr;
    const char* name = element->Name();
    XmlGetText(parent, name, nullptr);
    XmlGetInt(parent, name, 0);
    XmlGetFloat(parent, name, 0.0f);
    XmlGetBool(parent, name, false);
    XmlCount(parent, name);
    for (const tinyxml2::XMLAttribute* a = element->FirstAttribute(); a; a = a->Next()) {
      XmlGetAttr(element, a->Name(), nullptr);
      XmlGetAttrInt(element, a->Name(), 0);
    }
    ReadEverything(element->FirstChildElement()); // the parser's depth limit bounds this recursion
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  XmlDocument doc;
  if (doc.ParseText(text.c_str()))
    ReadEverything(doc.FirstChildElement());
  else
    doc.Reason();
  return 0;
}
