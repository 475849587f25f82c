/*
 * Owns the loaded FX, each paired with a filter, and turns them into frames. Layers only point at
 * entries of the one list that owns them, so an entry can be shown, faded out and shown again
 * without loading. Update advances the shown FX and their fades to a given time; Render then draws
 * their targets, composes the layers from the lowest up and presents. The last layer is the
 * overlay, drawn after the others are composed. Init must have succeeded before the clock or
 * Render is used.
 */
#include "core/layer_manager.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "base/directory_stack.h"
#include "base/log.h"
#include "core/run_options.h"
#include "core/screen_messages.h"
#include "core/window.h"
#include "fx/fx.h"
#include "fx/fx_factory.h"
#include "platform/system/clock.h"
#include "postfx/filter.h"
#include "postfx/filter_factory.h"
#include "render/font.h"
#include "render/renderer.h"
#include "render/shader_constants.h"
#include "render/unneeded_work.h"

namespace {

// Keeps the low eight bits, so the result is one of 256 steps from 0 to 1, both included: 51 gives
// 0.2.
float Random255() { return static_cast<float>(std::rand() & 255) / 255.0f; }

// False, with the log line, when no FX could be built from file.
bool Built(const CFX* fx, const char* file) {
  if (!fx) LogPrint("ERR: Can't load FX %s\n", file ? file : "");
  return fx != nullptr;
}

} // namespace

int64_t CLayerManager::Counter() const {
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  return now.QuadPart;
}

// Divides by the frequency Init stores, so it has no meaning before that.
double CLayerManager::Seconds() const { return static_cast<double>(Counter()) / static_cast<double>(ClockFrequency); }

bool CLayerManager::Init(const TDisplaySettings* settings, int layerCount, bool logToDebugger) {
  if (!CWindow::Open(settings, -1, -1, nullptr, logToDebugger, true)) return false;
  LayerCount = layerCount;
  Layers.assign(static_cast<size_t>(layerCount), TLayer());
  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);
  // Must precede ResetClock below, which reads Seconds() and so divides by this frequency.
  ClockFrequency = FpsFrequency = frequency.QuadPart;
  Font = new CFont();
  Font->CreateOnFirstDraw("Arial", 24, false, false);
  Fps = 0;
  FramesCounted = 0;
  FpsWindowStart = static_cast<double>(Counter()) * 1000.0 / static_cast<double>(FpsFrequency);
  ShowInfo = false;
  ResetClock();
  for (float& band : Bands) band = 0;
  LogPrint("Vexa v2 Engine v0.8.0.1\n");
  LogPrint("Monitor: %d\n", settings->Adapter);
  Initialised = true;
  return true;
}

void CLayerManager::DeleteEntries() {
  RemoveAllFX();
  Layers.clear();
}

void CLayerManager::Shutdown() {
  // Effects and filters go first, while the renderer they release their textures to still exists.
  DeleteEntries();
  // The entries are gone by now even if Init failed; only the font and the window depend on it. A
  // second call finds empty lists and ends here.
  if (!Initialised) return;
  Initialised = false;
  delete Font;
  Font = nullptr;
  CWindow::Close();
}

void CLayerManager::ResetClock() {
  LastTime = 0;
  ClockStart = Seconds();
  NextId = 0;
  FramesRendered = 0;
  ClockFrames = 0;
  Paused = false;
  // The bound leaves out the last layer, so an overlay FX stays in place when the clock starts
  // again; ClearLayers empties that one too.
  for (int32_t i = 0; i + 1 < LayerCount && i < static_cast<int32_t>(Layers.size()); ++i) {
    TLayer& layer = Layers[i];
    if (layer.Current) layer.Current->FX->Stop();
    if (layer.Leaving) layer.Leaving->FX->Stop();
    layer.Current = layer.Leaving = nullptr;
  }
}

// With a fixed frame rate the time is counted in rendered frames, however long they took: 90
// frames at 60 per second are 1.5 s. Otherwise it is real time since ClockStart, or the held value
// while paused.
float CLayerManager::Clock() const {
  if (g_Run.Fps > 0) return static_cast<float>(static_cast<double>(ClockFrames) / g_Run.Fps);
  return static_cast<float>(Paused ? PausedClock : Seconds() - ClockStart);
}

