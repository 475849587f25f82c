#pragma once
// State set-ups and steps the built-in passes share.
#include <cstdint>

#include "platform/d3d9/d3d9.h"

class CRenderer;

// A(x): the alpha byte x * 255 truncated, not clamped, with colour bytes 0.
D3DCOLOR AlphaFactor(float x);
// Ac(x): the same with the byte clamped to 255 (products above 255 and negative ones give 255).
D3DCOLOR ClampedAlphaFactor(float x);
// Alpha blending: "over" (INVSRCALPHA) or "add" (ONE) with SRCALPHA sources.
void BlendOver(IDirect3DDevice9* device);
void BlendAdd(IDirect3DDevice9* device);
// No culling, no depth test.
void NoDepth(IDirect3DDevice9* device);
// Stage 0 alpha taken from the texture factor alone.
void AlphaFromFactor(IDirect3DDevice9* device);
// Stage 0 alpha as arg1 (op) arg2.
void StageAlpha(IDirect3DDevice9* device, DWORD stage, DWORD op, DWORD arg1, DWORD arg2);
void StageColor(IDirect3DDevice9* device, DWORD stage, DWORD op, DWORD arg1, DWORD arg2);
// All of source onto all of dest with point filtering.
void CopyTexture(CRenderer* renderer, int32_t source, int32_t dest);
// Technique 0 of built-in effect index, draw() once per pass; nothing when the effect is not loaded.
void DrawWithBuiltinEffect(int index, void (*draw)(CRenderer*), CRenderer* renderer);
// The 128 x 128 quad the shader passes draw into their small work targets.
void DrawSmallQuad(CRenderer* renderer);
void DrawFullscreen(CRenderer* renderer);
