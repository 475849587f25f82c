// Textures and cube textures made from image files on a headless device: sizes, levels, formats, texels
// read back through LockRect and through drawing.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/d3dx9/d3dx9.h" // also checks that the whole of D3DX compiles together
#include "tests/platform/d3d9/d3d9_test_support.h"
#include "tests/platform/d3dx9/image_fixtures.h"

namespace {

// The masks describe a little-endian 32-bit texel, so the bytes of a texel in the file run B, G,
// R, A.
const DdsPixelFormat kArgb = {kDdpfRgb | kDdpfAlphaPixels, 0, 32, 0xff0000, 0xff00, 0xff, 0xff000000};
// The D3DFMT value of a DXT format is its four-character code, so it can serve directly as the
// FourCC. Bit count and masks stay 0 because they do not apply to block formats.
const DdsPixelFormat kDxt1 = {kDdpfFourCC, (DWORD)D3DFMT_DXT1, 0, 0, 0, 0, 0};

// Bytes of a locked level, row by row without the pitch padding.
std::vector<BYTE> LevelBytes(const D3DLOCKED_RECT& locked, UINT rowBytes, UINT rows) {
  std::vector<BYTE> bytes;
  for (UINT row = 0; row < rows; ++row) {
    // Rows start Pitch bytes apart, which may be more than rowBytes. Stepping by rowBytes would
    // pick up padding from the second row on.
    const BYTE* start = static_cast<const BYTE*>(locked.pBits) + row * locked.Pitch;
    bytes.insert(bytes.end(), start, start + rowBytes);
  }
  return bytes;
}

// Load turns file bytes into a texture through D3DX, Level reads one level back through a lock,
// and DrawTexels reads the texture back through the sampler and the fixed-function stages.
// Comparing both ways tells a wrong upload from wrong sampling.
class ImageTextureTest : public DeviceTest {
 protected:
  // Returns null when creation fails, so callers assert on the result before using it. A texture
  // made here goes into ownedTextures_, and the tests do not release it themselves; textures
  // created by direct D3DX calls are released by hand.
  IDirect3DTexture9* Load(const std::vector<BYTE>& file) {
    IDirect3DTexture9* texture = nullptr;
    EXPECT_EQ(D3DXCreateTextureFromFileInMemory(device_, file.data(), (UINT)file.size(), &texture), D3D_OK);
    if (texture) ownedTextures_.push_back(texture);
    return texture;
  }