// Sets all three sources Clock can read, so the time is right in whichever mode it is asked for.
// At 60 frames per second, 2.5 s becomes frame 150.
void CLayerManager::SetClock(double seconds) {
  ClockFrames = std::llround(seconds * g_Run.Fps);
  ClockStart = Seconds() - seconds;
  PausedClock = seconds;
}

void CLayerManager::PauseClock(bool paused) {
  if (paused == Paused) return;
  // Read before the flag changes, because Clock picks its source by Paused. Writing the value back
  // then makes the other source continue from the same moment, so the pause itself takes no show
  // time.
  const float now = Clock();
  Paused = paused;
  SetClock(now);
}

void CLayerManager::ClearLayers() {
  for (TLayer& layer : Layers) {
    for (TFXEntry* entry : {layer.Current, layer.Leaving})
      if (entry) entry->FX->Stop();
    layer.Current = layer.Leaving = nullptr;
  }
  // Includes entries in no layer, so whichever is shown next fades in from nothing.
  for (TFXEntry* entry : Entries) entry->Fade = 0;
}

void CLayerManager::RemoveAllFX() {
  // The layers must let go first: they hold plain pointers to the entries deleted below.
  ClearLayers();
  for (TFXEntry* entry : Entries) {
    delete entry->Filter;
    delete entry->FX;
    delete entry;
  }
  Entries.clear();
  NextId = 0;
}

int32_t CLayerManager::LoadFX(const char* file) { return AddFX(LoadFXDefinition(file), file); }

// Swaps the FX inside its entry, so the id and any layer pointing at the entry stay valid. Takes
// ownership of fx, which is why it is deleted when the id is unknown. A null fx leaves the old FX
// in place and returns -1.
int32_t CLayerManager::ReplaceFX(int32_t id, CFX* fx, const char* file) {
  TFXEntry* entry = FindFX(id);
  if (!entry) {
    delete fx;
    return -1;
  }
  if (!Built(fx, file)) return -1;
  delete entry->Filter;
  delete entry->FX;
  entry->FX = fx;
  entry->Filter = CreateFilter("none");
  entry->Fade = 0;
  entry->Touched = false;
  // The record describes the deleted FX's target; kept, it could match the new FX by chance and
  // suppress its first drawing.
  entry->Filtered = TFilteredPicture();
  return id;
}

int32_t CLayerManager::AddFX(CFX* fx, const char* file) {
  if (!Built(fx, file)) return -1;
  TFXEntry* entry = new TFXEntry();
  entry->Id = NextId++;
  entry->Fade = 0;
  entry->FX = fx;
  entry->Filter = CreateFilter("none");
  Entries.push_back(entry);
  return entry->Id;
}

// Gives null for an unknown id, which the methods that take an id treat as nothing to do.
TFXEntry* CLayerManager::FindFX(int32_t id) {
  for (TFXEntry* entry : Entries)
    if (entry->Id == id) return entry;
  return nullptr;
}

void CLayerManager::ShowFX(int32_t id, int32_t layerIndex) {
  TFXEntry* entry = FindFX(id);
  if (!entry || layerIndex < 0 || layerIndex >= static_cast<int32_t>(Layers.size())) return;
  TLayer& layer = Layers[layerIndex];
  if (layer.Current) {
    layer.Leaving = layer.Current;
    // The fade-out starts at full strength, even if the FX was still fading in.
    layer.Leaving->Fade = 1;
  }
  layer.Current = entry;
  entry->FX->Start();
  entry->FX->ResetTime();
  // An FX still fading out somewhere fades back in from where it was.
  bool wasLeaving = false;
  // This also covers showing an FX again in the layer where it is already current: it was just
  // made Leaving with Fade 1, is taken out again here and keeps that 1, so its time restarts
  // without a new fade.
  for (TLayer& other : Layers)
    if (other.Leaving == entry) {
      other.Leaving = nullptr;
      wasLeaving = true;
    }
  if (!wasLeaving) entry->Fade = 0;
}

