#pragma once
// A render fixture that draws a layer through a filter onto the back buffer, as a frame of the layer stack does.
#include <cstdint>
#include <vector>

#include "fx/fx.h"
#include "postfx/filter.h"
#include "render/renderer.h"
#include "render_fixture.h"

class FilterDrawTest : public RenderTest {
 protected:
  // The 640 x 480 back buffer after the filter draws the layer over black.
  std::vector<D3DCOLOR> Draw(CFilter& filter, int32_t layer) {
    g_Renderer.SetRenderTarget(-1);
    g_Renderer.Clear(true, false, 0xFF000000, 1.0f);
    g_Renderer.BeginFrame();
    g_Renderer.BeginScene();
    TFXTargetInfo info;
    info.Target = layer;
    filter.Draw(&g_Renderer, &info, 1.0f);
    g_Renderer.EndScene();
    EXPECT_EQ(g_Renderer.CurrentTarget, -1);
    return ReadPixels(g_Renderer.BackBuffer, 640, 480);
  }
};
