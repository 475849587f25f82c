#include "core/layer_manager.h"

#include "core/log.h"
#include "core/run_options.h"
#include "core/window.h"
#include "platform/system/clock.h"
#include "render/renderer.h"

int64_t CLayerManager::Counter() const {
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  return now.QuadPart;
}

double CLayerManager::Seconds() const { return static_cast<double>(Counter()) / static_cast<double>(ClockFrequency); }

bool CLayerManager::Init(const TDisplaySettings* settings, int layerCount, bool logToDebugger) {
  if (!CWindow::Open(settings, -1, -1, nullptr, logToDebugger, true)) return false;
  LayerCount = layerCount;
  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);
  ClockFrequency = FpsFrequency = frequency.QuadPart;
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

void CLayerManager::Shutdown() {
  if (!Initialised) return;
  Initialised = false;
  CWindow::Close();
}

void CLayerManager::ResetClock() {
  LastTime = 0;
  ClockStart = Seconds();
  NextId = 0;
  FramesRendered = 0;
}

float CLayerManager::Clock() const {
  if (g_Run.Fps > 0) return static_cast<float>(static_cast<double>(FramesRendered) / g_Run.Fps);
  return static_cast<float>(Seconds() - ClockStart);
}

void CLayerManager::Update(float t) {
  LastTime = t;
  CWindow::PumpMessages();
}

void CLayerManager::Render() {
  ++FramesCounted;
  double now = static_cast<double>(Counter()) * 1000.0 / static_cast<double>(FpsFrequency);
  if (now - FpsWindowStart >= 1000.0) {
    Fps = static_cast<float>(FramesCounted * 1000.0 / (now - FpsWindowStart));
    FramesCounted = 0;
    FpsWindowStart = now;
  }
  g_Renderer.Clear(true, false, 0, 1.0f);
  g_Renderer.BeginScene();
  g_Renderer.SetRenderTarget(-1);
  g_Renderer.EndScene();
  g_Renderer.Present();
  ++FramesRendered;
}
