/*
 * Draws the layer as a grid of triangles whose corners sample the texture at shifted places, so
 * the picture bends between them. Draw sets the states, locks both buffers and has WriteGrid fill
 * them, which asks GridUV for the coordinates of each corner. The shifts are computed afresh on
 * every draw from Time and the variables, and the target texture itself is left unchanged.
 */
#include "postfx/filter_dist.h"

#include <cmath>

#include "fx/fx.h"
#include "render/renderer.h"
#include "render/vertex_formats.h"

namespace {

const TVar kDistVars[] = {
    {VAR_COMBO_BOX, 0, "Type", 1, {}, 4, {"Crystal", "CircCrystal", "Sin", "Polar"}},
    {VAR_SLIDER, 1, "Speed", 1, {}, 0, {}},
    {VAR_SLIDER, 2, "Intens", 1, {}, 0, {}},
    {VAR_SLIDER, 3, "Var 1", 1, {}, 0, {}},
    {VAR_SLIDER, 4, "Var 2", 1, {}, 0, {}},
    {VAR_SLIDER, 5, "Var 3", 1, {}, 0, {}},
    {VAR_SLIDER, 6, "Var 4", 1, {}, 0, {}},
    {VAR_SLIDER, 7, "Var 5", 1, {}, 0, {}},
    {VAR_SLIDER, 8, "Var 6", 1, {}, 0, {}},
    {VAR_END, 0, "", 0, {}, 0, {}},
};

// 18 x 15 = 270 cells of two triangles each, so 1620 indices and 540 triangles, over 19 x 16 = 304
// vertices.
constexpr int kCells = (CFilterDist::kColumns - 1) * (CFilterDist::kRows - 1);
constexpr int kVertices = CFilterDist::kColumns * CFilterDist::kRows;

// The angle in turns brought into [0, 1).
float WrapTurns(float value) { return std::isfinite(value) ? value - std::floor(value) : 0.0f; }

// The distance brought into [0, 1] by whole steps: above 1 it comes down into (0, 1], below 0 up into [0, 1).
float WrapDistance(float value) {
  // Infinity or not-a-number would otherwise come through the steps below as not-a-number and
  // reach the vertex.
  if (!std::isfinite(value)) return 0.0f;
  // 2.5 loses ceil(1.5) = 2 and gives 0.5; 2.0 loses 1 and gives 1.0, so whole distances land on
  // the far edge, not back at 0.
  if (value > 1.0f) return value - std::ceil(value - 1.0f);
  // -0.25 gains ceil(0.25) = 1 and gives 0.75; -1.0 gives 0.
  if (value < 0.0f) return value + std::ceil(-value);
  return value;
}

} // namespace

bool CFilterDist::Init(const tinyxml2::XMLElement* filter) {
  CFilter::Init(filter);
  Type = DIST_CRYSTAL;
  Speed = 0.5f;
  Intens = 0;
  for (float& var : Vars) var = 0;
  return true;
}

// The wave types add a shift in pixels, divided by the target's size to make it a texture
// coordinate, so the shift covers the same number of pixels at any resolution. With Intens at 0
// every type gives back (h, e).
void CFilterDist::GridUV(float h, float e, float width, float height, float uv[2]) const {
  const float t = Time;
  switch (Type) {
    case DIST_CRYSTAL: {
      // Vars[0] and Vars[1] are the wave density and strength for u, Vars[2] and Vars[3] those for
      // v. The two waves together reach 2, so a strength of 0.1 at Intens 0.5 shifts by up to 2 *
      // 0.1 * 70 * 0.5 * 2 = 14 pixels.
      const float T = Speed * t * 5.74f, f = e - 0.5f, g = h - 0.5f;
      uv[0] = h + (std::sin(T + f * Vars[0] * 50.0f) + std::cos(T + g * Vars[0] * 50.0f)) * Vars[1] * 70.0f * Intens *
                      2.0f / width;
      uv[1] = e + (std::sin(T + f * Vars[2] * 50.0f) + std::cos(T + g * Vars[2] * 50.0f)) * Vars[3] * 70.0f * Intens *
                      2.0f / height;
      break;
    }
    case DIST_CIRC_CRYSTAL: {
      // The product m is 0 along both centre lines and keeps one value along hyperbolas around
      // them, which is the shape the waves take. The slightly different time factors of u and v
      // let the two drift apart.
      const float D = Speed * t, m = (h - 0.5f) * (e - 0.5f);
      uv[0] = h + std::cos(m * Vars[0] * 50.0f + 5.74f * D) * Vars[1] * 70.0f * Intens * 2.0f / width;
      uv[1] = e + std::cos(m * Vars[2] * 50.0f + 5.45f * D) * Vars[3] * 70.0f * Intens * 2.0f / height;
      break;
    }
    case DIST_SIN: {
      // The variables swap roles against the crystal types: here Vars[0] and Vars[2] are the
      // strengths, Vars[1] and Vars[3] the densities.
      const float D = Speed * t, m = (h - 0.5f) * (e - 0.5f);
      uv[0] = h + std::cos((m * Vars[1] + D) * 10.0f) * Vars[0] * 50.0f / width * Intens;
      uv[1] = e + std::cos((m * Vars[3] + D) * 10.0f) * Vars[2] * 50.0f / height * Intens;
      break;
    }
    default: {
      // Polar: the angle about the centre across, the distance from it down; it does not move with time.
      const float x = h - 0.5f, y = e - 0.5f;
      // Doubled so that, with Vars[0] at 1, the middle of an edge (0.5 from the centre) gives 1. A
      // corner gives about 1.414, which WrapDistance brings to 0.414.
      const float L = 2.0f * Vars[0] * std::sqrt(x * x + y * y);
      // The factor is 1 / (2 * pi), turning radians into turns: with Vars[1] at 1, a point
      // straight above the centre gives -0.25, which WrapTurns makes 0.75.
      const float M = std::atan2(y, x) * Vars[1] * 0.15915483f;
      uv[0] = (1.0f - Intens) * h + Intens * WrapTurns(M);
      uv[1] = (1.0f - Intens) * e + Intens * WrapDistance(L);
      break;
    }
  }
}