void CLayerManager::HideFX(int32_t id) {
  TFXEntry* entry = FindFX(id);
  if (!entry) return;
  // Looks at current FX only, so hiding one that is already leaving does not restart its fade.
  for (TLayer& layer : Layers)
    if (layer.Current == entry) {
      layer.Leaving = entry;
      entry->Fade = 1;
      layer.Current = nullptr;
    }
}

void CLayerManager::RestartFX(int32_t id) {
  if (TFXEntry* entry = FindFX(id)) entry->FX->ResetTime();
}

void CLayerManager::SetFXSpeed(int32_t id, float speed) {
  if (TFXEntry* entry = FindFX(id)) entry->FX->SetParam(FXPARAM_SPEED, &speed);
}

void CLayerManager::SetFXAlpha(int32_t id, float alpha) {
  if (TFXEntry* entry = FindFX(id)) entry->FX->SetParam(FXPARAM_ALPHA, &alpha);
}

void CLayerManager::SetFXBlend(int32_t id, int32_t blend) {
  if (TFXEntry* entry = FindFX(id)) entry->FX->SetParam(FXPARAM_BLEND, &blend);
}

void CLayerManager::SetFXTime(int32_t id, float time) {
  if (TFXEntry* entry = FindFX(id)) entry->FX->SetParam(FXPARAM_TIME, &time);
}

bool CLayerManager::SetFXFilter(int32_t id, const char* name) {
  TFXEntry* entry = FindFX(id);
  if (!entry) return false;
  // The definition is loaded relative to this folder. Every path from here must reach PopDir, or
  // later relative paths would resolve in the wrong place.
  PushDir("filters");
  bool failed = false;
  CFilter* filter = CreateFilter(name, &failed);
  // The factory's line names the class; which file and which effect it was is known here.
  if (failed)
    LogPrint("  in filters\\%s, the filter of %s%s\n", name ? name : "",
             entry->Layout.empty() ? "FX " : "layout Layouts\\",
             entry->Layout.empty() ? std::to_string(id).c_str() : entry->Layout.c_str());
  // With no new filter the old one stays at work. The return value says whether it was replaced.
  if (filter) {
    delete entry->Filter;
    entry->Filter = filter;
    entry->Filtered = TFilteredPicture();
  }
  PopDir();
  return filter != nullptr;
}

const TVar* CLayerManager::GetFXVars(int32_t id, int32_t group) {
  TFXEntry* entry = FindFX(id);
  return entry ? entry->FX->GetVars(group) : nullptr;
}

void CLayerManager::SetFXVar(int32_t id, int32_t group, int32_t object, int32_t var, const void* value) {
  if (TFXEntry* entry = FindFX(id)) entry->FX->SetVar(group, object, var, value);
}

const TVar* CLayerManager::GetFilterVars(int32_t id) {
  TFXEntry* entry = FindFX(id);
  return entry ? entry->Filter->GetVars() : nullptr;
}

void CLayerManager::SetFilterVar(int32_t id, int32_t var, const void* value) {
  if (TFXEntry* entry = FindFX(id)) entry->Filter->SetVar(var, value);
}

void CLayerManager::RunEntry(TFXEntry* entry, float dt) {
  entry->FX->Run(dt);
  entry->FX->RunDueCommands();
  entry->Filter->Run(dt);
}

void CLayerManager::Update(float t) {
  for (int k = 0; k < 6; ++k) SetShaderConstant(SC_WAVE + k, &Bands[k]);
  // The step since the previous Update, not since the last rendered frame. With a FadeRate of 2, a
  // step of 0.05 s would move a fade by 0.1.
  const float dt = t - LastTime;
  for (TLayer& layer : Layers) {
    if (TFXEntry* current = layer.Current) {
      if (current->Fade < 1) current->Fade = std::fmin(1.0f, current->Fade + FadeRate * dt);
      RunEntry(current, dt);
    }
    if (TFXEntry* leaving = layer.Leaving) {
      if (leaving->Fade > 0) leaving->Fade = std::fmax(0.0f, leaving->Fade - FadeRate * dt);
      // Tested again after the step: an FX whose fade has just reached 0 is stopped at once
      // instead of being run once more unseen.
      if (leaving->Fade > 0) {
        RunEntry(leaving, dt);
      } else {
        leaving->FX->Stop();
        layer.Leaving = nullptr;
      }
    }
  }
  LastTime = t;
  CWindow::PumpMessages();
}

