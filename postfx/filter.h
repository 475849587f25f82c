#pragma once
// CFilter: puts one FX's target texture on the screen. The base class is itself the plain filter
// ("FilterBasic"): it draws the texture unchanged with the layer's alpha and the FX's blend mode.
#include <cstdint>
#include <string>

#include "plugin-api/var.h"

class CRenderer;
namespace tinyxml2 {
class XMLElement;
}
struct TFXTargetInfo;

// Layer blend modes, the values of TFXTargetInfo::Blend.
enum {
  BLEND_ALPHA = 0,
  BLEND_ADD = 1,
  BLEND_SUBTRACT = 2,
  BLEND_INVERT = 3,
  BLEND_INVERT_DEST = 4,
  BLEND_MASK = 5,
  BLEND_MULTIPLY = 6,
  BLEND_INVERT_MULTIPLY = 7,
  BLEND_COLOR_MULTIPLY = 8,
};

class CFilter {
 public:
  CFilter() = default;
  CFilter(const CFilter&) = delete;
  CFilter& operator=(const CFilter&) = delete;
  virtual ~CFilter() { CFilter::End(); }

  // filter may be null (the plain filter has nothing to read). Every class calls this first.
  virtual bool Init(const tinyxml2::XMLElement* filter);
  virtual void End();
  virtual void Run(float dt);
  // Draws info's target over the whole current viewport.
  virtual void Draw(CRenderer* renderer, const TFXTargetInfo* info, float layerAlpha);
  virtual void SetVar(int32_t var, const void* value);
  virtual const void* GetVar(int32_t var);
  virtual const TVar* GetVars();
  // True when Draw changes the FX's target texture itself (the in-place passes): the FX must then draw its target
  // afresh next frame, or the filter would work on its own last result.
  virtual bool ChangesTarget() const { return false; }
  // What a filter reads decides whether its last result can stand. Glow, and blur other than the radial blur with
  // "Anim" on, read only the picture and their variables: they answer a number that changes with every change of
  // a variable. Every other filter answers 0 and is drawn every frame: the radial blur with "Anim" (its centre
  // follows time), distortion, scanner and pixelate (their own time), heat (time and its last frame), RGB (the
  // shared random sequence), spriter, shader filters (whatever their effect reads: time, random values, music
  // bands, other textures) and plug-ins (FreeFrame or not: their own state).
  virtual uint64_t ResultVersion() const { return 0; }
  // For a filter that works in place (ChangesTarget) and answers a ResultVersion: puts info's target, which holds
  // the filter's result already, on the screen as the last step of Draw does.
  virtual void Composite(CRenderer*, const TFXTargetInfo*, float) {}
  // False for filters whose draws leave something a later frame reads (feedback, the shared random sequence,
  // a plug-in's own state) or whose pixel shader, not the texture factor, decides the alpha.
  virtual bool CanSkipHiddenDraw() const { return true; }
  // True when each draw builds on state the draws before it left (a trail of earlier frames, a plug-in's memory).
  virtual bool FeedsBack() const { return false; }
  // True when drawing at this alpha would change nothing: the layer's alpha byte is 0 under a blend mode that then
  // adds nothing to the screen (Mask, InvertDest and ColorMultiply still change it), and the filter can skip it.
  bool ShowsNothing(const TFXTargetInfo* info, float layerAlpha) const;
  // Alpha, texture stage 0 and the blend states for info's blend mode; shared by every filter.
  void SetupBlend(CRenderer* renderer, const TFXTargetInfo* info, float layerAlpha);
  // The common start of drawing a processed image as the layer: the back buffer current, the default states,
  // texture on stage 0 and SetupBlend.
  void BeginLayerDraw(CRenderer* renderer, int32_t texture, const TFXTargetInfo* info, float layerAlpha);

  bool Initialised = false;
  std::string Name; // the definition file's name, for log messages
  float Time = 0;
  uint32_t TextureFactor = 0xFFFFFFFF; // ARGB; its alpha byte is rewritten on every draw
};
