#pragma once
// CFXScreen ("FXScreen"): copies the picture on the back buffer into its own target, optionally pixelated and
// glowing. In the overlay layer it holds every other layer already composed, so its filter can work on the show's
// whole picture.
#include "fx/fx.h"

class CFXScreen : public CFX {
 public:
  bool Init(const tinyxml2::XMLElement* effect) override;
  void Draw(CRenderer* renderer) override;
  bool CopiesScreen() const override { return true; }
  // The four variables answer every group, -1 included.
  void SetVar(int32_t group, int32_t object, int32_t var, const void* value) override;
  const void* GetVar(int32_t group, int32_t object, int32_t var) override;
  const TVar* GetVars(int32_t group) override;

  bool Glow = false;
  float GlowIntens = 1.0f;
  bool Pixelate = false;
  float PixIntens = 0.0f;
};