void CLayerManager::SetLayerConstants(const TFXEntry* entry, bool clampAlpha) {
  float alpha = entry->FX->Alpha * entry->Fade;
  // An Alpha of 3 at half fade gives 1.5, which becomes 1 here; the overlay passes false and keeps
  // the 1.5.
  if (clampAlpha) alpha = std::fmin(1.0f, std::fmax(0.0f, alpha));
  const float time = entry->FX->Time;
  const float sinTime = std::sin(time);
  SetShaderConstant(SC_ALPHA, &alpha);
  SetShaderConstant(SC_TIME, &time);
  SetShaderConstant(SC_SINTIME, &sinTime);
  for (int k = 0; k < 3; ++k) {
    const float random = Random255();
    SetShaderConstant(SC_RAND1 + k, &random);
  }
}

// An FX that keeps its target between frames is never skipped: its next picture builds on this
// one, so leaving one out would change what is seen later.
bool CLayerManager::Hidden(const TFXEntry* entry) {
  return g_SkipUnneededWork.HiddenLayers && entry->Filter->ShowsNothing(entry->FX, entry->Fade) &&
         !entry->FX->KeepsTargetBetweenFrames();
}

// Identifies the filtered picture now in the FX's target, to be compared a frame later. A version
// of 0 on either side, or a filter that leaves the target alone, gives an invalid record, which
// DrawTarget never reuses.
TFilteredPicture CLayerManager::FilteredNow(const TFXEntry* entry) {
  const uint64_t picture = entry->FX->PictureVersion(), result = entry->Filter->ResultVersion();
  if (picture == 0 || result == 0 || !entry->Filter->ChangesTarget()) return TFilteredPicture();
  return {true, picture, result, entry->FX->TargetsMade, entry->FX->Target};
}

// Counts places, not layers. An entry shown twice has its one target filtered twice in a frame, so
// the result cannot be kept for either place.
bool CLayerManager::ShownOnce(const TFXEntry* entry) const {
  int shown = 0;
  for (const TLayer& layer : Layers) shown += (layer.Current == entry) + (layer.Leaving == entry);
  return shown == 1;
}

void CLayerManager::DrawTarget(TFXEntry* entry) {
  const TFilteredPicture now = FilteredNow(entry);
  // Compares with the record Composite left after the last filtering. If nothing changed, the
  // target already holds the filtered picture and drawing is skipped. Composite reads this flag
  // later in the same frame; for a hidden entry, where it was not refreshed, Composite returns
  // first.
  entry->KeepsFiltered = g_SkipUnneededWork.KeptFilters && now.Valid && entry->Filtered == now && ShownOnce(entry);
  if (entry->KeepsFiltered) return;
  // Whatever the FX draws now is not yet the filter's result.
  entry->Filtered = TFilteredPicture();
  entry->FX->Draw(&g_Renderer);
}

void CLayerManager::Composite(TFXEntry* entry, bool clampAlpha, bool current) {
  // The constants are set even for a hidden layer, so the random values of the layers above stay the same.
  SetLayerConstants(entry, clampAlpha);
  if (Hidden(entry)) return;
  // Running the whole filter here would apply it to its own result, so only the final step onto
  // the screen is done.
  if (current && entry->KeepsFiltered) {
    entry->Filter->Composite(&g_Renderer, entry->FX, entry->Fade);
    return;
  }
  entry->Filter->Draw(&g_Renderer, entry->FX, entry->Fade);
  // The target now holds the filter's output, so the FX must not take it for its own picture.
  if (entry->Filter->ChangesTarget()) entry->FX->InvalidateTarget();
  // A leaving FX is not drawn: its filter worked on its own last result, which is no picture to keep.
  entry->Filtered = current && ShownOnce(entry) ? FilteredNow(entry) : TFilteredPicture();
}

