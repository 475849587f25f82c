#pragma once
// Small image files made in memory for the image tests.
#include <vector>

#include "platform/system/win_types.h"

// stb_image_write, comp channels per texel (1 grey, 2 grey and alpha, 3 RGB, 4 RGBA), rows top first.
std::vector<BYTE> WritePng(int width, int height, int comp, const std::vector<BYTE>& texels);
std::vector<BYTE> WriteBmp(int width, int height, int comp, const std::vector<BYTE>& texels);
std::vector<BYTE> WriteTga(int width, int height, int comp, const std::vector<BYTE>& texels);
std::vector<BYTE> WriteJpg(int width, int height, int comp, const std::vector<BYTE>& texels);
std::vector<BYTE> WriteHdr(int width, int height, const std::vector<float>& rgb);

// The pixel format part of a DDS header.
struct DdsPixelFormat {
  DWORD flags; // DDPF_*
  DWORD fourCC;
  DWORD bitCount, red, green, blue, alpha;
};

constexpr DWORD kDdpfAlphaPixels = 0x1, kDdpfFourCC = 0x4, kDdpfRgb = 0x40, kDdpfLuminance = 0x20000;
constexpr DWORD kDdsCaps2CubeMap = 0x200, kDdsCaps2AllFaces = 0xfc00, kDdsCaps2Volume = 0x200000;

// A DDS file: header and the surface bytes as given. mipCount 0 leaves the mip count flag unset.
std::vector<BYTE> WriteDds(UINT width, UINT height, UINT mipCount, const DdsPixelFormat& format, DWORD caps2,
                           const std::vector<BYTE>& surfaces);
