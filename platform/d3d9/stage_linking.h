#pragma once
// Joining a vertex stage to a pixel stage by semantic. Varyings are matched by name (d3d_<USAGE><index>); the
// vertex stage's source is wrapped so that it writes every value the pixel stage reads, in the pixel stage's
// type, and zero for values it does not produce.
#include <string>
#include <vector>

#include "platform/d3d9/varying_slots.h"

struct StageVarying {
  std::string Name;
  int Components; // 1..4
};

// Components of the vector or scalar `name` is declared with in `glsl` (0 when not declared as one).
int DeclaredComponents(const std::string& glsl, const std::string& name);

// The pixel inputs a vertex stage writing `outputs` does not write at the size they are read with: what its
// wrapper has to add.
std::vector<StageVarying> UnwrittenInputs(const std::vector<StageVarying>& outputs,
                                          const std::vector<StageVarying>& pixelInputs);

struct VertexStageWrap {
  bool AppendFixup = false;    // the device's position fix-up runs after the stage's own main (user shaders)
  bool FlatColors = false;     // D3DSHADE_FLAT: colour outputs are not interpolated
  bool SaturateColors = false; // colour outputs are clamped to 0..1 (vs_1_x and vs_2_x colour registers)
};

// The GLSL of a vertex stage that feeds `pixelInputs`. `outputs` is what `source` writes. Inputs it does not
// write read 0, but the diffuse colour, which reads white as in Direct3D.
std::string LinkVertexSource(const std::string& source, const std::vector<StageVarying>& outputs,
                             const std::vector<StageVarying>& pixelInputs, const VertexStageWrap& wrap);

// D3DSHADE_FLAT: the colour varyings `source` declares get the flat qualifier. GL links a program only when
// both stages qualify a varying alike, so every stage of a flat-shaded draw goes through this.
std::string FlatColorVaryings(const std::string& source);

// An application pixel stage with the device's fix-ups: flat colour inputs, and the alpha test (D3DCMP_*,
// 0 for none) applied to its first colour output, as Direct3D applies it after any pixel shader.
std::string PixelStageSource(const std::string& source, BYTE alphaFunc, bool flatColors);

// A stable text of a pixel stage's inputs, for cache keys.
std::string SignatureText(const std::vector<StageVarying>& varyings);

// The fixed-function slots among `varyings`, and back.
VaryingSignature SlotSignature(const std::vector<StageVarying>& varyings);
std::vector<StageVarying> SlotVaryings(const VaryingSignature& signature);
