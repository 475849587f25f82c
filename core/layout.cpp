/*
 * Turns a saved layout into a live FX in the layer manager. LoadLayout parses the file once, has
 * the FX built from its layer element, hands it over by id, and then pushes the saved settings
 * through that id. The Apply helpers return quietly when their element is missing, so a sparse
 * layout leaves the FX's own values standing. Stored slider positions and blend names pass through
 * the Layout conversions on the way.
 */
#include "core/layout.h"

#include <iterator>
#include <string>

#include "base/log.h"
#include "base/text.h"
#include "base/xml_document.h"
#include "base/xml_read.h"
#include "core/layer_manager.h"
#include "fx/fx_factory.h"
#include "platform/system/data_path.h"
#include "plugin-api/var.h"

namespace {

// By blend mode, the names layouts give them.
const char* const kBlendNames[] = {"AlphaBlend", "Add",         "Subtract",       "Invert",       "InvertDest",
                                   "Mask",       "Multiply",    "InvertMultiply", "ColorMultiply"};

// 1/120 and 1/200 as the 32-bit constants the stored slider positions were made with.
constexpr float kPer120 = 0.008333334f;
constexpr float kPer200 = 0.005f;

// Applies the n-th <var> under parent to the n-th variable of vars, converted by the variable's class; set
// takes (n, pointer to the value). EDIT_BOX values are not stored in layouts: they are skipped but still count.
template <typename Set>
void ApplyVars(const tinyxml2::XMLElement* parent, const TVar* vars, Set set) {
  if (!parent || !vars) return;
  int32_t n = 0;
  for (const tinyxml2::XMLElement* v = parent->FirstChildElement("var"); v; v = v->NextSiblingElement("var"), ++n) {
    // The variable table ends at VAR_END, so surplus var elements are dropped here before n can
    // run past it.
    if (vars[n].Class == VAR_END) return;
    switch (vars[n].Class) {
      case VAR_CHECK_BOX: {
        // The pointer given to set refers to a local of this case and is valid only during the
        // call.
        uint8_t on = XmlGetInt(v, "value", 0) != 0 ? 1 : 0;
        set(n, &on);
        break;
      }
      case VAR_COMBO_BOX: {
        int32_t option = XmlGetInt(v, "value", 0);
        set(n, &option);
        break;
      }
      case VAR_SLIDER: {
        // Position 50 is passed on as 0.25.
        float value = LayoutSlider(XmlGetFloat(v, "value", 0));
        set(n, &value);
        break;
      }
      default: break;
    }
  }
}

void ApplyFXSettings(CLayerManager& layers, int32_t id, const tinyxml2::XMLElement* settings) {
  if (!settings) return;
  // The fallback of 0 is a slider position, not an engine value: it means speed -5 here and alpha
  // 0 below.
  if (const tinyxml2::XMLElement* speed = settings->FirstChildElement("speed"))
    layers.SetFXSpeed(id, LayoutSpeed(XmlGetFloat(speed, "value", 0)));
  if (const tinyxml2::XMLElement* alpha = settings->FirstChildElement("alpha"))
    layers.SetFXAlpha(id, LayoutAlpha(XmlGetFloat(alpha, "value", 0)));
  if (const tinyxml2::XMLElement* blend = settings->FirstChildElement("blend")) {
    int32_t mode = LayoutBlend(XmlGetText(blend, "value", nullptr));
    // An unknown blend name leaves the FX's blend mode as it was.
    if (mode >= 0) layers.SetFXBlend(id, mode);
  }
  ApplyVars(settings, layers.GetFXVars(id, -1),
            [&](int32_t n, const void* value) { layers.SetFXVar(id, -1, 0, n, value); });
}

void ApplyObjectVars(CLayerManager& layers, int32_t id, const tinyxml2::XMLElement* objVars) {
  if (!objVars) return;
  // Each objvar picks its own variable table by scope, and counting starts again at variable 0.
  for (const tinyxml2::XMLElement* o = objVars->FirstChildElement("objvar"); o; o = o->NextSiblingElement("objvar")) {
    const int32_t scope = XmlGetAttrInt(o, "scope", 0), object = XmlGetAttrInt(o, "obj", 0);
    ApplyVars(o, layers.GetFXVars(id, scope),
              [&](int32_t n, const void* value) { layers.SetFXVar(id, scope, object, n, value); });
  }
}

void ApplyFilter(CLayerManager& layers, int32_t id, const tinyxml2::XMLElement* filter) {
  if (!filter) return;
  // The filter goes in first, because the variables fetched next are those of the filter the entry
  // then holds.
  layers.SetFXFilter(id, XmlGetAttr(filter, "name", "none"));
  ApplyVars(filter->FirstChildElement("vars"), layers.GetFilterVars(id),
            [&](int32_t n, const void* value) { layers.SetFilterVar(id, n, value); });
}

} // namespace

// Position 72 gives (1.2 - 1) * 5, which is speed 1.
float LayoutSpeed(float slider) { return (slider * 2.0f * kPer120 - 1.0f) * 5.0f; }
float LayoutAlpha(float slider) { return slider * kPer120; }
float LayoutSlider(float slider) { return slider * kPer200; }

int32_t LayoutBlend(const char* name) {
  if (!name) return -1;
  // StrEqualNoCase returns 0 on a match; the index found is the mode, so "multiply" gives 6.
  for (int32_t i = 0; i < static_cast<int32_t>(std::size(kBlendNames)); ++i)
    if (StrEqualNoCase(kBlendNames[i], name) == 0) return i;
  return -1;
}

const char* LayoutBlendName(int32_t mode) {
  return mode >= 0 && mode < static_cast<int32_t>(std::size(kBlendNames)) ? kBlendNames[mode] : nullptr;
}

int32_t LoadLayout(CLayerManager& layers, const char* name, int32_t replacing) {
  if (!name) return -1;
  // One parse serves both the FX and the settings saved with it.
  const std::string file = std::string("Layouts\\") + name;
  XmlDocument doc;
  const bool loaded = doc.LoadShowFile(file.c_str(), "layout");
  if (!loaded && doc.Missing()) {
    LogPrint("ERR: Can't open file %s\n", file.c_str());
    LogPrint("  looked for %s\n", DataPathLookedFor(file).c_str());
  }
  // A failed load carries on with a null layer, so that the layer manager gets to log the failure
  // and a replaced FX stays.
  const tinyxml2::XMLElement* layer = loaded ? doc.FirstChildElement("layer") : nullptr;
  CFX* fx = BuildFX(layer, file.c_str());
  const int32_t id = replacing >= 0 ? layers.ReplaceFX(replacing, fx, file.c_str()) : layers.AddFX(fx, file.c_str());
  // Leaving here keeps the old entry's Layout name and settings untouched. The code below uses
  // layer unchecked, which relies on BuildFX returning null for a null layer.
  if (id < 0) return -1;
  layers.FindFX(id)->Layout = name;

  const tinyxml2::XMLElement* effect = layer->FirstChildElement("effect");
  const tinyxml2::XMLElement* vars = effect ? effect->FirstChildElement("vars") : nullptr;
  ApplyFXSettings(layers, id, vars ? vars->FirstChildElement("effect") : nullptr);
  ApplyObjectVars(layers, id, vars ? vars->FirstChildElement("objvars") : nullptr);
  ApplyFilter(layers, id, layer->FirstChildElement("filter"));
  return id;
}
