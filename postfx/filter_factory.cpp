/*
 * Turns a filter definition file into an initialised filter that the caller owns. CreateFilter
 * parses the file, LoadFilter reads the class key and initialises the object that NewFilter makes
 * from the table, and a failure on that path ends in a plain CFilter.
 */
#include "postfx/filter_factory.h"

#include "base/log.h"
#include "base/text.h"
#include "base/xml_document.h"
#include "postfx/filter.h"
#include "postfx/filter_blur.h"
#include "postfx/filter_dist.h"
#include "postfx/filter_dll.h"
#include "postfx/filter_freeframe.h"
#include "postfx/filter_glow.h"
#include "postfx/filter_heat.h"
#include "postfx/filter_pixelate.h"
#include "postfx/filter_rgb.h"
#include "postfx/filter_scanner.h"
#include "postfx/filter_shader.h"
#include "postfx/filter_spriter.h"

namespace {

struct TFilterClass {
  const char* Key;
  CFilter* (*Create)();
};

// Create only constructs; LoadFilter calls Init. The lambdas for derived classes spell out their
// return type because one returning CFilterGlow*, say, would not convert to the Create pointer
// type.
const TFilterClass kFilterClasses[] = {
    {"FilterBasic", [] { return new CFilter(); }},
    {"FilterShader", []() -> CFilter* { return new CFilterShader(); }},
    {"FilterGlow", []() -> CFilter* { return new CFilterGlow(); }},
    {"FilterBlur", []() -> CFilter* { return new CFilterBlur(); }},
    {"FilterFreeframe", []() -> CFilter* { return new CFilterFreeframe(); }},
    {"FilterDll", []() -> CFilter* { return new CFilterDLL(); }},
    {"FilterPixelate", []() -> CFilter* { return new CFilterPixelate(); }},
    {"FilterScanner", []() -> CFilter* { return new CFilterScanner(); }},
    {"FilterRGB", []() -> CFilter* { return new CFilterRGB(); }},
    {"FilterDist", []() -> CFilter* { return new CFilterDist(); }},
    {"FilterHeat", []() -> CFilter* { return new CFilterHeat(); }},
    {"FilterSpriter", []() -> CFilter* { return new CFilterSpriter(); }},
};

CFilter* NewFilter(const char* key) {
  for (const TFilterClass& filterClass : kFilterClasses)
    if (StrEqualNoCase(filterClass.Key, key) == 0) return filterClass.Create();
  return nullptr;
}

// The class named by the file's "filterclass", initialised from its filter element; null (logged) on failure.
CFilter* LoadFilter(const char* file, const tinyxml2::XMLElement* element) {
  const char* key = element->Attribute("filterclass");
  if (!key) {
    LogPrint("ERR: FilterClass not specified on Filter %s\n", file);
    return nullptr;
  }
  CFilter* filter = NewFilter(key);
  if (filter) {
    // Set before Init, which may put Name in its log lines, as CFilterFreeframe's does.
    filter->Name = file;
    if (filter->Init(element)) return filter;
    delete filter;
  }
  // Reached both by a key that is not in the table and by an Init that failed.
  LogPrint("ERR: Can't load FilterClass %s\n", key);
  return nullptr;
}

} // namespace

CFilter* CreateFilter(const char* file, bool* failed) {
  if (!file) file = "";
  // The element points into doc, so doc has to live until LoadFilter is done with it.
  XmlDocument doc;
  const tinyxml2::XMLElement* element =
      doc.LoadShowFile(file, "filter") ? doc.FirstChildElement("filter") : nullptr;
  CFilter* filter = element ? LoadFilter(file, element) : nullptr;
  // Stays false when the file does not load or has no filter element; a filter element without a
  // filterclass counts as failed.
  if (failed) *failed = element && !filter;
  if (filter) return filter;
  filter = new CFilter();
  filter->Name = file;
  // The plain filter takes a null element, so this works when nothing was parsed.
  filter->Init(nullptr);
  return filter;
}