void CLayerManager::DrawInfo() {
  char text[64];
  const float fpsPos[2] = {5, 5}, clockPos[2] = {5, 25};
  std::snprintf(text, sizeof text, "%.2ffps", Fps);
  Font->DrawText(&g_Renderer, text, fpsPos, 0xFFFFFFFF, 0);
  std::snprintf(text, sizeof text, "%.2f", LastTime);
  Font->DrawText(&g_Renderer, text, clockPos, 0xFFFFFFFF, 0);
}

void CLayerManager::DrawTargets() {
  // Leaves out the overlay, whose target Render draws once the layers below are composed. Adding 1
  // to i, rather than subtracting from the unsigned size, keeps an empty list from wrapping round.
  for (size_t i = 0; i + 1 < Layers.size(); ++i) {
    TFXEntry* current = Layers[i].Current;
    if (current && current->FX->Enabled && !Hidden(current)) DrawTarget(current);
  }
}

void CLayerManager::DrawTargetsOnly() {
  g_Renderer.BeginFrame();
  g_Renderer.BeginScene();
  DrawTargets();
  g_Renderer.SetRenderTarget(-1); // a frame starts by clearing the back buffer, whatever target is current
  g_Renderer.EndScene();
}

// Tells whether a frame can depend on earlier ones. A screen copy counts only below the overlay,
// since the overlay's is taken after this frame's lower layers are composed.
bool CLayerManager::HoldsFeedback() const {
  const size_t overlay = Layers.size() - 1;
  for (size_t i = 0; i < Layers.size(); ++i)
    for (const TFXEntry* entry : {Layers[i].Current, Layers[i].Leaving})
      if (entry && (entry->FX->KeepsTargetBetweenFrames() || entry->Filter->FeedsBack() ||
                    (entry->FX->CopiesScreen() && i != overlay)))
        return true;
  return false;
}

void CLayerManager::Render() {
  ++FramesCounted;
  double now = static_cast<double>(Counter()) * 1000.0 / static_cast<double>(FpsFrequency);
  if (now - FpsWindowStart >= 1000.0) {
    // Averaged over the whole window, which lasts at least a second: 90 frames in 1500 ms give 60.
    Fps = static_cast<float>(FramesCounted * 1000.0 / (now - FpsWindowStart));
    FramesCounted = 0;
    FpsWindowStart = now;
  }
  g_Renderer.Clear(true, false, 0, 1.0f);
  g_Renderer.BeginFrame();
  g_Renderer.BeginScene();

  DrawTargets();
  const int32_t overlay = static_cast<int32_t>(Layers.size()) - 1;
  g_Renderer.SetRenderTarget(-1);
  for (int32_t i = 0; i < overlay; ++i)
    for (TFXEntry* entry : {Layers[i].Leaving, Layers[i].Current})
      if (entry && entry->FX->Enabled) Composite(entry, true, entry == Layers[i].Current);

  // The overlay layer's FX draws last, so it can work on the composed picture; its alpha is not clamped.
  if (overlay >= 0) {
    TLayer& layer = Layers[overlay];
    if (layer.Leaving && layer.Leaving->FX->Enabled) {
      g_Renderer.SetRenderTarget(-1);
      Composite(layer.Leaving, false, false);
    }
    if (layer.Current && layer.Current->FX->Enabled) {
      if (!Hidden(layer.Current)) DrawTarget(layer.Current);
      // Drawing the FX may have left its own target current, so the back buffer is selected again
      // before composing.
      g_Renderer.SetRenderTarget(-1);
      Composite(layer.Current, false, true);
    }
  }

  if (ShowInfo) DrawInfo();
  if (g_ScreenMessages.Visible || g_ScreenMessages.StatusVisible) g_ScreenMessages.Draw(g_Renderer, *Font);
  g_Renderer.EndScene();
  // Called before Present, while the back buffer still holds the finished frame, messages
  // included. The number is the frame's own, counted from 0 after ResetClock.
  if (FrameComposed) FrameComposed(FramesRendered);
  g_Renderer.Present();
  ++FramesRendered;
  // Holding this count is what pauses the clock at a fixed frame rate; FramesRendered goes on, as
  // paused frames are still presented.
  if (!Paused) ++ClockFrames;
}
