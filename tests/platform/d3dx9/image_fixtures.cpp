/*
 * Builds image files in memory for the tests. The stb_image_write functions pass their output to a
 * callback that gathers it in a vector, while DDS files are laid out field by field at fixed
 * offsets. WriteDds does not compare the surface bytes with the header's claims, which lets tests
 * write truncated or contradictory files. The stb results are not checked either, so a failed
 * write shows up as an empty or incomplete vector.
 */
#include "tests/platform/d3dx9/image_fixtures.h"

#include <algorithm>
#include <cstring>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb_image_write.h>

namespace {

// The writer may deliver a file in several pieces, so each is added at the end. The context must
// be the vector being filled.
void Append(void* context, void* data, int size) {
  auto* out = static_cast<std::vector<BYTE>*>(context);
  out->insert(out->end(), static_cast<BYTE*>(data), static_cast<BYTE*>(data) + size);
}

// Copies in host byte order, which matches DDS on little-endian machines. The four bytes must lie
// inside the vector.
void PutDword(std::vector<BYTE>* out, size_t offset, DWORD value) { std::memcpy(out->data() + offset, &value, 4); }

} // namespace

std::vector<BYTE> WritePng(int width, int height, int comp, const std::vector<BYTE>& texels) {
  std::vector<BYTE> file;
  stbi_write_png_to_func(Append, &file, width, height, comp, texels.data(), width * comp);
  return file;
}

std::vector<BYTE> WriteBmp(int width, int height, int comp, const std::vector<BYTE>& texels) {
  std::vector<BYTE> file;
  stbi_write_bmp_to_func(Append, &file, width, height, comp, texels.data());
  return file;
}

std::vector<BYTE> WriteTga(int width, int height, int comp, const std::vector<BYTE>& texels) {
  std::vector<BYTE> file;
  stbi_write_tga_to_func(Append, &file, width, height, comp, texels.data());
  return file;
}

std::vector<BYTE> WriteJpg(int width, int height, int comp, const std::vector<BYTE>& texels) {
  std::vector<BYTE> file;
  stbi_write_jpg_to_func(Append, &file, width, height, comp, texels.data(), 100);
  return file;
}

std::vector<BYTE> WriteHdr(int width, int height, const std::vector<float>& rgb) {
  std::vector<BYTE> file;
  stbi_write_hdr_to_func(Append, &file, width, height, 3, rgb.data());
  return file;
}

std::vector<BYTE> WriteDds(UINT width, UINT height, UINT mipCount, const DdsPixelFormat& format, DWORD caps2,
                           const std::vector<BYTE>& surfaces) {
  // 4 bytes of magic and a 124-byte header come before the surfaces; header fields not set below
  // stay zero.
  std::vector<BYTE> file(128 + surfaces.size(), 0);
  std::memcpy(file.data(), "DDS ", 4);
  const DWORD kCapsHeightWidthPixelFormat = 0x1 | 0x2 | 0x4 | 0x1000, kMipMapCount = 0x20000;
  PutDword(&file, 4, 124);
  PutDword(&file, 8, kCapsHeightWidthPixelFormat | (mipCount ? kMipMapCount : 0));
  PutDword(&file, 12, height);
  PutDword(&file, 16, width);
  PutDword(&file, 28, mipCount);
  PutDword(&file, 76, 32);
  PutDword(&file, 80, format.flags);
  PutDword(&file, 84, format.fourCC);
  PutDword(&file, 88, format.bitCount);
  PutDword(&file, 92, format.red);
  PutDword(&file, 96, format.green);
  PutDword(&file, 100, format.blue);
  PutDword(&file, 104, format.alpha);
  PutDword(&file, 108, 0x1000); // DDSCAPS_TEXTURE
  PutDword(&file, 112, caps2);
  std::copy(surfaces.begin(), surfaces.end(), file.begin() + 128);
  return file;
}