// Fills the buffers front to back; v needs room for kVertices entries and indices for kCells * 6.
void CFilterDist::WriteGrid(TScreenVertex* v, uint16_t* indices, const CRenderer* renderer) const {
  const auto& view = renderer->Viewport;
  // The grid's edges lie half a pixel out, as a full-screen quad's do, so an undistorted grid gives back the layer
  // texel for pixel.
  const float spanX = static_cast<float>(view.right - view.left), spanY = static_cast<float>(view.bottom - view.top);
  const float left = static_cast<float>(view.left) - 0.5f, top = static_cast<float>(view.top) - 0.5f;
  const float width = static_cast<float>(renderer->TargetWidth), height = static_cast<float>(renderer->TargetHeight);
  for (int i = 0; i < kRows; ++i) {
    // The step is 1/15 here and 1/18 for the columns, so the last row and column land on 1.
    // Changing kRows or kColumns means changing these factors too.
    const float e = static_cast<float>(i) * 0.06666667f;
    for (int j = 0; j < kColumns; ++j, ++v) {
      const float h = static_cast<float>(j) * 0.055555556f;
      float uv[2];
      GridUV(h, e, width, height, uv);
      *v = TScreenVertex{{h * spanX + left, e * spanY + top, 0.0f, 1.0f}, 0.0f, 0xFFFFFFFF, {uv[0], uv[1], 0.0f}, {}};
    }
  }
  for (int i = 0; i + 1 < kRows; ++i) {
    for (int j = 0; j + 1 < kColumns; ++j) {
      const auto b = static_cast<uint16_t>(kColumns * i + j);
      // The first cell gives the triangles 0, 1, 19 and 1, 20, 19, which share the diagonal and
      // wind the same way.
      const uint16_t cell[6] = {b, static_cast<uint16_t>(b + 1), static_cast<uint16_t>(b + kColumns),
                                static_cast<uint16_t>(b + 1), static_cast<uint16_t>(b + kColumns + 1),
                                static_cast<uint16_t>(b + kColumns)};
      for (uint16_t index : cell) *indices++ = index;
    }
  }
}

void CFilterDist::Draw(CRenderer* renderer, const TFXTargetInfo* info, float layerAlpha) {
  if (Type < DIST_CRYSTAL || Type > DIST_POLAR) return;
  IDirect3DDevice9* device = renderer->Device;
  BeginLayerDraw(renderer, info->Target, info, layerAlpha);
  // Shifted coordinates can leave 0..1, and wrapping brings in the opposite side of the picture.
  // Set after BeginLayerDraw, which applies the default states.
  device->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP);
  device->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_WRAP);
  renderer->SetStageFilter(0, false);

  uint16_t* indices = renderer->LockIndices(kCells * 6);
  auto* v = indices ? static_cast<TScreenVertex*>(renderer->LockVertices(VF_SCREEN, kVertices)) : nullptr;
  // The vertices are locked only once the indices are, so a failure here has at most the index
  // lock to undo.
  if (!v) {
    if (indices) renderer->UnlockIndices();
    return;
  }
  WriteGrid(v, indices, renderer);
  renderer->UnlockIndices();
  renderer->UnlockVertices(VF_SCREEN);
  renderer->DrawLockedIndexed(VF_SCREEN, D3DPT_TRIANGLELIST, kCells * 2);
}

void CFilterDist::SetVar(int32_t var, const void* value) {
  if (!value) return;
  if (var == 0) Type = *static_cast<const int32_t*>(value);
  if (var == 1) Speed = *static_cast<const float*>(value);
  if (var == 2) Intens = *static_cast<const float*>(value);
  // Indices 3..8 map to Vars[0]..Vars[5]; other indices are ignored.
  if (var >= 3 && var <= 8) Vars[var - 3] = *static_cast<const float*>(value);
}

const void* CFilterDist::GetVar(int32_t var) {
  if (var == 0) return &Type;
  if (var == 1) return &Speed;
  if (var == 2) return &Intens;
  if (var >= 3 && var <= 8) return &Vars[var - 3];
  return nullptr;
}

const TVar* CFilterDist::GetVars() { return kDistVars; }
