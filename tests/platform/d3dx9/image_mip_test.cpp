// Mip levels made for files that bring only the top level, and format conversion for devices that lack a
// file's format.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/d3dx9/image_convert.h"
#include "platform/d3dx9/mip_chain.h"
#include "platform/d3dx9/surface_codec.h"

namespace {

// Surfaces holds one byte vector per face when Levels is 1. A test that passes further levels of a
// face in top must raise Levels itself, as the count starts at 1 here whatever the size of top.
DecodedImage MakeImage(D3DFORMAT format, UINT width, UINT height, UINT faces, std::vector<std::vector<BYTE>> top) {
  DecodedImage image;
  image.Info = {width, height, 1, 1, format, faces == 6 ? D3DRTYPE_CUBETEXTURE : D3DRTYPE_TEXTURE, D3DXIFF_DDS};
  image.Format = format;
  image.Faces = faces;
  image.Levels = 1;
  image.Surfaces = std::move(top);
  return image;
}

struct MipCase {
  std::string name;
  UINT width, height;
  std::vector<BYTE> top;                  // L8 texels
  std::vector<std::vector<BYTE>> levels;  // expected levels 1, 2, ...
};

TEST(ImageMip, EachLevelAveragesTwoByTwoTexelsOfTheLevelAbove) {
  // In the 4 x 2 case the first texel is (0 + 4 + 16 + 20) / 4 = 10 and the second (8 + 12 + 24 +
  // 28) / 4 = 18, then (10 + 18) / 2 = 14. In the 1 x 9 case the ninth row, 64, goes into no
  // average because 9 / 2 gives 4 rows.
  const std::vector<MipCase> cases = {
      {"4 x 2", 4, 2, {0, 4, 8, 12, 16, 20, 24, 28}, {{10, 18}, {14}}},
      {"odd sizes drop the last row and column", 3, 3, {0, 1, 2, 3, 4, 5, 6, 7, 8}, {{2}}},
      {"a width of 1 pairs texels with themselves", 1, 4, {0, 8, 16, 24}, {{4, 20}, {12}}},
      {"tall images are filtered across bands of rows", 1, 9, {0, 8, 16, 24, 32, 40, 48, 56, 64},
       {{4, 20, 36, 52}, {12, 44}, {28}}},
      {"averages round to the nearest step", 2, 1, {1, 2}, {{2}}},
  };
  for (const MipCase& c : cases) {
    SCOPED_TRACE(c.name);
    DecodedImage image = MakeImage(D3DFMT_L8, c.width, c.height, 1, {c.top});
    CompleteMipChain(&image);
    // Must stop the test on a mismatch, since the loop below indexes c.levels by the level count
    // of the image.
    ASSERT_EQ(image.Levels, c.levels.size() + 1);
    EXPECT_EQ(image.Surface(0, 0), c.top);
    for (UINT level = 1; level < image.Levels; ++level) EXPECT_EQ(image.Surface(0, level), c.levels[level - 1]);
  }
}

TEST(ImageMip, LevelsKeepTheFormatOfTheImage) {
  // A8R8G8B8, 2 x 2: the channels average separately.
  DecodedImage argb = MakeImage(D3DFMT_A8R8G8B8, 2, 2, 1, {{0, 10, 20, 255, 4, 10, 20, 255, 0, 30, 20, 0, 4, 30, 60, 0}});
  // Bytes are in B, G, R, A order. Blue is (0 + 4 + 0 + 4) / 4 = 2, and alpha is (255 + 255 + 0 +
  // 0) / 4 = 127.5, which rounds up to 128.
  CompleteMipChain(&argb);
  ASSERT_EQ(argb.Levels, 2u);
  EXPECT_EQ(argb.Surface(0, 1), std::vector<BYTE>({2, 20, 30, 128}));

  // DXT1 8 x 8 of one colour: each level is DXT1 again, down to 1 x 1, and decodes to the same colour.
  const std::vector<BYTE> redBlock = {0x00, 0xf8, 0x00, 0xf8, 0, 0, 0, 0};
  // Both endpoints of the block are 0xf800, pure red in 5:6:5, stored low byte first. An 8 x 8
  // surface takes four such 4 x 4 blocks.
  std::vector<BYTE> top;
  for (int block = 0; block < 4; ++block) top.insert(top.end(), redBlock.begin(), redBlock.end());
  DecodedImage dxt = MakeImage(D3DFMT_DXT1, 8, 8, 1, {top});
  CompleteMipChain(&dxt);
  ASSERT_EQ(dxt.Levels, 4u);
  for (UINT level = 1; level < 4; ++level) {
    // Sizes 4, 2 and 1 all fit in one 8-byte block, because block formats round small levels up to
    // a whole block.
    const UINT size = 8 >> level;
    ASSERT_EQ(dxt.Surface(0, level).size(), 8u) << "one block for level " << level;
    const std::vector<float> rgba = DecodeSurface(D3DFMT_DXT1, dxt.Surface(0, level).data(), size, size);
    for (size_t texel = 0; texel < rgba.size() / 4; ++texel) {
      EXPECT_EQ(std::vector<float>(rgba.begin() + 4 * texel, rgba.begin() + 4 * texel + 4),
                std::vector<float>({1, 0, 0, 1}))
          << "level " << level << " texel " << texel;
    }
  }
}

TEST(ImageMip, CubeFacesAreFilteredSeparatelyAndFileLevelsAreKept) {
  std::vector<std::vector<BYTE>> faces;
  // The faces hold 0, 40, 80, 120, 160 and 200, so a filter that mixed in texels of another face
  // would change the value expected below.
  for (BYTE face = 0; face < 6; ++face) faces.push_back(std::vector<BYTE>(4, (BYTE)(40 * face)));
  DecodedImage cube = MakeImage(D3DFMT_L8, 2, 2, 6, faces);
  CompleteMipChain(&cube);
  ASSERT_EQ(cube.Levels, 2u);
  for (UINT face = 0; face < 6; ++face) EXPECT_EQ(cube.Surface(face, 1), std::vector<BYTE>({(BYTE)(40 * face)}));

  // Filtering 1, 2, 3, 4 could not give 99, so finding 99 afterwards shows that the existing level
  // was kept.
  DecodedImage withLevels = MakeImage(D3DFMT_L8, 2, 2, 1, {{1, 2, 3, 4}, {99}});
  withLevels.Levels = 2;
  CompleteMipChain(&withLevels);
  EXPECT_EQ(withLevels.Surface(0, 1), std::vector<BYTE>({99}));
}

TEST(ImageConvert, ConversionDecodesEveryFaceAndLevel) {
  // DXT5: alpha 255/0 with indices 0, 1 then 0; colour red/blue with indices 0, 1 then 0.
  const std::vector<BYTE> block = {255, 0, 0x08, 0, 0, 0, 0, 0, 0x00, 0xf8, 0x1f, 0x00, 0x04, 0, 0, 0};
  // The three equal blocks stand for levels of 4 x 4, 2 x 2 and 1 x 1, each of which occupies one
  // 16-byte DXT5 block.
  DecodedImage dxt = MakeImage(D3DFMT_DXT5, 4, 4, 1, {block, block, block});
  dxt.Levels = 3;
  ConvertImage(&dxt, D3DFMT_A8R8G8B8);
  EXPECT_EQ(dxt.Format, D3DFMT_A8R8G8B8);
  for (UINT level = 0; level < 3; ++level) {
    const std::vector<BYTE>& bgra = dxt.Surface(0, level);
    ASSERT_EQ(bgra.size(), SurfaceBytes(D3DFMT_A8R8G8B8, 4 >> level, 4 >> level));
    EXPECT_EQ(std::vector<BYTE>(bgra.begin(), bgra.begin() + 4), std::vector<BYTE>({0, 0, 255, 255}));
    // Level 2 is a single texel of 4 bytes, so it has no second texel to compare.
    if (level < 2) {
      EXPECT_EQ(std::vector<BYTE>(bgra.begin() + 4, bgra.begin() + 8), std::vector<BYTE>({255, 0, 0, 0}));
    }
  }

  // The texels are 0xf800 (red) and 0x001f (blue), low byte first. R5G6B5 has no alpha, so the
  // converted alpha must be 255.
  DecodedImage rgb565 = MakeImage(D3DFMT_R5G6B5, 2, 1, 1, {{0x00, 0xf8, 0x1f, 0x00}});
  ConvertImage(&rgb565, D3DFMT_A8R8G8B8);
  EXPECT_EQ(rgb565.Surface(0, 0), std::vector<BYTE>({0, 0, 255, 255, 255, 0, 0, 255}));
}

}  // namespace
