/*
 * Reads a layout's XML again, after the player has built an FX from it, and holds the stored
 * values against the variables the layer manager has for that FX. CheckLayoutValues walks the tree
 * and passes lists of variables to CheckVars, numbers on a scale to CheckPosition and image files
 * to CheckPictures. The layout is opened by its path relative to the show, so the show folder must
 * be the current one.
 */
#include "tools/check/layout_check.h"

#include <cmath>
#include <cstdio>
#include <filesystem>

#include "base/text.h"
#include "base/xml_document.h"
#include "base/xml_read.h"
#include "core/layer_manager.h"
#include "core/layout.h"
#include "platform/system/data_path.h"
#include "tools/check/picture_check.h"
#include "tools/check/var_check.h"

namespace {

// Layouts store positions of sliders, 0 to scale. Where the engine reads them as 0 to 1, a value with a fraction
// below 2 was written in the engine's units and reads as almost nothing.
void CheckPosition(const tinyxml2::XMLElement* element, const std::string& what, const std::string& kind, double scale,
                   bool fromZeroToOne, const TSource& where, CCheckReport& report) {
  const double v = XmlGetFloat(element, "value", 0);
  const std::string unit = "layouts store " + kind + " as 0 to " + Number(scale) + (fromZeroToOne ? " for 0 to 1" : "");
  // With a scale of 200, a slider at 0.5 is in range but has a fraction below 2, so it is reported
  // as reading 0.0025. A whole 1 passes, as it can be a real position. Speed comes with
  // fromZeroToOne false, so 0.5 raises nothing there.
  if (v < 0 || v > scale)
    report.Warning(where, what + " " + Number(v) + " lies outside 0 to " + Number(scale) + " (" + unit + ")");
  else if (fromZeroToOne && v > 0 && v < 2 && v != std::floor(v))
    report.Warning(where, what + " " + Number(v) + " reads as " + Number(v / scale) + " (" + unit + ")");
}

TSource At(const std::string& file, const tinyxml2::XMLElement* element) { return {file, element->GetLineNum()}; }

// Pairs values with variables by position alone: the n-th <var> belongs to vars[n]. A list shorter
// than vars is accepted without a finding.
void CheckVars(const std::string& file, const tinyxml2::XMLElement* parent, const TVar* vars, const std::string& owner,
               CCheckReport& report) {
  if (!parent) return;
  const int count = VarCount(vars);
  int n = 0;
  for (const tinyxml2::XMLElement* v = parent->FirstChildElement("var"); v; v = v->NextSiblingElement("var"), ++n) {
    const TSource where = At(file, v);
    // Keeps vars[n] within bounds. With 3 variables the fourth <var> arrives as n = 3 and is
    // reported as number 4; the return lets that one warning stand for the rest of the surplus.
    if (n >= count) {
      report.Warning(where, "<var> number " + std::to_string(n + 1) + " is ignored: " + owner + " has " +
                                std::to_string(count) + " variables (" + VarNames(vars) + ")");
      return;
    }
    const TVar& var = vars[n];
    if (var.Class == VAR_COMBO_BOX)
      CheckComboIndex(var, XmlGetInt(v, "value", 0), where, report);
    else if (var.Class == VAR_SLIDER)
      CheckPosition(v, std::string("slider ") + var.Name, "sliders", 200, true, where, report);
  }
}

} // namespace

bool FilterFileExists(const std::string& name) {
  // A result of 0 means the names match, as with strcmp, so "none" in any letter case is accepted
  // without a look at the disk.
  if (StrEqualNoCase(name.c_str(), "none") == 0) return true;
  std::error_code error;
  return std::filesystem::is_regular_file(ResolveDataPath("filters/" + name), error);
}

