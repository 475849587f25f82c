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

// The GLSL of a vertex stage that feeds `pixelInputs`. `outputs` is what `source` writes. With
// `appendFixup` the device's position fix-up runs after the stage's own main (user vertex shaders). Inputs it
// does not write read 0, but the diffuse colour, which reads white as in Direct3D. With `flatColors` the
// colour outputs are not interpolated.
std::string LinkVertexSource(const std::string& source, const std::vector<StageVarying>& outputs,
                             const std::vector<StageVarying>& pixelInputs, bool appendFixup, bool flatColors);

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
