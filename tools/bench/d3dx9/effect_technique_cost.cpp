// What each technique of a large effect costs: 1,000 techniques of one pass each, every pass compiling a shader
// of its own (distinct) or all compiling the same one (shared), created on a headless device. Reports the
// resident memory each technique adds and the shared/distinct ratio; the translations come from the cache after
// the first run. Usage: bench_effect_technique_cost
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/d3dx9/d3dx9effect.h"
#include "tools/bench/d3dx9/headless_device.h"
#include "tools/bench/d3dx9/process_memory.h"

namespace {

constexpr int kTechniques = 1000;

std::string Effect(bool distinct) {
  std::string s = "sampler2D s;\n";
  for (int i = 0; i < (distinct ? kTechniques : 1); ++i)
    s += "float4 PS" + std::to_string(i) + "(float2 t : TEXCOORD0) : COLOR { return tex2D(s, t) * " +
         std::to_string(i + 1) + ".0 / 1000.0; }\n";
  for (int i = 0; i < kTechniques; ++i)
    s += "technique T" + std::to_string(i) + " { pass P { PixelShader = compile ps_2_0 PS" +
         std::to_string(distinct ? i : 0) + "(); } }\n";
  return s;
}

// KiB of resident memory per technique while the effect is alive; negative when it does not load.
double KiBPerTechnique(IDirect3DDevice9* device, bool distinct) {
  const std::string path = (std::filesystem::temp_directory_path() / "bench_effect_technique_cost.fx").string();
  std::ofstream(path) << Effect(distinct);
  const double before = StatusMiB("VmRSS");
  ID3DXEffect* effect = nullptr;
  const HRESULT hr = D3DXCreateEffectFromFileA(device, path.c_str(), nullptr, nullptr, 0, nullptr, &effect, nullptr);
  std::filesystem::remove(path);
  if (FAILED(hr)) return -1;
  const double added = StatusMiB("VmRSS") - before;
  effect->Release();
  return added * 1024 / kTechniques;
}

} // namespace

int main() {
  IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
  IDirect3DDevice9* device = CreateHeadlessDevice(d3d);
  if (!device) {
    std::fprintf(stderr, "bench_effect_technique_cost: no device\n");
    return 1;
  }
  const double shared = KiBPerTechnique(device, false), distinct = KiBPerTechnique(device, true);
  std::printf("effect_technique_shared_shader_kib: %.1f\n", shared);
  std::printf("effect_technique_distinct_shader_kib: %.1f\n", distinct);
  std::printf("effect_technique_shared_to_distinct_ratio: %.2f\n", shared / distinct);
  device->Release();
  d3d->Release();
  return 0;
}
