#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>
#include <type_traits>
#include <vector>

#include "platform/d3dx9/d3dx9tex.h"
#include "platform/d3dx9/image_convert.h"
#include "platform/d3dx9/image_decode.h"
#include "platform/d3dx9/mip_chain.h"
#include "platform/d3dx9/surface_codec.h"
#include "platform/system/data_path.h"

namespace {

// A file that cannot be read counts as invalid data, as in D3DX.
HRESULT ReadWholeFile(const char* path, std::vector<BYTE>* contents) {
  if (!path) return D3DERR_INVALIDCALL;
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(OpenDataFile(path, "rb"), std::fclose);
  if (!file || std::fseek(file.get(), 0, SEEK_END) != 0) return D3DXERR_INVALIDDATA;
  const long size = std::ftell(file.get());
  if (size <= 0 || (unsigned long)size > UINT_MAX || std::fseek(file.get(), 0, SEEK_SET) != 0) {
    return D3DXERR_INVALIDDATA;
  }
  contents->resize((size_t)size);
  return std::fread(contents->data(), 1, contents->size(), file.get()) == contents->size() ? D3D_OK
                                                                                           : D3DXERR_INVALIDDATA;
}

// Copies one surface of the image into a locked level, row by row: the device's pitch may be wider.
void CopyRows(const DecodedImage& image, UINT face, UINT level, const D3DLOCKED_RECT& locked) {
  const std::vector<BYTE>& bits = image.Surface(face, level);
  const UINT rowBytes = SurfaceRowBytes(image.Format, image.LevelWidth(level));
  const UINT rows = SurfaceRowCount(image.Format, image.LevelHeight(level));
  for (UINT row = 0; row < rows; ++row) {
    std::memcpy(static_cast<BYTE*>(locked.pBits) + (size_t)row * locked.Pitch, &bits[(size_t)row * rowBytes], rowBytes);
  }
}

// Each surface's bytes are let go once they are on the texture, so that a large image does not lie in memory
// beside all of the texture's own copies.
void ReleaseSurface(DecodedImage& image, UINT face, UINT level) {
  std::vector<BYTE>().swap(image.Surface(face, level));
}

HRESULT Upload(DecodedImage& image, IDirect3DTexture9* texture) {
  for (UINT level = 0; level < image.Levels; ++level) {
    D3DLOCKED_RECT locked;
    const HRESULT hr = texture->LockRect(level, &locked, nullptr, 0);
    if (FAILED(hr)) return hr;
    CopyRows(image, 0, level, locked);
    texture->UnlockRect(level);
    ReleaseSurface(image, 0, level);
  }
  return D3D_OK;
}

// A cube map fills each face from its own; a square image fills all six from its one.
HRESULT Upload(DecodedImage& image, IDirect3DCubeTexture9* texture) {
  for (UINT level = 0; level < image.Levels; ++level) {
    for (UINT face = 0; face < 6; ++face) {
      D3DLOCKED_RECT locked;
      const HRESULT hr = texture->LockRect((D3DCUBEMAP_FACES)face, level, &locked, nullptr, 0);
      if (FAILED(hr)) return hr;
      CopyRows(image, image.Faces == 6 ? face : 0, level, locked);
      texture->UnlockRect((D3DCUBEMAP_FACES)face, level);
    }
    for (UINT face = 0; face < image.Faces; ++face) ReleaseSurface(image, face, level);
  }
  return D3D_OK;
}

HRESULT CreateTexture(IDirect3DDevice9* device, const DecodedImage& image, IDirect3DTexture9** texture) {
  return device->CreateTexture(image.Info.Width, image.Info.Height, image.Levels, 0, image.Format, D3DPOOL_MANAGED,
                               texture, nullptr);
}

HRESULT CreateTexture(IDirect3DDevice9* device, const DecodedImage& image, IDirect3DCubeTexture9** texture) {
  return device->CreateCubeTexture(image.Info.Width, image.Levels, 0, image.Format, D3DPOOL_MANAGED, texture,
                                   nullptr);
}

// Decodes the file into the faces and levels of the texture to make: a 2D texture takes the first face of
// a cube map (its +X face); a cube texture takes the six faces of a cube map, or a square image (one face that
// the upload repeats).
HRESULT PrepareImage(const void* data, UINT size, bool cube, DecodedImage* image) {
  const HRESULT hr = DecodeImage(data, size, image);
  if (FAILED(hr)) return hr;
  if (cube && image->Faces == 1 && image->Info.Width != image->Info.Height) return D3DXERR_INVALIDDATA;
  if (!cube) {
    image->Surfaces.resize(image->Levels);
    image->Faces = 1;
  }
  CompleteMipChain(image);
  return D3D_OK;
}

// Decodes the image and makes the texture in the image's format, or in A8R8G8B8 when the device lacks that
// format, with every level filled.
template <typename TextureType>
HRESULT CreateFromMemory(IDirect3DDevice9* device, const void* data, UINT size, TextureType** ppTexture) {
  if (!ppTexture) return D3DERR_INVALIDCALL;
  *ppTexture = nullptr;
  if (!device) return D3DERR_INVALIDCALL;
  DecodedImage image;
  HRESULT hr = PrepareImage(data, size, std::is_same<TextureType, IDirect3DCubeTexture9>::value, &image);
  if (FAILED(hr)) return hr;

  TextureType* texture = nullptr;
  hr = CreateTexture(device, image, &texture);
  if (FAILED(hr) && image.Format != D3DFMT_A8R8G8B8) {
    ConvertImage(&image, D3DFMT_A8R8G8B8);
    hr = CreateTexture(device, image, &texture);
  }
  if (FAILED(hr)) return hr;
  hr = Upload(image, texture);
  if (FAILED(hr)) {
    texture->Release();
    return hr;
  }
  *ppTexture = texture;
  return D3D_OK;
}

template <typename TextureType>
HRESULT CreateFromFile(IDirect3DDevice9* device, const char* path, TextureType** ppTexture) {
  if (!ppTexture) return D3DERR_INVALIDCALL;
  *ppTexture = nullptr;
  std::vector<BYTE> contents;
  const HRESULT hr = ReadWholeFile(path, &contents);
  if (FAILED(hr)) return hr;
  return CreateFromMemory(device, contents.data(), (UINT)contents.size(), ppTexture);
}

} // namespace

