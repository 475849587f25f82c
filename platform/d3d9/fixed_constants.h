#pragma once
// The uniform block every program the device builds shares: the fixed-function pipeline's inputs (but the texture
// factor, a uniform of each fixed-function pixel stage) and the values the position fix-up needs. The C++ struct is the block's std140 memory, updated when the states it mirrors
// change and bound at kFixedBlockBinding.
#include <string>

#include "platform/d3d9/d3d9types.h"

constexpr unsigned kFixedBlockBinding = 0;

struct FixedConstants {
  D3DMATRIX WorldViewProj;  // Direct3D row-major bytes; in GLSL `M * v` then equals Direct3D's v * M
  D3DMATRIX WorldView;
  float PosFixup[4];        // x, y: clip-space shift per w (half a pixel, flip); z: 1 keeps POSITIONT z, 0 zeroes it;
                            // w: D3DRS_DEPTHBIAS
  float Viewport[4];        // X, Y, Width, Height, for pre-transformed vertices
  float FogColor[4];
  float FogParams[4];       // start, end, density
  float PointParams[4];     // size, minimum, maximum, 1 while points draw
  float AlphaRef[4];        // x: reference as 0..255
  float StageConstant[8][4];
  float BumpEnvMat[8][4];   // 00, 01, 10, 11
  float BumpEnvLum[8][4];   // scale, offset
  float ClipScale[4];       // x, y: clip-space scale that keeps positions while points draw in a wider viewport
};

// GLSL declaration of the block, identical in every stage that uses it (GL requires that across a program).
extern const char* const kFixedBlockGlsl;
// GLSL function `vec4 d3d_PositionFixup(vec4 p)`: Direct3D clip space to GL's, for the device's flipped targets.
extern const char* const kPositionFixupGlsl;
// GLSL expression of the fog factor of an exponential or linear fog `mode` (d3d_FogParams) at `distance`, per
// vertex or per pixel (`table`).
std::string FogFormula(D3DFOGMODE mode, const std::string& distance, bool table);
// The D3DCMP_* function of the alpha test the render states ask for; 0 when no pixel can fail it.
BYTE ActiveAlphaFunc(const DWORD* renderStates);
// GLSL statements that discard the pixel when the alpha expression fails the test `func` (nothing for 0).
std::string AlphaTestGlsl(BYTE func, const std::string& alpha);