  // Valid for uncompressed formats only: it takes desc.Height rows of Width * bytesPerTexel bytes,
  // whereas a DXT level is stored as rows of 4 x 4 blocks.
  std::vector<BYTE> Level(IDirect3DTexture9* texture, UINT level, UINT bytesPerTexel) {
    D3DSURFACE_DESC desc;
    texture->GetLevelDesc(level, &desc);
    D3DLOCKED_RECT locked;
    EXPECT_EQ(texture->LockRect(level, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    // Copied before UnlockRect, because pBits may be read only while the level is locked.
    std::vector<BYTE> bytes = LevelBytes(locked, desc.Width * bytesPerTexel, desc.Height);
    texture->UnlockRect(level);
    return bytes;
  }

  // Draws level 0 of the texture texel for pixel into a fresh target and reads it back.
  std::vector<DWORD> DrawTexels(IDirect3DTexture9* texture, UINT width, UINT height) {
    IDirect3DSurface9* target = MakeTarget(width, height);
    device_->SetRenderTarget(0, target);
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0x00000000, 1.0f, 0);
    device_->SetTexture(0, texture);
    // Colour and alpha both come straight from the texture, so the vertex colour has no part in
    // the result and the target receives the sampled texel.
    device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device_->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device_->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    device_->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    // Point filtering without mips keeps neighbouring texels and smaller levels out of the result,
    // so pixels can be compared exactly.
    device_->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
    device_->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
    device_->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_NONE);
    device_->BeginScene();
    // Direct3D 9 puts pixel centres at whole coordinates and texel centres at halves. With width 3
    // the quad runs from -0.5 to 2.5, so pixel 0 samples at u = 0.5 / 3, the centre of texel 0.
    // Without the shift samples would fall on texel edges.
    DrawScreenQuad(-0.5f, -0.5f, width - 0.5f, height - 0.5f, 0xffffffff);
    device_->EndScene();
    // Unbinding drops the reference that the device holds on the texture while it is set.
    device_->SetTexture(0, nullptr);
    return ReadAll(target);
  }
};

TEST_F(ImageTextureTest, PngBecomesAManagedTextureWithAFullMipChain) {
  // 3 x 2 RGBA; level 1 (1 x 1) averages the left 2 x 2 texels.
  const std::vector<BYTE> rgba = {255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 0,
                                  0, 0, 255, 255, 255, 255, 0, 255, 9, 9, 9, 9};
  IDirect3DTexture9* texture = Load(WritePng(3, 2, 4, rgba));
  ASSERT_NE(texture, nullptr);
  // 3 x 2 halves to 1 x 1, as 3 / 2 is cut to 1, so the chain ends after two levels.
  EXPECT_EQ(texture->GetLevelCount(), 2u);
  D3DSURFACE_DESC desc;
  ASSERT_EQ(texture->GetLevelDesc(0, &desc), D3D_OK);
  EXPECT_EQ(desc.Width, 3u);
  EXPECT_EQ(desc.Height, 2u);
  EXPECT_EQ(desc.Format, D3DFMT_A8R8G8B8);
  EXPECT_EQ(desc.Pool, D3DPOOL_MANAGED);
  EXPECT_EQ(Level(texture, 0, 4), std::vector<BYTE>({0, 0, 255, 255, 0, 255, 0, 128, 255, 0, 0, 0,
                                                     255, 0, 0, 255, 0, 255, 255, 255, 9, 9, 9, 9}));
  // B (0 + 0 + 255 + 0) / 4, G (0 + 255 + 0 + 255) / 4, R (255 + 0 + 0 + 255) / 4, A (255 + 128 + 255 + 255) / 4
  EXPECT_EQ(Level(texture, 1, 4), std::vector<BYTE>({64, 128, 128, 223}));

  // Drawn texel for pixel, top row first, as Direct3D shows it.
  const std::vector<DWORD> pixels = DrawTexels(texture, 3, 2);
  EXPECT_EQ(pixels, std::vector<DWORD>({0xffff0000, 0x8000ff00, 0x000000ff, 0xff0000ff, 0xffffff00, 0x09090909}));
}

TEST_F(ImageTextureTest, TextureFormatsFollowTheFile) {
  struct Case {
    std::string name;
    std::vector<BYTE> file;
    D3DFORMAT format;
    DWORD firstPixel; // drawn into an A8R8G8B8 target
  };
  // Formats without an alpha channel sample as alpha 1, which is why each expected pixel starts
  // with ff, even the all-zero R5G6B5 one. L8 repeats its one value in red, green and blue, so
  // 0x80 becomes 0x808080.
  const std::vector<Case> cases = {
      {"24-bit BMP", WriteBmp(2, 2, 3, std::vector<BYTE>(12, 0x40)), D3DFMT_X8R8G8B8, 0xff404040},
      {"grey PNG", WritePng(2, 2, 1, std::vector<BYTE>(4, 0x80)), D3DFMT_L8, 0xff808080},
      {"R5G6B5 DDS", WriteDds(2, 2, 0, {kDdpfRgb, 0, 16, 0xf800, 0x7e0, 0x1f, 0}, 0, std::vector<BYTE>(8, 0)),
       D3DFMT_R5G6B5, 0xff000000},
      {"DXT1 DDS", WriteDds(4, 4, 0, kDxt1, 0, {0x00, 0xf8, 0x00, 0xf8, 0, 0, 0, 0}), D3DFMT_DXT1, 0xffff0000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    IDirect3DTexture9* texture = Load(c.file);
    ASSERT_NE(texture, nullptr);
    D3DSURFACE_DESC desc;
    texture->GetLevelDesc(0, &desc);
    EXPECT_EQ(desc.Format, c.format);
    EXPECT_EQ(DrawTexels(texture, desc.Width, desc.Height)[0], c.firstPixel);
  }
}

TEST_F(ImageTextureTest, DxtTexturesAreDrawnWithTheirPalette) {
  // Red and blue endpoints; the first row uses palette entries 0, 1, 2, 3, the others 0.
  const std::vector<BYTE> block = {0x00, 0xf8, 0x1f, 0x00, 0xe4, 0, 0, 0};
  // The first endpoint, 0xf800, is greater than the second, 0x001f, which selects the DXT1 mode
  // with four opaque colours. Index byte 0xe4 is 11 10 01 00 in binary, read from the low bits up.
  IDirect3DTexture9* texture = Load(WriteDds(4, 4, 0, kDxt1, 0, block));
  ASSERT_NE(texture, nullptr);
  EXPECT_EQ(texture->GetLevelCount(), 3u) << "4 x 4, 2 x 2 and 1 x 1, made from the single file level";
  const std::vector<DWORD> pixels = DrawTexels(texture, 4, 4);
  EXPECT_EQ(pixels[0], 0xffff0000u);
  EXPECT_EQ(pixels[1], 0xff0000ffu);
  // Thirds between the endpoints; decoders may round them differently.
  EXPECT_TRUE(ColorNear(pixels[2], 0xffaa0055, 1, true));
  // Entry 3 is one third red and two thirds blue: 255 / 3 = 85 = 0x55 and 2 * 85 = 170 = 0xaa.
  EXPECT_TRUE(ColorNear(pixels[3], 0xff5500aa, 1, true));
  for (int i = 4; i < 16; ++i) EXPECT_EQ(pixels[i], 0xffff0000u) << i;
}

TEST_F(ImageTextureTest, DdsMipLevelsAreTakenFromTheFile) {
  // 2 x 2 then 1 x 1: green level 0, a blue level 1 that no filter would make from green.
  std::vector<BYTE> levels;
  for (int i = 0; i < 4; ++i) levels.insert(levels.end(), {0, 255, 0, 255});
  levels.insert(levels.end(), {255, 0, 0, 255});
  // The third argument declares the two levels in the file. Were level 1 filtered from level 0
  // instead, it would read 0, 255, 0, 255.
  IDirect3DTexture9* texture = Load(WriteDds(2, 2, 2, kArgb, 0, levels));
  ASSERT_NE(texture, nullptr);
  ASSERT_EQ(texture->GetLevelCount(), 2u);
  EXPECT_EQ(Level(texture, 1, 4), std::vector<BYTE>({255, 0, 0, 255}));
}

TEST_F(ImageTextureTest, ImageInfoOfA300By200Image) {
  const std::vector<BYTE> file = WritePng(300, 200, 3, std::vector<BYTE>(300 * 200 * 3, 7));
  D3DXIMAGE_INFO info{};
  ASSERT_EQ(D3DXGetImageInfoFromFileInMemory(file.data(), (UINT)file.size(), &info), D3D_OK);
  EXPECT_EQ(info.Width, 300u);
  EXPECT_EQ(info.Height, 200u);
  EXPECT_EQ(info.ImageFileFormat, D3DXIFF_PNG);
  IDirect3DTexture9* texture = Load(file);
  ASSERT_NE(texture, nullptr);
  D3DSURFACE_DESC desc;
  texture->GetLevelDesc(0, &desc);
  // The size is kept as it is in the file and not rounded up to powers of two such as 512 x 256.
  EXPECT_EQ(desc.Width, 300u);
  EXPECT_EQ(desc.Height, 200u);
  // Widths run 300, 150, 75, 37, 18, 9, 4, 2, 1. The height reaches 1 earlier and stays there.
  EXPECT_EQ(texture->GetLevelCount(), 9u);
}

TEST_F(ImageTextureTest, CubeTexturesFromCubeMapsAndSquareImages) {
  // A cube map with faces of one colour each: face f is (f, 2f, 3f, 255) in B, G, R, A.
  std::vector<BYTE> faces;
  // The faces follow one another in the file, 2 x 2 texels of 4 bytes each. The largest value is 3
  // * 5 = 15, so the BYTE casts lose nothing.
  for (BYTE face = 0; face < 6; ++face) {
    for (int texel = 0; texel < 4; ++texel) faces.insert(faces.end(), {face, (BYTE)(2 * face), (BYTE)(3 * face), 255});
  }
  const std::vector<BYTE> cubeFile = WriteDds(2, 2, 0, kArgb, kDdsCaps2CubeMap | kDdsCaps2AllFaces, faces);
  const std::vector<BYTE> square = WritePng(2, 2, 4, std::vector<BYTE>(16, 0x33));
  struct Case {
    std::string name;
    std::vector<BYTE> file;
    BYTE firstByteStep; // first byte of face f is f * step (+ base)
    BYTE base;
  };
  // For the cube map the first byte equals the face number, so swapped faces are noticed. For the
  // square image it is 0x33 on all six faces, since the one picture must be repeated on each.
  const std::vector<Case> cases = {{"cube map", cubeFile, 1, 0}, {"square image", square, 0, 0x33}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    IDirect3DCubeTexture9* cube = nullptr;
    ASSERT_EQ(D3DXCreateCubeTextureFromFileInMemory(device_, c.file.data(), (UINT)c.file.size(), &cube), D3D_OK);
    EXPECT_EQ(cube->GetLevelCount(), 2u);
    for (UINT face = 0; face < 6; ++face) {
      D3DLOCKED_RECT locked;
      ASSERT_EQ(cube->LockRect((D3DCUBEMAP_FACES)face, 0, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
      EXPECT_EQ(static_cast<BYTE*>(locked.pBits)[0], (BYTE)(c.base + face * c.firstByteStep)) << face;
      cube->UnlockRect((D3DCUBEMAP_FACES)face, 0);
    }
    // Released here because the cube was not made through Load.
    cube->Release();
  }

  // Loaded as a 2D texture, a cube map gives its first face.
  IDirect3DTexture9* texture = Load(cubeFile);
  ASSERT_NE(texture, nullptr);
  EXPECT_EQ(Level(texture, 0, 4)[0], 0);

  // A non-null dummy that must not be dereferenced. It lets the check below see that a failed call
  // writes null to the output.
  IDirect3DCubeTexture9* cube = reinterpret_cast<IDirect3DCubeTexture9*>(1);
  // 4 x 2 is not square and so cannot serve as the face of a cube.
  const std::vector<BYTE> wide = WritePng(4, 2, 4, std::vector<BYTE>(32, 0));
  EXPECT_EQ(D3DXCreateCubeTextureFromFileInMemory(device_, wide.data(), (UINT)wide.size(), &cube), D3DXERR_INVALIDDATA);
  EXPECT_EQ(cube, nullptr);
}

TEST_F(ImageTextureTest, FilesAreReadThroughTheDataPathLookup) {
  const std::string path = ::testing::TempDir() + "Vexa_Image_Test.png";
  const std::vector<BYTE> file = WritePng(2, 2, 4, std::vector<BYTE>(16, 0x55));
  std::FILE* out = std::fopen(path.c_str(), "wb");
  ASSERT_NE(out, nullptr);
  std::fwrite(file.data(), 1, file.size(), out);
  // Closing flushes the buffered bytes, which the loader needs to find on disk when it opens the
  // file by name.
  std::fclose(out);

  // Show data written on Windows names files without regard to case.
  std::string lowerCase = ::testing::TempDir() + "vexa_image_test.PNG";
  IDirect3DTexture9* texture = nullptr;
  // Only the file name and extension differ in case from the file written above; the directory
  // part is the same.
  ASSERT_EQ(D3DXCreateTextureFromFileA(device_, lowerCase.c_str(), &texture), D3D_OK);
  texture->Release();
  IDirect3DCubeTexture9* cube = nullptr;
  ASSERT_EQ(D3DXCreateCubeTextureFromFileA(device_, path.c_str(), &cube), D3D_OK);
  cube->Release();
  // Deleting the file also prepares the next check, which loads the same path and needs it to be
  // missing.
  std::remove(path.c_str());

  texture = reinterpret_cast<IDirect3DTexture9*>(1);
  // A missing file gives the same error code as a file whose contents cannot be decoded, and the
  // output is nulled as well.
  EXPECT_EQ(D3DXCreateTextureFromFileA(device_, path.c_str(), &texture), D3DXERR_INVALIDDATA);
  EXPECT_EQ(texture, nullptr);
}

TEST_F(ImageTextureTest, BrokenInputFailsWithoutATexture) {
  const std::vector<BYTE> png = WritePng(2, 2, 4, std::vector<BYTE>(16, 0x55));
  const std::vector<BYTE> truncated(png.begin(), png.begin() + png.size() / 2);
  // A header without any texel data. At 4 bytes per texel the claimed size is 14,400,000,000
  // bytes, more than 32 bits can hold, so the size calculation must not wrap to a small number.
  const std::vector<BYTE> absurd = WriteDds(60000, 60000, 0, kArgb, 0, {});
  for (const std::vector<BYTE>* file : {&truncated, &absurd}) {
    IDirect3DTexture9* texture = reinterpret_cast<IDirect3DTexture9*>(1);
    EXPECT_EQ(D3DXCreateTextureFromFileInMemory(device_, file->data(), (UINT)file->size(), &texture),
              D3DXERR_INVALIDDATA);
    EXPECT_EQ(texture, nullptr);
  }
  IDirect3DTexture9* texture = nullptr;
  // The PNG is intact in these three calls, so only the null argument can make them fail. Bad
  // arguments give D3DERR_INVALIDCALL, bad contents D3DXERR_INVALIDDATA.
  EXPECT_EQ(D3DXCreateTextureFromFileInMemory(nullptr, png.data(), (UINT)png.size(), &texture), D3DERR_INVALIDCALL);
  EXPECT_EQ(D3DXCreateTextureFromFileInMemory(device_, png.data(), (UINT)png.size(), nullptr), D3DERR_INVALIDCALL);
  EXPECT_EQ(D3DXGetImageInfoFromFileInMemory(png.data(), (UINT)png.size(), nullptr), D3DERR_INVALIDCALL);
}

}  // namespace
