#pragma once
// The application: start-up and shutdown order, and one frame of the show.
#include <cstdint>
#include <memory>
#include <vector>

#include "core/script_host.h"
#include "core/timeline.h"
#include "platform/system/win_types.h"

class CFX;
class CLayerManager;

class CDemo {
 public:
  CDemo() = default;
  ~CDemo() { Shutdown(); }

  bool Init(HINSTANCE instance);
  void Start();
  // False once the show time is past EndTime.
  bool Update();
  void Render();
  void Shutdown();

  bool Initialised = false;
  float StartTime = 0;
  float EndTime = 0;
  float Spectrum[256] = {};
  std::unique_ptr<CScriptHost> Script;
  CLayerManager* Layers = nullptr;
  std::unique_ptr<TProgress> Progress; // made by the script's CInit
  std::vector<CFX*> FXTable;           // by FX id, sized by CInit; the layer manager owns the FX
  DWORD Music = 0;
  CTimeline Events;

 private:
  // The setup dialog, or the mode given on the command line. False when the user did not start the show.
  bool ChooseDisplay(int& selection, bool& windowed);
};

// The running application, for the script host functions.
extern CDemo* g_Demo;