void CheckLayoutValues(const std::string& file, CLayerManager& layers, int32_t id, bool filterLoaded,
                       CCheckReport& report) {
  XmlDocument doc;
  if (!doc.Load(file.c_str())) return; // the loader has said why
  // Each step tests the pointer before it, so a missing element leaves those below it null and the
  // checks that depend on them are skipped.
  const tinyxml2::XMLElement* layer = doc.FirstChildElement("layer");
  const tinyxml2::XMLElement* effect = layer ? layer->FirstChildElement("effect") : nullptr;
  const tinyxml2::XMLElement* vars = effect ? effect->FirstChildElement("vars") : nullptr;
  const tinyxml2::XMLElement* settings = vars ? vars->FirstChildElement("effect") : nullptr;
  if (settings) {
    if (const tinyxml2::XMLElement* alpha = settings->FirstChildElement("alpha"))
      CheckPosition(alpha, "opacity", "opacity", 120, true, At(file, alpha), report);
    if (const tinyxml2::XMLElement* speed = settings->FirstChildElement("speed"))
      CheckPosition(speed, "speed", "speed", 120, false, At(file, speed), report);
    if (const tinyxml2::XMLElement* blend = settings->FirstChildElement("blend")) {
      const char* name = XmlGetText(blend, "value", "");
      if (LayoutBlend(name) < 0) {
        std::string names;
        for (int32_t mode = 0; LayoutBlendName(mode); ++mode)
          names += (mode ? ", " : "") + std::string(LayoutBlendName(mode));
        report.Error(At(file, blend), std::string("unknown blend mode \"") + name + "\" (the modes are " + names +
                                          "); the FX keeps alpha blending");
      }
    }
    // Scope -1 selects the effect's own variables; the object groups further down pass the scope
    // their <objvar> gives.
    CheckVars(file, settings, layers.GetFXVars(id, -1), "the effect", report);
  }
  // The player enters the effect's folder silently, or stays in "effects" when there is none.
  if (const tinyxml2::XMLElement* folder = effect ? effect->FirstChildElement("fxdir") : nullptr) {
    const std::string name = XmlGetText(effect, "fxdir", "");
    std::error_code error;
    if (!std::filesystem::is_directory(ResolveDataPath("effects/" + name), error))
      report.Error(At(file, folder), "effect folder \"" + name + "\" not found (looked for " +
                                         DataPathLookedFor("effects/" + name) + "); its files are looked for in effects");
  }
  if (const tinyxml2::XMLElement* pictures = effect ? effect->FirstChildElement("fxfile") : nullptr) {
    // The null fallback tells a missing fxdir from a named one: "pictures" gives the folder
    // "effects/pictures", none gives plain "effects".
    const char* fxDir = XmlGetText(effect, "fxdir", nullptr);
    // The result of FindFX is used at once, so id must belong to an FX that the layer manager
    // holds.
    CheckPictures(layers.FindFX(id)->FX, std::string("effects") + (fxDir ? std::string("/") + fxDir : ""),
                  At(file, pictures), report);
  }
  if (const tinyxml2::XMLElement* objVars = vars ? vars->FirstChildElement("objvars") : nullptr)
    for (const tinyxml2::XMLElement* o = objVars->FirstChildElement("objvar"); o; o = o->NextSiblingElement("objvar"))
      CheckVars(file, o, layers.GetFXVars(id, XmlGetAttrInt(o, "scope", 0)),
                "object group " + std::to_string(XmlGetAttrInt(o, "scope", 0)), report);
  if (const tinyxml2::XMLElement* filter = layer ? layer->FirstChildElement("filter") : nullptr) {
    const std::string name = XmlGetAttr(filter, "name", "none");
    // Values are compared only when the file exists and the filter loaded; otherwise there are no
    // matching variables to hold them against.
    if (!FilterFileExists(name))
      report.Error(At(file, filter), "filter file \"" + name + "\" not found (looked for " +
                                         DataPathLookedFor("filters/" + name) +
                                         "); the FX is drawn through the plain filter");
    else if (filterLoaded)
      CheckVars(file, filter->FirstChildElement("vars"), layers.GetFilterVars(id), "its filter " + name, report);
  }
}
