// Image files written by the tests themselves (stb_image_write, or a few bytes by hand), decoded into
// surfaces in Direct3D byte order.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/d3dx9/image_decode.h"
#include "tests/platform/d3dx9/image_fixtures.h"

namespace {

// 3 x 2 texels, R, G, B, A.
const std::vector<BYTE> kRgba = {255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 0,
                                 10, 20, 30, 40, 200, 100, 50, 255, 1, 2, 3, 4};

std::vector<BYTE> Channels(const std::vector<BYTE>& rgba, std::initializer_list<int> keep) {
  std::vector<BYTE> out;
  for (size_t i = 0; i < rgba.size(); i += 4) {
    for (int c : keep) out.push_back(rgba[i + c]);
  }
  return out;
}

// Direct3D's A8R8G8B8 byte order, B, G, R, A; alpha 255 when the file has none.
std::vector<BYTE> Bgra(const std::vector<BYTE>& rgba, bool keepAlpha) {
  std::vector<BYTE> out;
  for (size_t i = 0; i < rgba.size(); i += 4) {
    out.insert(out.end(), {rgba[i + 2], rgba[i + 1], rgba[i], keepAlpha ? rgba[i + 3] : BYTE(255)});
  }
  return out;
}

// A file written as a string literal, zero bytes included.
template <size_t N>
std::vector<BYTE> Bytes(const char (&text)[N]) {
  return std::vector<BYTE>(text, text + N - 1);
}

// A JPEG with fill bytes (0xFF) before its start-of-image marker, which decoders skip.
std::vector<BYTE> WithFillBytes(std::vector<BYTE> jpeg) {
  jpeg.insert(jpeg.begin(), {0xFF, 0xFF});
  return jpeg;
}

// A 2 x 1 GIF: a red and a blue texel from a two-colour palette, LZW codes clear, 0, 1, end.
const std::vector<BYTE> kGif = {'G', 'I', 'F', '8', '9', 'a', 2, 0, 1, 0, 0x80, 0, 0,  // screen
                                255, 0, 0, 0, 0, 255,                                   // palette
                                0x2c, 0, 0, 0, 0, 2, 0, 1, 0, 0,                        // image
                                2, 2, 0x44, 0x0a, 0, ';'};

// A 2 x 1 RGB Photoshop file, raw planes: (255, 0, 0) and (0, 128, 255).
const std::vector<BYTE> kPsd = {'8', 'B', 'P', 'S', 0, 1, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0, 1, 0, 0, 0, 2,
                                0, 8, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                255, 0, 0, 128, 0, 255};

struct DecodeCase {
  std::string name;
  std::vector<BYTE> file;
  D3DXIMAGE_FILEFORMAT fileFormat;
  D3DFORMAT infoFormat, surfaceFormat;
  UINT width, height;
  std::vector<BYTE> texels;
  int tolerance; // per byte, for lossy formats
};

TEST(ImageDecode, StbFormatsGiveTexelsInDirect3DByteOrder) {
  const std::vector<BYTE> grey = Channels(kRgba, {0});
  const std::vector<BYTE> greyAlpha = Channels(kRgba, {0, 3});
  // JPEG is lossy, but a flat 8 x 8 block comes back within a step or two.
  std::vector<BYTE> flatRgb, flatBgra;
  for (int i = 0; i < 64; ++i) {
    flatRgb.insert(flatRgb.end(), {200, 100, 50});
    flatBgra.insert(flatBgra.end(), {50, 100, 200, 255});
  }

  const std::vector<DecodeCase> cases = {
      {"PNG RGBA", WritePng(3, 2, 4, kRgba), D3DXIFF_PNG, D3DFMT_A8R8G8B8, D3DFMT_A8R8G8B8, 3, 2, Bgra(kRgba, true), 0},
      {"PNG RGB", WritePng(3, 2, 3, Channels(kRgba, {0, 1, 2})), D3DXIFF_PNG, D3DFMT_R8G8B8, D3DFMT_X8R8G8B8, 3, 2,
       Bgra(kRgba, false), 0},
      {"PNG grey", WritePng(3, 2, 1, grey), D3DXIFF_PNG, D3DFMT_L8, D3DFMT_L8, 3, 2, grey, 0},
      {"PNG grey and alpha", WritePng(3, 2, 2, greyAlpha), D3DXIFF_PNG, D3DFMT_A8L8, D3DFMT_A8L8, 3, 2, greyAlpha, 0},
      {"BMP", WriteBmp(3, 2, 3, Channels(kRgba, {0, 1, 2})), D3DXIFF_BMP, D3DFMT_R8G8B8, D3DFMT_X8R8G8B8, 3, 2,
       Bgra(kRgba, false), 0},
      {"TGA RGBA", WriteTga(3, 2, 4, kRgba), D3DXIFF_TGA, D3DFMT_A8R8G8B8, D3DFMT_A8R8G8B8, 3, 2, Bgra(kRgba, true), 0},
      {"JPEG", WriteJpg(8, 8, 3, flatRgb), D3DXIFF_JPG, D3DFMT_R8G8B8, D3DFMT_X8R8G8B8, 8, 8, flatBgra, 3},
      {"JPEG after fill bytes", WithFillBytes(WriteJpg(8, 8, 3, flatRgb)), D3DXIFF_JPG, D3DFMT_R8G8B8,
       D3DFMT_X8R8G8B8, 8, 8, flatBgra, 3},
      {"GIF", kGif, D3DXIFF_GIF, D3DFMT_A8R8G8B8, D3DFMT_A8R8G8B8, 2, 1, {0, 0, 255, 255, 255, 0, 0, 255}, 0},
      {"PSD", kPsd, D3DXIFF_PSD, D3DFMT_A8R8G8B8, D3DFMT_A8R8G8B8, 2, 1, {0, 0, 255, 255, 255, 128, 0, 255}, 0},
      {"PPM with a comment", Bytes("P6\n# two pixels\n2 1\n255\n\xff\x00\x00\x00\x00\xff"), D3DXIFF_PPM,
       D3DFMT_R8G8B8, D3DFMT_X8R8G8B8, 2, 1, {0, 0, 255, 255, 255, 0, 0, 255}, 0},
      {"PGM", Bytes("P5 2 1 255\n\x10\x80"), D3DXIFF_PPM, D3DFMT_L8, D3DFMT_L8, 2, 1, {0x10, 0x80}, 0},
      // 16-bit samples keep their high byte. A fuzzing find: stb_image overran its buffer adding alpha to these.
      {"PPM of 16 bits", Bytes("P6 2 1 65535\n\xff\xff\x00\x00\x40\x00\x00\x00\x00\x00\xff\xff"), D3DXIFF_PPM,
       D3DFMT_R8G8B8, D3DFMT_X8R8G8B8, 2, 1, {0x40, 0, 255, 255, 255, 0, 0, 255}, 0},
      {"PGM of 16 bits", Bytes("P5 2 1 65535\n\x12\x34\xab\xcd"), D3DXIFF_PPM, D3DFMT_L8, D3DFMT_L8, 2, 1,
       {0x12, 0xab}, 0},
  };
  for (const DecodeCase& c : cases) {
    SCOPED_TRACE(c.name);
    D3DXIMAGE_INFO info{};
    ASSERT_EQ(ReadImageInfo(c.file.data(), (UINT)c.file.size(), &info), D3D_OK);
    EXPECT_EQ(info.ImageFileFormat, c.fileFormat);
    EXPECT_EQ(info.Format, c.infoFormat);
    EXPECT_EQ(info.ResourceType, D3DRTYPE_TEXTURE);
    EXPECT_EQ(info.MipLevels, 1u);

    DecodedImage image;
    ASSERT_EQ(DecodeImage(c.file.data(), (UINT)c.file.size(), &image), D3D_OK);
    EXPECT_EQ(image.Format, c.surfaceFormat);
    EXPECT_EQ(image.Info.Width, c.width);
    EXPECT_EQ(image.Info.Height, c.height);
    ASSERT_EQ(image.Surfaces.size(), 1u);
    ASSERT_EQ(image.Surfaces[0].size(), c.texels.size());
    for (size_t i = 0; i < c.texels.size(); ++i) {
      EXPECT_NEAR(image.Surfaces[0][i], c.texels[i], c.tolerance) << "byte " << i;
    }
  }
}

TEST(ImageDecode, HdrKeepsFloatRadiance) {
  const std::vector<float> rgb = {0.5f, 2.0f, 0.25f, 8.0f, 0.0f, 1.0f};
  const std::vector<BYTE> file = WriteHdr(2, 1, rgb);
  DecodedImage image;
  ASSERT_EQ(DecodeImage(file.data(), (UINT)file.size(), &image), D3D_OK);
  EXPECT_EQ(image.Info.ImageFileFormat, D3DXIFF_HDR);
  EXPECT_EQ(image.Format, D3DFMT_A32B32G32R32F);
  ASSERT_EQ(image.Surfaces[0].size(), 2 * 4 * sizeof(float));
  const float* texels = reinterpret_cast<const float*>(image.Surfaces[0].data());
  const std::vector<float> expected = {0.5f, 2.0f, 0.25f, 1.0f, 8.0f, 0.0f, 1.0f, 1.0f};
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(texels[i], expected[i], expected[i] * 0.01f) << i;
}

// PNG allows a data chunk of no bytes; one in front of the picture's data (found by fuzzing) changes nothing.
TEST(ImageDecode, AnEmptyDataChunkDecodesAsThePictureWithoutIt) {
  const std::vector<BYTE> png = WritePng(3, 2, 4, kRgba);
  const BYTE kEmptyData[] = {0, 0, 0, 0, 'I', 'D', 'A', 'T', 0x35, 0xaf, 0x06, 0x1e}; // length, type, CRC
  const size_t afterHeader = 8 + 12 + 13;                                               // signature, IHDR chunk
  std::vector<BYTE> withEmpty(png.begin(), png.begin() + afterHeader);
  withEmpty.insert(withEmpty.end(), std::begin(kEmptyData), std::end(kEmptyData));
  withEmpty.insert(withEmpty.end(), png.begin() + afterHeader, png.end());
  DecodedImage plain, padded;
  ASSERT_EQ(DecodeImage(png.data(), (UINT)png.size(), &plain), D3D_OK);
  ASSERT_EQ(DecodeImage(withEmpty.data(), (UINT)withEmpty.size(), &padded), D3D_OK);
  EXPECT_EQ(padded.Info.Width, 3u);
  EXPECT_EQ(padded.Info.Height, 2u);
  EXPECT_EQ(padded.Surfaces, plain.Surfaces);
}

// The header of an image file with its width and height (bytes long each, at the given offsets) set to 8192,
// followed by 16 bytes of data.
std::vector<BYTE> ClaimHuge(std::vector<BYTE> file, size_t headerBytes, size_t widthAt, size_t heightAt, int bytes,
                            bool bigEndian) {
  file.resize(headerBytes + 16);
  for (size_t at : {widthAt, heightAt})
    for (int i = 0; i < bytes; ++i) file[at + (bigEndian ? bytes - 1 - i : i)] = (BYTE)(8192 >> (8 * i));
  return file;
}

std::vector<BYTE> Resized(std::vector<BYTE> file, size_t size) {
  file.resize(size);
  return file;
}

// Where the JPEG marker FF code starts.
size_t FindMarker(const std::vector<BYTE>& file, BYTE code) {
  for (size_t i = 0; i + 1 < file.size(); ++i)
    if (file[i] == 0xff && file[i + 1] == code) return i;
  return file.size();
}

TEST(ImageDecode, BrokenFilesAreInvalidData) {
  const std::vector<BYTE> png = WritePng(3, 2, 4, kRgba);
  const std::vector<BYTE> bmp = WriteBmp(3, 2, 3, Channels(kRgba, {0, 1, 2}));
  const std::vector<BYTE> tga = WriteTga(3, 2, 4, kRgba);
  std::vector<BYTE> noise(64);
  std::srand(7);
  for (BYTE& b : noise) b = (BYTE)std::rand();
  std::vector<BYTE> corruptPng = png;
  for (size_t i = 40; i < corruptPng.size() - 12; ++i) corruptPng[i] ^= 0x5a;
  // A PNG header claiming 100000 x 100000 texels: rejected before anything is allocated for them.
  std::vector<BYTE> hugePng = png;
  for (int offset : {16, 20}) {
    hugePng[offset] = 0, hugePng[offset + 1] = 0x01, hugePng[offset + 2] = 0x86, hugePng[offset + 3] = 0xa0;
  }
  std::vector<BYTE> hugeJpg = WriteJpg(16, 16, 3, std::vector<BYTE>(16 * 16 * 3, 100));
  const size_t frame = FindMarker(hugeJpg, 0xc0), scan = FindMarker(hugeJpg, 0xda);
  for (size_t at : {frame + 5, frame + 7}) hugeJpg[at] = 0x20, hugeJpg[at + 1] = 0; // 8192, big-endian
  hugeJpg.resize(scan + 2 + (hugeJpg[scan + 2] << 8 | hugeJpg[scan + 3]) + 8);
  // A fuzzing find: a Huffman table declaring 16 x 17 = 272 codes, which stb_image wrote past its 256-entry tables.
  std::vector<BYTE> manyCodesJpg = WriteJpg(16, 16, 3, std::vector<BYTE>(16 * 16 * 3, 100));
  const size_t table = FindMarker(manyCodesJpg, 0xc4) + 5; // past the marker, the length and the class byte
  for (size_t i = 0; i < 16; ++i) manyCodesJpg[table + i] = 17;
  // A fuzzing find: stb_image's PNM header reader overflowed an int (undefined behaviour) on a long number.
  const std::vector<BYTE> hugeNumberPpm = Bytes("P6 2147483648 1 255\n\x00\x00\x00");
  struct Case {
    std::string name;
    std::vector<BYTE> file;
  };
  const std::vector<Case> cases = {
      // stb_image reads what is missing as zeros: these took a whole decode of nothing (seconds) to refuse.
      {"BMP header of 8192 x 8192 over 16 bytes", ClaimHuge(bmp, 54, 18, 22, 4, false)},
      {"TGA header of 8192 x 8192 over 16 bytes", ClaimHuge(tga, 18, 12, 14, 2, false)},
      {"TGA header of 8192 x 8192 cut before its last byte", Resized(ClaimHuge(tga, 18, 12, 14, 2, false), 17)},
      {"PSD header of 8192 x 8192 over 16 bytes", ClaimHuge(kPsd, 26, 18, 14, 4, true)},
      {"PPM header of 8192 x 8192 over 16 bytes", Bytes("P6 8192 8192 255\n\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0")},
      {"BMP header of 8192 x 8192 cut before its bit count", Resized(ClaimHuge(bmp, 54, 18, 22, 4, false), 29)},
      {"JPEG of 8192 x 8192 cut after its headers", hugeJpg},
      {"the same behind fill bytes", WithFillBytes(hugeJpg)}, // a fuzzing find: taken for a TGA, decoded for 50 s
      {"JPEG with a Huffman table of 272 codes", manyCodesJpg},
      {"PPM with a width past INT_MAX", hugeNumberPpm},
      {"PNG cut short", std::vector<BYTE>(png.begin(), png.begin() + png.size() / 2)},
      {"BMP cut short", std::vector<BYTE>(bmp.begin(), bmp.end() - 4)},
      {"TGA cut short", std::vector<BYTE>(tga.begin(), tga.end() - 4)},
      {"GIF cut short", std::vector<BYTE>(kGif.begin(), kGif.end() - 5)},
      {"PSD cut short", std::vector<BYTE>(kPsd.begin(), kPsd.end() - 2)},
      {"PNG with scrambled data", corruptPng},
      {"PNG of absurd size", hugePng},
      {"noise", noise},
      {"one byte", {'B'}},
  };
  for (const Case& c : cases) {
    DecodedImage image;
    EXPECT_EQ(DecodeImage(c.file.data(), (UINT)c.file.size(), &image), D3DXERR_INVALIDDATA) << c.name;
  }
  DecodedImage image;
  EXPECT_EQ(DecodeImage(nullptr, 10, &image), D3DERR_INVALIDCALL);
  // stb_image builds the tables to read the header too, and again to say why a file failed.
  D3DXIMAGE_INFO info;
  EXPECT_EQ(ReadImageInfo(manyCodesJpg.data(), (UINT)manyCodesJpg.size(), &info), D3DXERR_INVALIDDATA);
  EXPECT_EQ(DescribeImageFailure(manyCodesJpg.data(), (UINT)manyCodesJpg.size()),
            "a Huffman table of more than 256 codes");
  EXPECT_EQ(ReadImageInfo(hugeNumberPpm.data(), (UINT)hugeNumberPpm.size(), &info), D3DXERR_INVALIDDATA);
  EXPECT_EQ(DescribeImageFailure(hugeNumberPpm.data(), (UINT)hugeNumberPpm.size()),
            "a header number larger than 2147483647");
}

}  // namespace
