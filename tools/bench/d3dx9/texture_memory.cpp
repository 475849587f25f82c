// Memory a large image costs while it becomes a texture: an 8192 x 8192 PNG (a few hundred KB of smooth
// gradients, RGB and RGBA) loaded with D3DXCreateTextureFromFileInMemory. Reports the peak resident memory the
// load added and what stays resident with the texture, against the reference of the texture's own bytes
// (A8R8G8B8, full mip chain). Usage: bench_texture_memory
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb/stb_image_write.h>

#include "platform/d3dx9/d3dx9tex.h"
#include "tools/bench/d3dx9/headless_device.h"
#include "tools/bench/d3dx9/process_memory.h"

namespace {

constexpr int kSide = 8192;

void AppendBytes(void* context, void* data, int size) {
  auto* out = static_cast<std::vector<unsigned char>*>(context);
  out->insert(out->end(), static_cast<unsigned char*>(data), static_cast<unsigned char*>(data) + size);
}

std::vector<unsigned char> GradientPng(int channels) {
  std::vector<unsigned char> texels((size_t)kSide * kSide * channels);
  for (size_t y = 0; y < kSide; ++y)
    for (size_t x = 0; x < kSide; ++x)
      for (int c = 0; c < channels; ++c) texels[(y * kSide + x) * channels + c] = (unsigned char)((x + c * y) >> 5);
  std::vector<unsigned char> png;
  stbi_write_png_to_func(AppendBytes, &png, kSide, kSide, channels, texels.data(), kSide * channels);
  return png;
}

double TextureMiB() {
  double bytes = 0;
  for (size_t side = kSide; side >= 1; side /= 2) bytes += 4.0 * side * side;
  return bytes / (1024 * 1024);
}

} // namespace

int main() {
  IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
  IDirect3DDevice9* device = CreateHeadlessDevice(d3d);
  if (!device) {
    std::fprintf(stderr, "bench_texture_memory: no device\n");
    return 1;
  }
  std::printf("texture_mib: %.1f\n", TextureMiB());
  for (int channels : {3, 4}) {
    const std::vector<unsigned char> png = GradientPng(channels);
    const char* name = channels == 3 ? "rgb" : "rgba";
    const double before = StatusMiB("VmRSS");
    ResetPeak();
    IDirect3DTexture9* texture = nullptr;
    if (FAILED(D3DXCreateTextureFromFileInMemory(device, png.data(), (UINT)png.size(), &texture))) {
      std::fprintf(stderr, "bench_texture_memory: the %s PNG did not load\n", name);
      return 1;
    }
    const double peak = StatusMiB("VmHWM") - before, kept = StatusMiB("VmRSS") - before;
    texture->Release();
    std::printf("%s_png_kib: %.0f\n", name, png.size() / 1024.0);
    std::printf("%s_peak_mib: %.1f\n", name, peak);
    std::printf("%s_peak_vs_texture: %.2f\n", name, peak / TextureMiB());
    std::printf("%s_resident_vs_texture: %.2f\n", name, kept / TextureMiB());
  }
  device->Release();
  d3d->Release();
  return 0;
}
