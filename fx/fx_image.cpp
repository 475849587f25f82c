/*
 * Loads one image file or a list of them and draws the current one as a quad into the target.
 * Changes to the picture go through PictureChanged, which asks for a redraw and raises the number
 * PictureVersion reports; Draw returns at once while Redraw is false. Images and ImageNames run in
 * parallel, so one index serves for the texture, the settings and the name.
 */
#include "fx/fx_image.h"

#include <tinyxml2.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/file.h"
#include "base/log.h"
#include "base/text.h"
#include "base/xml_read.h"
#include "platform/system/data_path.h"
#include "platform/system/readable_file.h"
#include "render/renderer.h"
#include "render/resource_pool.h"
#include "render/texture.h"

namespace {

const TVar kImageVars[] = {
    {VAR_COMBO_BOX, 0, "StretchMode", 0, {}, 3, {"Fill", "ToWidth", "ToHeight"}},
    {VAR_EDIT_BOX, 1, "PosIniX", 0, {}, 0, {}},
    {VAR_EDIT_BOX, 2, "PosIniY", 0, {}, 0, {}},
    {VAR_EDIT_BOX, 3, "SpeedX", 0, {}, 0, {}},
    {VAR_EDIT_BOX, 4, "SpeedY", 0, {}, 0, {}},
    {VAR_END, 0, "", 0, {}, 0, {}},
};

bool IsImageList(const std::string& name) {
  // Compares the last four characters, ignoring case: "show.NIL" is a list, while a bare ".nil" is
  // too short and counts as an image.
  return name.size() > 4 && StrEqualNoCase(name.c_str() + name.size() - 4, ".nil") == 0;
}

} // namespace

bool CFXImage::Init(const tinyxml2::XMLElement* effect) {
  Images.clear();
  ImageNames.clear();
  CurrentImage = 0;
  PictureChanged();
  CFX::Init(effect);

  std::string name = XmlGetText(effect, "fxfile", "");
  if (IsImageList(name))
    ReadImageList(name.c_str());
  else if (!name.empty())
    ImageNames.push_back(name);

  if (ImageNames.empty()) {
    LogPrint("ERR: No images found for an FXImage\n");
    // The base Init has already set this to true; taking it back makes a later End return at once.
    Initialised = false;
    return false;
  }
  Images.resize(ImageNames.size());
  for (size_t i = 0; i < Images.size(); ++i) {
    // An image that fails to load keeps its entry with a texture of -1, so the indices still match
    // the names and Init still succeeds.
    Images[i].Texture = g_Pool ? g_Pool->LoadTexture(ImageNames[i].c_str(), 0) : -1;
    if (Images[i].Texture < 0) LogPrint("ERR: Can't load image file %s\n", ImageNames[i].c_str());
  }
  return true;
}

void CFXImage::ReadImageList(const char* listName) {
  // Checked before the list is opened, so a refused file is never opened here. Either failure adds
  // no names, and Init then reports that there are no images.
  const std::string refusal = ReadRefusal(ResolveDataPath(listName), g_SourceLimitBytes);
  CFile list;
  if (!refusal.empty() || !list.Open(listName)) {
    if (!refusal.empty()) LogPrint("ERR: Can't read %s: %s\n", listName, refusal.c_str());
    LogPrint("ERR: Can't open image list %s\n", listName);
    return;
  }
  // Lines longer than the buffer come in pieces, each taken as a name of its own.
  char line[260];
  while (list.ReadLine(line, sizeof line)) {
    size_t length = std::strlen(line);
    // The newline has to go first, as only then is a carriage return the last character:
    // "a.png\r\n" becomes "a.png". Lines left empty are skipped.
    if (length && line[length - 1] == '\n') line[--length] = 0;
    if (length && line[length - 1] == '\r') line[--length] = 0;
    if (length) ImageNames.emplace_back(line);
  }
}

void CFXImage::End() {
  if (!Initialised) return;
  for (TImageEntry& image : Images)
    if (image.Texture >= 0 && g_Pool) g_Pool->ReleaseTexture(image.Texture);
  Images.clear();
  ImageNames.clear();
  // Comes last because it clears Initialised, which the test at the top depends on.
  CFX::End();
}

void CFXImage::Start() {
  CFX::Start();
  // The base Start has made a new, empty target, so even an unchanged picture must be drawn again.
  PictureChanged();
}

void CFXImage::ResetTime() {
  CFX::ResetTime();
  // The picture goes back to its first place; it is drawn there at its next change.
  ++PictureChanges;
  if (CurrentImage < 0 || CurrentImage >= ImageCount()) return;
  TImageEntry& image = Images[CurrentImage];
  image.PosX = image.PosIniX;
  image.PosY = image.PosIniY;
}

void CFXImage::ShowImage(int32_t index) {
  CurrentImage = index;
  // The new picture has to reach the target, which is otherwise drawn only after a change of its own.
  PictureChanged();
}

