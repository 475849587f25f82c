/*
 * Holds what effects share: a clock, a target texture from the pool, a command list and the
 * settings that SetParam changes. Init sets defaults and leaves the FX without a target; Start
 * makes one, and Stop or End gives it back. Run records the old and new Time, and RunDueCommands
 * picks commands from that pair, so it belongs after Run.
 */
#include "fx/fx.h"

#include "base/text.h"
#include "render/renderer.h"
#include "render/resource_pool.h"

bool CFX::Init(const tinyxml2::XMLElement* effect) {
  Initialised = true;
  Enabled = true;
  NeedsClear = true;
  ClearEachFrame = true;
  Trails = false;
  AllowNegativeSpeed = true;
  TrailAmount = 0.5f;
  Speed = 1.0f;
  Time = PrevTime = DeltaTime = Length = 0;
  TimeMin = 0;
  TimeMax = 1.0f;
  TargetWidth = g_Renderer.ScreenWidth;
  TargetHeight = g_Renderer.ScreenHeight;
  // Assigns only the TFXTargetInfo part of the object, so the clock, sizes and flags set above
  // keep their values.
  static_cast<TFXTargetInfo&>(*this) = TFXTargetInfo();
  Commands = ReadCommands(effect);
  return true;
}

void CFX::End() {
  if (!Initialised) return;
  ReleaseTarget();
  Commands.clear();
  Initialised = false;
}

void CFX::ReleaseTarget() {
  if (Target >= 0 && g_Pool) g_Pool->ReleaseTexture(Target);
  Target = -1;
}

void CFX::CreateTarget() {
  ReleaseTarget();
  // The pool is gone once the renderer has shut down; an FX then simply has no target.
  if (!g_Pool) return;
  Target = g_Pool->CreateTexture(TargetWidth, TargetHeight, static_cast<D3DFORMAT>(TargetFormat), false,
                                 IsRenderTarget, false, 0);
  ++TargetsMade;
  // A new texture holds no usable picture, so the next draw has to clear it even when clearing is
  // otherwise off.
  NeedsClear = true;
}

void CFX::Start() {
  CreateTarget();
  Time = 0;
}

void CFX::Stop() { ReleaseTarget(); }

void CFX::ResetTime() { Time = 0; }

void CFX::Command(const TCommand* command) {
  // StrEqualNoCase gives 0 for a match, so this turns away other keywords.
  if (!command || StrEqualNoCase(command->Keyword.c_str(), "SetTime") != 0) return;
  // Without a time to set, the command means nothing.
  if (command->Args.empty() || command->Args[0].empty()) return;
  Time = ParseFloat(command->Args[0].c_str());
}

void CFX::Run(float dt) {
  PrevTime = Time;
  Time = Time + dt * Speed;
  DeltaTime = Time - PrevTime;
}

void CFX::RunDueCommands() {
  // The window is fixed before any command runs, so a command that moves Time does not hide its neighbours.
  const float from = PrevTime, to = Time;
  // With PrevTime 1.0 and Time 1.5, a command at 1.0 runs now and one at 1.5 waits for the next
  // Run. When Speed is negative the window is empty and nothing is due.
  for (const TCommand& command : Commands)
    if (command.Time >= 0 && command.Time >= from && command.Time < to) Command(&command);
}

const char* CFX::GetObjGroupName(int32_t) { return nullptr; }
const char* CFX::GetObjName(int32_t, int32_t) { return nullptr; }
void CFX::SetVar(int32_t, int32_t, int32_t, const void*) {}
const void* CFX::GetVar(int32_t, int32_t, int32_t) { return nullptr; }
const TVar* CFX::GetVars(int32_t) { return nullptr; }

void CFX::SetParam(int32_t kind, const void* arg) {
  if (kind != FXPARAM_RESET_TIME && !arg) return;
  switch (kind) {
    case FXPARAM_RESET_TIME: ResetTime(); break;
    case FXPARAM_ENABLE:
      if (*static_cast<const bool*>(arg))
        Enable();
      else
        Disable();
      break;
    case FXPARAM_RESIZE: {
      if (!Resizable) break;
      const int32_t* size = static_cast<const int32_t*>(arg);
      TargetWidth = size[0];
      TargetHeight = size[1];
      // Without a target only the size is stored, and the next Start uses it.
      if (Target >= 0) CreateTarget();
      break;
    }
    case FXPARAM_SPEED: {
      float speed = *static_cast<const float*>(arg);
      // Where negative speeds are not allowed the sign is dropped: -2 plays forwards at 2.
      Speed = speed < 0 && !AllowNegativeSpeed ? -speed : speed;
      break;
    }
    case FXPARAM_ALPHA: Alpha = *static_cast<const float*>(arg); break;
    case FXPARAM_BLEND: Blend = *static_cast<const int32_t*>(arg); break;
    case FXPARAM_TIME: {
      float time = *static_cast<const float*>(arg);
      Time = time < TimeMin ? TimeMin : (time > TimeMax ? TimeMax : time);
      break;
    }
    default: break;
  }
}

bool CFX::Enable() {
  bool was = Enabled;
  if (!Enabled) {
    Enabled = true;
    Time = 0;
  }
  return was;
}

bool CFX::Disable() {
  bool was = Enabled;
  Enabled = false;
  return was;
}
