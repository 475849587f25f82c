#pragma once
// CFXImage ("FXImage"): one picture out of a list of image files, stretched to the target and optionally
// gliding across it. It draws only when something changed, so a still picture costs nothing.
#include <string>
#include <vector>

#include "fx/fx.h"

struct TImageEntry {
  int32_t Texture = -1;    // pool id; -1 when the file did not load (the image is then skipped when drawn)
  int32_t StretchMode = 0; // 0 Fill, 1 ToWidth, 2 ToHeight
  float PosIniX = 0, PosIniY = 0; // start position (left, top) in target pixels
  float PosX = 0, PosY = 0;
  float SpeedX = 0, SpeedY = 0; // pixels per second
};

class CFXImage : public CFX {
 public:
  ~CFXImage() override { CFXImage::End(); }

  // "fxfile" names one image, or a ".nil" list of image files, one per line.
  bool Init(const tinyxml2::XMLElement* effect) override;
  void End() override;
  void Start() override;
  void ResetTime() override;
  // "Reset", "SetNextImage", "SetPrevImage", "SetRandImage", besides the base "SetTime".
  void Command(const TCommand* command) override;
  void Run(float dt) override;
  void Draw(CRenderer* renderer) override;
  // Group 0, "Image", has one object per image, named by its file.
  const char* GetObjGroupName(int32_t group) override;
  const char* GetObjName(int32_t group, int32_t index) override;
  void SetVar(int32_t group, int32_t object, int32_t var, const void* value) override;
  const void* GetVar(int32_t group, int32_t object, int32_t var) override;
  const TVar* GetVars(int32_t group) override;
  void InvalidateTarget() override { Redraw = true; }
  uint64_t PictureVersion() const override { return PictureChanges; }

  int32_t ImageCount() const { return static_cast<int32_t>(Images.size()); }

  int32_t CurrentImage = 0;
  std::vector<TImageEntry> Images;
  std::vector<std::string> ImageNames;
  bool Redraw = true;

 private:
  // Something the picture is drawn from changed (image, place, size, variables): it is drawn again.
  void PictureChanged() {
    Redraw = true;
    ++PictureChanges;
  }

  void ReadImageList(const char* listName);
  TImageEntry* Image(int32_t group, int32_t object);
  float* EditField(TImageEntry& image, int32_t var);
  void ShowImage(int32_t index);

  uint64_t PictureChanges = 1;

  char VarText[64] = {}; // GetVar's text of an EDIT_BOX value, overwritten by the next call
};