void CFXImage::Command(const TCommand* command) {
  CFX::Command(command);
  // With no images the count would be 0, and the remainders below would divide by it.
  if (!command || Images.empty()) return;
  const char* keyword = command->Keyword.c_str();
  const int32_t count = ImageCount();
  if (StrEqualNoCase(keyword, "Reset") == 0) {
    ResetTime();
    // ResetTime moves the picture back but does not set Redraw, so the command asks for the redraw
    // itself.
    PictureChanged();
  } else if (StrEqualNoCase(keyword, "SetNextImage") == 0) {
    // Both directions wrap: with three images, next after 2 is 0 and previous before 0 is 2.
    ShowImage((CurrentImage + 1) % count);
  } else if (StrEqualNoCase(keyword, "SetPrevImage") == 0) {
    ShowImage(CurrentImage > 0 ? CurrentImage - 1 : count - 1);
  } else if (StrEqualNoCase(keyword, "SetRandImage") == 0) {
    // With a single image there is no other one to pick: it stays.
    if (count < 2) return;
    int32_t next = CurrentImage;
    while (next == CurrentImage) next = std::rand() % count;
    ShowImage(next);
  }
}

void CFXImage::Run(float dt) {
  CFX::Run(dt);
  if (CurrentImage < 0 || CurrentImage >= ImageCount()) return;
  TImageEntry& image = Images[CurrentImage];
  // Only the current image moves, and by plain dt, not scaled by Speed: half a second at 40 pixels
  // a second is 20 pixels. Images not shown keep their place.
  image.PosX += dt * image.SpeedX;
  image.PosY += dt * image.SpeedY;
  if (image.SpeedX != 0 || image.SpeedY != 0) PictureChanged();
}

void CFXImage::Draw(CRenderer* renderer) {
  if (!Redraw || CurrentImage < 0 || CurrentImage >= ImageCount()) return;
  const TImageEntry& image = Images[CurrentImage];
  // Has to come before the viewport is read, since W and H are meant to be the size of this
  // target.
  renderer->SetRenderTarget(Target);
  CTexture* texture = image.Texture >= 0 && g_Pool ? g_Pool->GetTexture(image.Texture) : nullptr;
  // Returns with Redraw still true, so the image is tried again next frame.
  if (!texture || texture->Width <= 0 || texture->Height <= 0) return;

  const float W = static_cast<float>(renderer->Viewport.right - renderer->Viewport.left);
  const float H = static_cast<float>(renderer->Viewport.bottom - renderer->Viewport.top);
  const float iw = static_cast<float>(texture->Width), ih = static_cast<float>(texture->Height);
  float w = W, h = H; // Fill, also for modes a layout may give beyond the three known ones
  // For a 320 x 160 image on a 640 x 480 target, ToWidth gives 640 x 320, and ToHeight gives 960 x
  // 480, which runs past the right edge.
  if (image.StretchMode == 1) h = W * ih / iw;
  if (image.StretchMode == 2) w = H * iw / ih;

  g_Pool->BindTexture(image.Texture, 0);
  renderer->ApplyDefaultStates();
  const float p0[2] = {image.PosX, image.PosY};
  const float p1[2] = {image.PosX + w, image.PosY + h};
  renderer->DrawQuad(p0, p1);
  Redraw = false;
}

const char* CFXImage::GetObjGroupName(int32_t group) { return group == 0 ? "Image" : nullptr; }

const char* CFXImage::GetObjName(int32_t group, int32_t index) {
  return group == 0 && index >= 0 && index < ImageCount() ? ImageNames[index].c_str() : nullptr;
}

TImageEntry* CFXImage::Image(int32_t group, int32_t object) {
  return group == 0 && object >= 0 && object < ImageCount() ? &Images[object] : nullptr;
}

// The numbers are those of the edit boxes in kImageVars. Variable 0 is an integer, so SetVar and
// GetVar deal with it before calling this.
float* CFXImage::EditField(TImageEntry& image, int32_t var) {
  switch (var) {
    case 1: return &image.PosIniX;
    case 2: return &image.PosIniY;
    case 3: return &image.SpeedX;
    case 4: return &image.SpeedY;
    default: return nullptr;
  }
}

void CFXImage::SetVar(int32_t group, int32_t object, int32_t var, const void* value) {
  PictureChanged();
  TImageEntry* image = Image(group, object);
  if (!image || !value) return;
  if (var == 0) {
    image->StretchMode = *static_cast<const int32_t*>(value);
    return;
  }
  float* field = EditField(*image, var);
  // Edit boxes arrive as text. A new start position shows only after ResetTime copies it to PosX
  // and PosY, whereas a new speed works from the next Run.
  if (field) *field = ParseFloat(static_cast<const char*>(value));
}

const void* CFXImage::GetVar(int32_t group, int32_t object, int32_t var) {
  TImageEntry* image = Image(group, object);
  if (!image) return nullptr;
  if (var == 0) return &image->StretchMode;
  float* field = EditField(*image, var);
  if (!field) return nullptr;
  // Gives text as SetVar expects it, with six decimals: 1.5 becomes "1.500000".
  std::snprintf(VarText, sizeof VarText, "%f", *field);
  return VarText;
}

const TVar* CFXImage::GetVars(int32_t group) { return group == 0 ? kImageVars : nullptr; }
