/*
 * Finds an effect class by its key and builds the FX from XML: LoadFXDefinition parses the file,
 * BuildFX reads the class and folder, CreateFX makes the bare object and Init fills it. The object
 * comes from new and passes to the caller, who has to delete it.
 */
#include "fx/fx_factory.h"

#include "base/directory_stack.h"
#include "base/log.h"
#include "base/text.h"
#include "base/xml_document.h"
#include "base/xml_read.h"
#include "fx/fx_3dscene.h"
#include "fx/fx_color.h"
#include "fx/fx_image.h"
#include "fx/fx_screen.h"

namespace {

struct TFXClass {
  const char* Key;
  CFX* (*Create)();
};

// The casts give each lambda the return type CFX*, without which it would not convert to the
// Create pointer.
const TFXClass kFXClasses[] = {
    {"FXImage", [] { return static_cast<CFX*>(new CFXImage()); }},
    {"FXEscena3D", [] { return static_cast<CFX*>(new CFX3DScene()); }},
    {"FX3DScene", [] { return static_cast<CFX*>(new CFX3DScene()); }},
    {"FXColor", [] { return static_cast<CFX*>(new CFXColor()); }},
    {"FXScreen", [] { return static_cast<CFX*>(new CFXScreen()); }},
};

} // namespace

CFX* CreateFX(const char* key) {
  for (const TFXClass& fxClass : kFXClasses)
    if (StrEqualNoCase(fxClass.Key, key) == 0) return fxClass.Create();
  return nullptr;
}

CFX* LoadFXDefinition(const char* file) {
  XmlDocument doc;
  if (!doc.LoadShowFile(file, "FX definition")) return nullptr;
  return BuildFX(doc.FirstChildElement("layer"), file);
}

CFX* BuildFX(const tinyxml2::XMLElement* layer, const char* file) {
  if (!layer) return nullptr;
  const tinyxml2::XMLElement* effect = layer->FirstChildElement("effect");
  const char* fxClass = effect ? effect->Attribute("fxclass") : nullptr;
  const char* fxDir = XmlGetText(effect, "fxdir", nullptr);
  if (!fxClass) {
    LogPrint("ERR: FX instance %s is corrupted\n", file);
    return nullptr;
  }

  // Pushed before Init, which opens its files by relative name. No return may come between here
  // and the matching pops, or the folder would stay changed for later loads.
  PushDir("effects");
  if (fxDir) PushDir(fxDir);
  CFX* fx = CreateFX(fxClass);
  // An unknown key and a failed Init end alike: no object, and the one message below.
  if (fx && !fx->Init(effect)) {
    delete fx;
    fx = nullptr;
  }
  if (!fx) LogPrint("ERR: Can't load FXClass %s\n", fxClass);
  if (fxDir) PopDir();
  PopDir();
  return fx;
}
