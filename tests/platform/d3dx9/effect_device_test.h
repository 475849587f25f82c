#pragma once
// A headless 8x8 device, a private translation cache and the effect under test, released after each test.
#include "tests/platform/d3d9/d3d9_test_support.h"
#include "tests/platform/d3dx9/effect_test_support.h"

class EffectDeviceTest : public DeviceTest {
 protected:
  void SetUp() override {
    TestCacheDirectory();
    CreateDevice(8, 8);
  }
  void TearDown() override {
    if (effect_) effect_->Release();
    effect_ = nullptr;
    DeviceTest::TearDown();
  }

  ID3DXEffect* effect_ = nullptr;
};
