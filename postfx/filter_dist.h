#pragma once
// CFilterDist ("FilterDist"): draws the layer through a coarse grid whose texture coordinates are displaced by
// animated waves (crystal, circular crystal, sine) or remapped to polar coordinates.
#include <cstdint>

#include "postfx/filter.h"

struct TScreenVertex;

enum { DIST_CRYSTAL = 0, DIST_CIRC_CRYSTAL = 1, DIST_SIN = 2, DIST_POLAR = 3 };

class CFilterDist : public CFilter {
 public:
  // The grid: 19 columns by 16 rows of vertices.
  static constexpr int kColumns = 19, kRows = 16;

  bool Init(const tinyxml2::XMLElement* filter) override;
  // A Type outside the four draws nothing for the layer.
  void Draw(CRenderer* renderer, const TFXTargetInfo* info, float layerAlpha) override;
  void SetVar(int32_t var, const void* value) override;
  const void* GetVar(int32_t var) override;
  const TVar* GetVars() override;

  // Texture coordinates of the grid point at (h, e), both 0..1, on a target of width x height.
  void GridUV(float h, float e, float width, float height, float uv[2]) const;

  int32_t Type = DIST_CRYSTAL;
  float Speed = 0.5f;
  float Intens = 0;
  float Vars[6] = {}; // "Var 1" .. "Var 6"; the last two drive no type

 private:
  void WriteGrid(TScreenVertex* v, uint16_t* indices, const CRenderer* renderer) const;
};
