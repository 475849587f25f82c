#pragma once
// The renderer's built-in image passes: they work on a layer's target texture in place (or, for the shrink and
// the point-sprite passes, produce an image in work target 0), using nine shared work targets and six built-in
// effect files. A pass ends with tex as the current render target and its own states still set; the caller
// applies the default states before drawing again.
#include <cstdint>

class CRenderer;

enum {
  WORK_TARGET_COPY = 0,        // 1024 x 1024 (at least the screen): radial-blur copy, shrink and sprite output
  WORK_TARGET_GLOW_HALF = 1,   // half screen: mip-map glow
  WORK_TARGET_GLOW_A = 2,      // 128 x 128: pixel and psycho glow
  WORK_TARGET_GLOW_B = 3,      // 128 x 128: pixel glow
  WORK_TARGET_FEEDBACK = 4,    // half screen: saved frame for trails
  WORK_TARGET_BLUR_A = 5,      // 128 x 128: shader blurs
  WORK_TARGET_BLUR_B = 6,      // 128 x 128: shader box blur
  WORK_TARGET_BOX_HALF = 7,    // half screen: box blur copies
  WORK_TARGET_READBACK = 8,    // full screen, system memory: point-sprite read-back
  WORK_TARGET_COUNT = 9,
};

enum {
  BUILTIN_BLURX_GLOW = 0, // "blurxglow.fx"
  BUILTIN_BLURX = 1,      // "blurx.fx"
  BUILTIN_BLURY = 2,      // "blury.fx"
  BUILTIN_BOXBLUR = 3,    // "boxblur.fx"
  BUILTIN_HEAT1 = 4,      // "heat1.fx"
  BUILTIN_HEAT2 = 5,      // "heat2.fx"
  BUILTIN_EFFECT_COUNT = 6,
};

// Creates the work targets in index order (ids 0 to 8 in a fresh pool) at the renderer's current target size and
// loads the built-in effects: each from the show's "resources" folder when it holds the file, otherwise from the
// engine's data folder.
void InitPostProcess(CRenderer* renderer);
void FreePostProcess();
// Brings the half- and full-size work targets to the renderer's screen size; called while the pool's GPU objects
// are released, so the pool re-creates them at the new size.
void ResizeWorkTargets(CRenderer* renderer);
// Texture id of work target index, shader id of built-in effect index; -1 outside the tables.
int32_t GetWorkTarget(int index);
int32_t GetBuiltinEffect(int index);

// Zoom blur about center (0..1 across the image): steps copies, each s pixels larger per side, laid over at alpha.
void PassRadialBlur(CRenderer* renderer, int32_t tex, float size, float alpha, int steps, const float center[2]);
// Separable blur by doubling offsets up to radius pixels, at half resolution.
void PassBoxBlur(CRenderer* renderer, int32_t tex, float radius);
// Shader blurs at 128 x 128, laid back over tex at alpha.
void PassBoxBlurPS(CRenderer* renderer, int32_t tex, float alpha);
void PassBlurHorz(CRenderer* renderer, int32_t tex, float alpha);
void PassBlurVert(CRenderer* renderer, int32_t tex, float alpha);
// Glows added over tex with intensity.
void PassGlowMipMap(CRenderer* renderer, int32_t tex, float intensity);
void PassGlowPixel(CRenderer* renderer, int32_t tex, float intensity);
void PassGlowPsycho(CRenderer* renderer, int32_t tex, float intensity);
// tex point-sampled into work target 0 at scale; returns work target 0's id and the used extent in (outU, outV).
int32_t PassShrink(CRenderer* renderer, int32_t tex, float scale, float* outU, float* outV);
// tex redrawn into work target 0 as a grid of spriteTex point sprites coloured and sized by its pixels; returns
// work target 0's id and the used extent. tex must be screen-sized; otherwise nothing is drawn.
int32_t PassPixelSprites(CRenderer* renderer, int32_t tex, int32_t spriteTex, float density, float minSize,
                         float maxSize, float* outU, float* outV);
// Trails: save tex before drawing the new frame, then lay the saved image back over it, 2/255 darker.
void PassSaveFeedback(CRenderer* renderer, int32_t tex);
void PassDrawFeedback(CRenderer* renderer, int32_t tex, float alpha);