HRESULT D3DXGetImageInfoFromFileInMemory(const void* pSrcData, UINT SrcDataSize, D3DXIMAGE_INFO* pSrcInfo) {
  return ReadImageInfo(pSrcData, SrcDataSize, pSrcInfo);
}

HRESULT D3DXCreateTextureFromFileInMemory(IDirect3DDevice9* pDevice, const void* pSrcData, UINT SrcDataSize,
                                          IDirect3DTexture9** ppTexture) {
  return CreateFromMemory(pDevice, pSrcData, SrcDataSize, ppTexture);
}

HRESULT D3DXCreateTextureFromFileA(IDirect3DDevice9* pDevice, const char* pSrcFile, IDirect3DTexture9** ppTexture) {
  return CreateFromFile(pDevice, pSrcFile, ppTexture);
}

HRESULT D3DXCreateCubeTextureFromFileInMemory(IDirect3DDevice9* pDevice, const void* pSrcData, UINT SrcDataSize,
                                              IDirect3DCubeTexture9** ppCubeTexture) {
  return CreateFromMemory(pDevice, pSrcData, SrcDataSize, ppCubeTexture);
}

HRESULT D3DXCreateCubeTextureFromFileA(IDirect3DDevice9* pDevice, const char* pSrcFile,
                                       IDirect3DCubeTexture9** ppCubeTexture) {
  return CreateFromFile(pDevice, pSrcFile, ppCubeTexture);
}
