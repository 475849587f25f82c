#pragma once
// A headless renderer with a layer stack of ten layers around it. The stack is not opened (the fixture owns
// the renderer and the log), so loading, events and composition can be driven one call at a time.
#include <string>

#include "core/layer_manager.h"
#include "render_fixture.h"

class CFX;

class LayerTest : public RenderTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Loads an FX from a definition file whose effect element has the given attributes and content.
  int32_t Load(const std::string& effect, const std::string& content = "");
  CFX* FX(int32_t id) { return Layers.FindFX(id)->FX; }
  // Update then Render, as the main loop does.
  void Frame(float t);
  // The back buffer's colour at (x, y), as 0xRRGGBB.
  D3DCOLOR BackBufferPixel(int x, int y);

  CLayerManager Layers;
};
