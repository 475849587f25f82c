#pragma once
// The whole start-up of the player on a show written into the scratch folder: the demo opens its own headless
// renderer, log and layer stack (the fixture's own stack stays unused).
#include <string>

#include "base/log.h"
#include "core/demo.h"
#include "core/run_options.h"
#include "layer_fixture.h"
#include "render/renderer.h"

class DemoTest : public LayerTest {
 protected:
  void SetUp() override {
    LayerTest::SetUp();
    g_Renderer.Shutdown();
    LogClose();
    g_Run = RunOptions();
    g_Run.Headless = true;
    WriteFile("Layouts/color.xml", "<layer><effect fxclass=\"FXColor\"/></layer>");
  }
  void TearDown() override {
    Demo.Shutdown();
    g_Run = RunOptions();
    LayerTest::TearDown();
  }

  void Run(const std::string& script) {
    WriteFile("demo.lua", script);
    ASSERT_TRUE(Demo.Init(nullptr));
  }

  CDemo Demo;
};
