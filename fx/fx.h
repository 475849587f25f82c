#pragma once
// CFX, the base of every effect: one graphical effect of the show that renders into its own target texture,
// runs on its own clock and describes its settings with TVar lists.
#include <cstdint>
#include <vector>

#include "fx/command.h"
#include "plugin-api/var.h"

class CRenderer;
namespace tinyxml2 {
class XMLElement;
}

// The FX fields a filter reads to put the FX's target on the screen.
struct TFXTargetInfo {
  int32_t Target = -1;      // texture id in the resource pool; -1 = none
  int32_t TargetFormat = 21; // D3DFORMAT, D3DFMT_A8R8G8B8
  float Alpha = 1.0f;
  int32_t Blend = 0; // blend mode 0..8
  bool IsRenderTarget = true;
  bool Resizable = true;
  float SourceUV0[2] = {0, 0}; // texture coordinates of the target's corners when drawn
  float SourceUV1[2] = {1, 1};
};

// SetParam kinds.
enum {
  FXPARAM_RESET_TIME = 0,
  FXPARAM_ENABLE = 1,
  FXPARAM_RESIZE = 2,
  FXPARAM_SPEED = 3,
  FXPARAM_ALPHA = 4,
  FXPARAM_BLEND = 5,
  FXPARAM_TIME = 6,
};

class CFX : public TFXTargetInfo {
 public:
  CFX() = default;
  CFX(const CFX&) = delete;
  CFX& operator=(const CFX&) = delete;
  virtual ~CFX() { CFX::End(); }

  // Every class runs this base part first: defaults, then the command list. Returns true.
  virtual bool Init(const tinyxml2::XMLElement* effect) = 0;
  virtual void End();
  // A fresh target of TargetWidth x TargetHeight; Time back to 0.
  virtual void Start();
  virtual void Stop();
  virtual void ResetTime();
  virtual void Command(const TCommand* command);
  virtual void Run(float dt);
  virtual void Draw(CRenderer* renderer) = 0;
  // Group -1 is the FX's own variables, groups 0 and up its object groups.
  virtual const char* GetObjGroupName(int32_t group);
  virtual const char* GetObjName(int32_t group, int32_t index);
  virtual void SetVar(int32_t group, int32_t object, int32_t var, const void* value);
  virtual const void* GetVar(int32_t group, int32_t object, int32_t var);
  virtual const TVar* GetVars(int32_t group);
  // The target's contents were changed from outside (a filter worked on it in place): an FX that keeps its target
  // between frames draws it afresh next frame.
  virtual void InvalidateTarget() {}
  // True when each draw builds on the target's last picture (trails, no clearing): every frame must then be drawn,
  // even while the layer cannot be seen.
  virtual bool KeepsTargetBetweenFrames() const { return false; }
  // True when the FX copies what the back buffer holds when it draws: below the overlay layer, that is the frame
  // before.
  virtual bool CopiesScreen() const { return false; }

  // A number that changes whenever the FX's next draw could give another picture than its last one, so that a
  // filter's result from that picture can be kept while it stays the same; 0 for an FX that cannot tell, which
  // is then drawn every frame.
  virtual uint64_t PictureVersion() const { return 0; }

  // One entry point for timeline events and layouts; arg points at the kind's value (FXPARAM_*).
  void SetParam(int32_t kind, const void* arg);
  // Both return the previous state; enabling a disabled FX restarts its time.
  bool Enable();
  bool Disable();
  // Runs every command whose Time the last Run passed: PrevTime <= Time < the new Time.
  void RunDueCommands();

  bool Initialised = false;
  bool Enabled = true;
  bool NeedsClear = true;
  bool ClearEachFrame = true;
  bool Trails = false;
  bool AllowNegativeSpeed = true;
  float TrailAmount = 0.5f;
  float Speed = 1.0f;
  float Time = 0;
  float PrevTime = 0;
  float DeltaTime = 0;
  float Length = 0;
  float TimeMin = 0, TimeMax = 1.0f;
  int32_t TargetWidth = 0, TargetHeight = 0;
  uint32_t TargetsMade = 0; // counts the targets made, so that a fresh one is told from the last
  std::vector<TCommand> Commands;

 private:
  void ReleaseTarget();
  // Releases the current target and makes a new one as Start does, leaving Time alone.
  void CreateTarget();
};
