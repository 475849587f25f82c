// DDS files written by hand: every pixel format the reader takes, mip levels, cube maps, and broken
// headers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/d3dx9/dds_reader.h"
#include "platform/d3dx9/image_decode.h"
#include "platform/d3dx9/surface_codec.h"
#include "tests/platform/d3dx9/image_fixtures.h"

namespace {

// Masks apply to the texel read as a little-endian DWORD, so the file's bytes run blue, green,
// red, alpha: 10 20 30 40 is 0x40302010, and the red mask 0xff0000 picks 0x30.
const DdsPixelFormat kArgb = {kDdpfRgb | kDdpfAlphaPixels, 0, 32, 0xff0000, 0xff00, 0xff, 0xff000000};

// Leaves bit count and masks zero, since the code alone names the format. The first character
// lands in the lowest byte, so the code reads in order in the file. Needs at least four
// characters.
DdsPixelFormat FourCC(const char* code) {
  return {kDdpfFourCC, (DWORD)MAKEFOURCC(code[0], code[1], code[2], code[3]), 0, 0, 0, 0, 0};
}

// Rounds to nearest and expects values from 0 to 1. An exact half would give 128, so the 127s
// expected for the midpoint colour of a DXT1 block need a decoded value slightly below one half.
std::vector<BYTE> Bytes(const std::vector<float>& rgba) {
  std::vector<BYTE> out;
  for (float f : rgba) out.push_back((BYTE)(f * 255.0f + 0.5f));
  return out;
}

struct FormatCase {
  std::string name;
  DdsPixelFormat pixelFormat;
  std::vector<BYTE> fileTexels; // two texels, a 2 x 1 image
  // What ReadImageInfo reports against what DecodeImage stores. They differ just for R8G8B8, whose
  // three-byte texels are widened to four.
  D3DFORMAT fileFormat, surfaceFormat;
  std::vector<BYTE> rgba; // the two texels decoded, R, G, B, A
};

// Goes from masks to format to colour, so a wrong match shows up as swapped or missing channels.
// In A4R4G4B4 the bytes 00 8f form 0x8f00: alpha 8 widens to 0x88 and red f to 255. Formats
// without alpha must decode it as 255 whatever the spare bits hold, as the 0x40 in X8B8G8R8
// checks.
TEST(ImageDds, UncompressedFormatsAreRecognisedByTheirMasks) {
  const std::vector<FormatCase> cases = {
      {"A8R8G8B8", kArgb, {0x10, 0x20, 0x30, 0x40, 0xff, 0x00, 0x80, 0xff}, D3DFMT_A8R8G8B8, D3DFMT_A8R8G8B8,
       {0x30, 0x20, 0x10, 0x40, 0x80, 0x00, 0xff, 0xff}},
      {"X8R8G8B8", {kDdpfRgb, 0, 32, 0xff0000, 0xff00, 0xff, 0}, {0x10, 0x20, 0x30, 0x00, 0xff, 0x00, 0x80, 0x00},
       D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, {0x30, 0x20, 0x10, 0xff, 0x80, 0x00, 0xff, 0xff}},
      {"A8B8G8R8", {kDdpfRgb | kDdpfAlphaPixels, 0, 32, 0xff, 0xff00, 0xff0000, 0xff000000},
       {0x10, 0x20, 0x30, 0x40, 0xff, 0x00, 0x80, 0xff}, D3DFMT_A8B8G8R8, D3DFMT_A8B8G8R8,
       {0x10, 0x20, 0x30, 0x40, 0xff, 0x00, 0x80, 0xff}},
      {"X8B8G8R8", {kDdpfRgb, 0, 32, 0xff, 0xff00, 0xff0000, 0}, {0x10, 0x20, 0x30, 0x40, 0xff, 0x00, 0x80, 0x00},
       D3DFMT_X8B8G8R8, D3DFMT_X8B8G8R8, {0x10, 0x20, 0x30, 0xff, 0xff, 0x00, 0x80, 0xff}},
      {"R8G8B8 becomes X8R8G8B8", {kDdpfRgb, 0, 24, 0xff0000, 0xff00, 0xff, 0}, {0x10, 0x20, 0x30, 0x01, 0x02, 0x03},
       D3DFMT_R8G8B8, D3DFMT_X8R8G8B8, {0x30, 0x20, 0x10, 0xff, 0x03, 0x02, 0x01, 0xff}},
      {"R5G6B5", {kDdpfRgb, 0, 16, 0xf800, 0x7e0, 0x1f, 0}, {0x00, 0xf8, 0xe0, 0x07}, D3DFMT_R5G6B5, D3DFMT_R5G6B5,
       {255, 0, 0, 255, 0, 255, 0, 255}},
      {"A1R5G5B5", {kDdpfRgb | kDdpfAlphaPixels, 0, 16, 0x7c00, 0x3e0, 0x1f, 0x8000}, {0x1f, 0x80, 0x00, 0x7c},
       D3DFMT_A1R5G5B5, D3DFMT_A1R5G5B5, {0, 0, 255, 255, 255, 0, 0, 0}},
      {"X1R5G5B5", {kDdpfRgb, 0, 16, 0x7c00, 0x3e0, 0x1f, 0}, {0x00, 0x7c, 0xe0, 0x03}, D3DFMT_X1R5G5B5,
       D3DFMT_X1R5G5B5, {255, 0, 0, 255, 0, 255, 0, 255}},
      {"A4R4G4B4", {kDdpfRgb | kDdpfAlphaPixels, 0, 16, 0xf00, 0xf0, 0xf, 0xf000}, {0x00, 0x8f, 0xf0, 0xf0},
       D3DFMT_A4R4G4B4, D3DFMT_A4R4G4B4, {255, 0, 0, 0x88, 0, 255, 0, 255}},
      {"X4R4G4B4", {kDdpfRgb, 0, 16, 0xf00, 0xf0, 0xf, 0}, {0x00, 0x0f, 0x0f, 0x00}, D3DFMT_X4R4G4B4,
       D3DFMT_X4R4G4B4, {255, 0, 0, 255, 0, 0, 255, 255}},
      {"L8", {kDdpfLuminance, 0, 8, 0xff, 0, 0, 0}, {0x40, 0xc0}, D3DFMT_L8, D3DFMT_L8,
       {0x40, 0x40, 0x40, 255, 0xc0, 0xc0, 0xc0, 255}},
      {"A8L8", {kDdpfLuminance | kDdpfAlphaPixels, 0, 16, 0xff, 0, 0, 0xff00}, {0x40, 0x80, 0xc0, 0x10}, D3DFMT_A8L8,
       D3DFMT_A8L8, {0x40, 0x40, 0x40, 0x80, 0xc0, 0xc0, 0xc0, 0x10}},
  };
  for (const FormatCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A mip count of 0 leaves the header's flag unset, and the reader must still deliver one
    // surface.
    const std::vector<BYTE> file = WriteDds(2, 1, 0, c.pixelFormat, 0, c.fileTexels);
    D3DXIMAGE_INFO info{};
    ASSERT_EQ(ReadImageInfo(file.data(), (UINT)file.size(), &info), D3D_OK);
    EXPECT_EQ(info.Format, c.fileFormat);
    EXPECT_EQ(info.ImageFileFormat, D3DXIFF_DDS);
    DecodedImage image;
    ASSERT_EQ(DecodeImage(file.data(), (UINT)file.size(), &image), D3D_OK);
    // The format decides how many bytes DecodeSurface reads per texel, so a mismatch has to stop
    // the test before the surface is read.
    ASSERT_EQ(image.Format, c.surfaceFormat);
    ASSERT_EQ(image.Surfaces.size(), 1u);
    EXPECT_EQ(Bytes(DecodeSurface(image.Format, image.Surfaces[0].data(), 2, 1)), c.rgba);
  }
}

// 4 x 4 blocks. The first row of texels uses palette entries 0, 1, 2, 3; the other rows entry 0.
// Colours: red (0xf800) and blue (0x001f), so entries 2 and 3 are thirds (or the half and transparent black
// when DXT1 lists the smaller colour first).
const std::vector<BYTE> kColorBlock = {0x00, 0xf8, 0x1f, 0x00, 0xe4, 0, 0, 0};
// The same endpoints swapped: 0x001f is below 0xf800, which puts DXT1 in its three-colour mode.
// The index byte 0xe4 is 11 10 01 00 in binary and is read from the low bits up, giving entries 0,
// 1, 2, 3.
const std::vector<BYTE> kThreeColorBlock = {0x1f, 0x00, 0x00, 0xf8, 0xe4, 0, 0, 0};
// DXT3 alphas of the first row: 15, 8, 0, 4 (times 17); the rest 0.
const std::vector<BYTE> kExplicitAlpha = {0x8f, 0x40, 0, 0, 0, 0, 0, 0};
// DXT5 alpha 255 and 0 with indices 0, 1, 2, 7 on the first row: 255, 0, 218 (6/7), 36 (1/7); the rest 255.
const std::vector<BYTE> kEightAlphas = {255, 0, 0x88, 0x0e, 0, 0, 0, 0};
// DXT5 alpha 0 and 255 (six-step mode), indices 6, 7, 2, 0: 0, 255, 51 (1/5), 0; the rest 0.
const std::vector<BYTE> kSixAlphas = {0, 255, 0xbe, 0x00, 0, 0, 0, 0};

// Puts the 8 alpha bytes in front of the 8 colour bytes, the order a 16-byte DXT3 or DXT5 block
// needs.
std::vector<BYTE> Join(std::vector<BYTE> a, const std::vector<BYTE>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

struct DxtCase {
  std::string name;
  D3DFORMAT format;
  std::vector<BYTE> block;
  std::vector<BYTE> firstRow; // RGBA of texels 0..3
  // Holds a single texel's four bytes, which the test compares with each of the twelve texels
  // below the first row.
  std::vector<BYTE> others;   // RGBA of texels 4..15
};

// Checks two things per block: DecodeImage hands the compressed bytes over unchanged, and
// DecodeSurface expands them to the right palette. The expected values fix the rounding too: 6/7
// of 255 is 218.57 and must come out as 218, not 219.
TEST(ImageDds, DxtBlocksDecodeToTheirPalettes) {
  // Entry 2 is two thirds of the first colour and one third of the second, so red and blue give
  // (170, 0, 85); entry 3 is the reverse.
  const std::vector<BYTE> fourColors = {255, 0, 0, 255, 0, 0, 255, 255, 170, 0, 85, 255, 85, 0, 170, 255};
  const std::vector<DxtCase> cases = {
      {"DXT1 four colours", D3DFMT_DXT1, kColorBlock, fourColors, {255, 0, 0, 255}},
      {"DXT1 three colours and transparent black", D3DFMT_DXT1, kThreeColorBlock,
       {0, 0, 255, 255, 255, 0, 0, 255, 127, 0, 127, 255, 0, 0, 0, 0}, {0, 0, 255, 255}},
      {"DXT3", D3DFMT_DXT3, Join(kExplicitAlpha, kColorBlock),
       {255, 0, 0, 255, 0, 0, 255, 136, 170, 0, 85, 0, 85, 0, 170, 68}, {255, 0, 0, 0}},
      {"DXT3 colours never go transparent", D3DFMT_DXT3, Join(kExplicitAlpha, kThreeColorBlock),
       {0, 0, 255, 255, 255, 0, 0, 136, 85, 0, 170, 0, 170, 0, 85, 68}, {0, 0, 255, 0}},
      {"DXT5 eight alphas", D3DFMT_DXT5, Join(kEightAlphas, kColorBlock),
       {255, 0, 0, 255, 0, 0, 255, 0, 170, 0, 85, 218, 85, 0, 170, 36}, {255, 0, 0, 255}},
      {"DXT5 six alphas", D3DFMT_DXT5, Join(kSixAlphas, kColorBlock),
       {255, 0, 0, 0, 0, 0, 255, 255, 170, 0, 85, 51, 85, 0, 170, 0}, {255, 0, 0, 0}},
  };
  for (const DxtCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Formats other than DXT1 and DXT3 fall through to DXT5, so a case for another format needs
    // its own branch here.
    const char* code = c.format == D3DFMT_DXT1 ? "DXT1" : c.format == D3DFMT_DXT3 ? "DXT3" : "DXT5";
    const std::vector<BYTE> file = WriteDds(4, 4, 1, FourCC(code), 0, c.block);
    DecodedImage image;
    ASSERT_EQ(DecodeImage(file.data(), (UINT)file.size(), &image), D3D_OK);
    ASSERT_EQ(image.Format, c.format);
    EXPECT_EQ(image.Surfaces[0], c.block);
    const std::vector<BYTE> rgba = Bytes(DecodeSurface(image.Format, image.Surfaces[0].data(), 4, 4));
    EXPECT_EQ(std::vector<BYTE>(rgba.begin(), rgba.begin() + 16), c.firstRow);
    for (int texel = 4; texel < 16; ++texel) {
      EXPECT_EQ(std::vector<BYTE>(rgba.begin() + 4 * texel, rgba.begin() + 4 * texel + 4), c.others) << texel;
    }
  }
}

// Numbers the data so that a level or face read from the wrong offset shows which one was taken
// instead.
TEST(ImageDds, MipLevelsAndCubeFacesComeInFileOrder) {
  // 4 x 2 A8R8G8B8 with three levels (4 x 2, 2 x 1, 1 x 1), every texel numbered.
  std::vector<BYTE> texels;
  // 8 + 2 + 1 = 11 texels of four bytes, 44 bytes in all, with the number in the blue byte.
  for (int i = 0; i < 4 * 2 + 2 + 1; ++i) texels.insert(texels.end(), {(BYTE)i, 0, 0, 255});
  const std::vector<BYTE> file = WriteDds(4, 2, 3, kArgb, 0, texels);
  DecodedImage image;
  ASSERT_EQ(DecodeImage(file.data(), (UINT)file.size(), &image), D3D_OK);
  EXPECT_EQ(image.Info.MipLevels, 3u);
  ASSERT_EQ(image.Levels, 3u);
  // Level 0 takes 4 * 2 * 4 = 32 bytes, so level 1 covers bytes 32 to 39 and level 2 the last
  // four.
  EXPECT_EQ(image.Surface(0, 1), std::vector<BYTE>(texels.begin() + 32, texels.begin() + 40));
  EXPECT_EQ(image.Surface(0, 2), std::vector<BYTE>(texels.begin() + 40, texels.end()));

  // A DXT1 cube map, 4 x 4 with two levels per face: face f holds blocks whose first byte is 10 f + level.
  std::vector<BYTE> faces;
  for (int face = 0; face < 6; ++face) {
    // A face's levels are stored together before the next face begins. The 2 x 2 level still fills
    // a whole 8-byte block, so the file carries 6 * 2 * 8 = 96 bytes.
    for (int level = 0; level < 2; ++level) faces.insert(faces.end(), {(BYTE)(10 * face + level), 0, 0, 0, 0, 0, 0, 0});
  }
  const std::vector<BYTE> cube = WriteDds(4, 4, 2, FourCC("DXT1"), kDdsCaps2CubeMap | kDdsCaps2AllFaces, faces);
  D3DXIMAGE_INFO info{};
  ASSERT_EQ(ReadImageInfo(cube.data(), (UINT)cube.size(), &info), D3D_OK);
  EXPECT_EQ(info.ResourceType, D3DRTYPE_CUBETEXTURE);
  // Decodes into the image already holding the first picture, so nothing of its three levels may
  // remain in the result.
  ASSERT_EQ(DecodeImage(cube.data(), (UINT)cube.size(), &image), D3D_OK);
  ASSERT_EQ(image.Faces, 6u);
  for (UINT face = 0; face < 6; ++face) {
    // Face 3, level 1 must start with 31; storing level by level across the faces would put
    // another number there.
    for (UINT level = 0; level < 2; ++level) EXPECT_EQ(image.Surface(face, level)[0], 10 * face + level);
  }
}

// The count must not exceed the file's size, as the iterator would pass the end.
std::vector<BYTE> FirstBytes(const std::vector<BYTE>& file, size_t count) {
  return std::vector<BYTE>(file.begin(), file.begin() + count);
}

TEST(ImageDds, BrokenHeadersAreInvalidData) {
  const std::vector<BYTE> argb2x2(16, 0x7f);
  std::vector<BYTE> wrongHeaderSize = WriteDds(2, 2, 0, kArgb, 0, argb2x2);
  // Byte 4 is the low byte of the header size, so the field changes from 124 to 100.
  wrongHeaderSize[4] = 100;
  struct Case {
    std::string name;
    std::vector<BYTE> file;
  };
  // Where it matters, the data is long enough that only the named fault can cause the refusal. A 2
  // x 2 image has two levels at most, so three are refused despite 64 bytes of data; the 4 x 2
  // cube has its full 6 * 32 = 192 bytes. With "mip levels missing" the size is the fault: two
  // levels need 20 bytes and 16 are there. The mask 0x7c00 is one face bit short of 0xfc00.
  const std::vector<Case> cases = {
      {"one byte short", WriteDds(2, 2, 0, kArgb, 0, std::vector<BYTE>(15, 0))},
      {"mip levels missing", WriteDds(2, 2, 2, kArgb, 0, argb2x2)},
      {"header cut short", FirstBytes(WriteDds(2, 2, 0, kArgb, 0, argb2x2), 60)},
      {"magic only", FirstBytes(WriteDds(2, 2, 0, kArgb, 0, argb2x2), 4)},
      {"absurd width", WriteDds(100000, 2, 0, kArgb, 0, argb2x2)},
      {"absurd height, no data", WriteDds(2, 0x7fffffff, 0, kArgb, 0, {})},
      {"zero width", WriteDds(0, 2, 0, kArgb, 0, argb2x2)},
      {"more mip levels than a full chain", WriteDds(2, 2, 3, kArgb, 0, std::vector<BYTE>(64, 0))},
      {"unknown four-character code", WriteDds(2, 2, 0, FourCC("ABCD"), 0, argb2x2)},
      {"DX10 extended header", WriteDds(2, 2, 0, FourCC("DX10"), 0, std::vector<BYTE>(64, 0))},
      {"unknown masks", WriteDds(2, 2, 0, {kDdpfRgb, 0, 32, 0xff00, 0xff, 0xff0000, 0}, 0, argb2x2)},
      {"volume texture", WriteDds(2, 2, 0, kArgb, kDdsCaps2Volume, std::vector<BYTE>(64, 0))},
      {"cube map with a face missing", WriteDds(2, 2, 0, kArgb, kDdsCaps2CubeMap | 0x7c00, std::vector<BYTE>(96, 0))},
      {"cube map that is not square", WriteDds(4, 2, 0, kArgb, kDdsCaps2CubeMap | kDdsCaps2AllFaces,
                                                std::vector<BYTE>(192, 0))},
      {"wrong header size", wrongHeaderSize},
  };
  for (const Case& c : cases) {
    D3DXIMAGE_INFO info{};
    DecodedImage image;
    // Both entry points must refuse the file, so reading the information alone cannot accept a
    // header that decoding would reject.
    EXPECT_EQ(ReadImageInfo(c.file.data(), (UINT)c.file.size(), &info), D3DXERR_INVALIDDATA) << c.name;
    EXPECT_EQ(DecodeImage(c.file.data(), (UINT)c.file.size(), &image), D3DXERR_INVALIDDATA) << c.name;
  }
}

}  // namespace
