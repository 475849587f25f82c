#include "core/demo.h"

#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "core/layer_manager.h"
#include "core/music.h"
#include "core/run_options.h"
#include "core/window.h"
#include "platform/system/setup_dialog.h"

CDemo* g_Demo = nullptr;

namespace {

// The setup dialog's list, in this order; index 2 is selected at first.
const char* const kResolutions[] = {"320x240", "512x384", "640x480", "800x600", "1024x768"};
const int kResolutionSizes[][2] = {{320, 240}, {512, 384}, {640, 480}, {800, 600}, {1024, 768}};
constexpr int kInitialResolution = 2;

} // namespace

bool CDemo::ChooseDisplay(int& selection, bool& windowed) {
  if (g_Run.ModeGiven || g_Run.Headless) {
    selection = -1;
    windowed = g_Run.Windowed;
    return true;
  }
  SetupDialogResult result;
  std::vector<std::string> items(std::begin(kResolutions), std::end(kResolutions));
  if (!SysRunSetupDialog(items, kInitialResolution, result)) return false;
  selection = result.Selection;
  windowed = result.Windowed;
  return true;
}

bool CDemo::Init(HINSTANCE instance) {
  (void)instance;
  g_Demo = this;
  int selection = kInitialResolution;
  bool windowed = false;
  if (!ChooseDisplay(selection, windowed)) return false;

  Layers = new CLayerManager();
  TDisplaySettings settings;
  settings.Adapter = 0;
  if (selection >= 0 && selection < static_cast<int>(std::size(kResolutionSizes))) {
    settings.Width = kResolutionSizes[selection][0];
    settings.Height = kResolutionSizes[selection][1];
  } else {
    settings.Width = g_Run.Width;
    settings.Height = g_Run.Height;
  }
  settings.BitsPerPixel = 32;
  settings.FullScreen = !windowed && !g_Run.Headless;
  settings.LockableBackBuffer = false;
  if (!Layers->Init(&settings, 10, windowed)) {
    Layers->Shutdown();
    delete Layers;
    Layers = nullptr;
    return false;
  }

  // Without a script that sets them, the show starts at 0 and runs until Escape.
  StartTime = 0;
  EndTime = std::numeric_limits<float>::infinity();
  Events.Clear();
  Script.reset(new CScriptHost());
  Script->RunScript();
  if (g_Run.StartGiven) StartTime = g_Run.Start;
  if (g_Run.EndGiven) EndTime = g_Run.End;

  std::memset(Spectrum, 0, sizeof Spectrum);
  Initialised = true;
  return true;
}

void CDemo::Start() {
  Events.Start();
  StartMusic(Music, StartTime);
  Layers->ResetClock();
}

bool CDemo::Update() {
  // Events, ramps and music follow the show time; the layer stack runs on its own clock from 0, so an FX shown
  // before the start time still fades in and starts its own time at 0.
  const float clock = Layers->Clock();
  const float t = clock + StartTime;
  Events.Update(t, *Layers);
  RefreshSpectrum(Music, t, g_Run.Fps > 0, Spectrum, Layers->Bands);
  Layers->Update(clock);
  return t <= EndTime;
}

void CDemo::Render() { Layers->Render(); }

void CDemo::Shutdown() {
  if (!Initialised) return;
  Initialised = false;
  FXTable.clear();
  Layers->Shutdown();
  delete Layers;
  Layers = nullptr;
  Script.reset();
  FreeMusic(Music);
  Music = 0;
  Events.Clear();
  Progress.reset();
}
