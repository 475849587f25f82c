#pragma once
// Textures from image files: BMP, JPEG, PNG, TGA, GIF, PSD, HDR, PPM and DDS (uncompressed, DXT1/3/5,
// mip levels, cube maps). Failures return D3DXERR_INVALIDDATA for unreadable data, D3DERR_INVALIDCALL for
// bad arguments, and leave the output pointer null.
#include "platform/d3d9/d3d9.h"
#include "platform/d3dx9/d3dx9errors.h"

#ifndef D3DX_DEFAULT
#define D3DX_DEFAULT ((UINT)-1)
#endif

enum D3DXIMAGE_FILEFORMAT {
  D3DXIFF_BMP = 0,
  D3DXIFF_JPG = 1,
  D3DXIFF_TGA = 2,
  D3DXIFF_PNG = 3,
  D3DXIFF_DDS = 4,
  D3DXIFF_PPM = 5,
  D3DXIFF_DIB = 6,
  D3DXIFF_HDR = 7,
  D3DXIFF_PFM = 8,
  // Not D3DX file formats, but readable here.
  D3DXIFF_GIF = 100,
  D3DXIFF_PSD = 101,
  D3DXIFF_FORCE_DWORD = 0x7fffffff
};

struct D3DXIMAGE_INFO {
  UINT Width;
  UINT Height;
  UINT Depth;
  UINT MipLevels; // levels stored in the file; 1 for every format but DDS
  D3DFORMAT Format; // the pixel format of the file (D3DFMT_R8G8B8 for 24-bit images)
  D3DRESOURCETYPE ResourceType; // D3DRTYPE_TEXTURE, or D3DRTYPE_CUBETEXTURE for a cube-map DDS
  D3DXIMAGE_FILEFORMAT ImageFileFormat;
};

HRESULT D3DXGetImageInfoFromFileInMemory(const void* pSrcData, UINT SrcDataSize, D3DXIMAGE_INFO* pSrcInfo);

// The texture has the image's own size, every mip level down to 1x1 (taken from the file where it has
// them, box-filtered otherwise), the managed pool, and the file's format where the device has it
// (24-bit images become X8R8G8B8; anything else the device lacks, such as DXT without S3TC, A8R8G8B8).
HRESULT D3DXCreateTextureFromFileInMemory(IDirect3DDevice9* pDevice, const void* pSrcData, UINT SrcDataSize,
                                          IDirect3DTexture9** ppTexture);
HRESULT D3DXCreateTextureFromFileA(IDirect3DDevice9* pDevice, const char* pSrcFile, IDirect3DTexture9** ppTexture);

// A cube-map DDS gives its six faces; any other square image is used for all six faces.
HRESULT D3DXCreateCubeTextureFromFileInMemory(IDirect3DDevice9* pDevice, const void* pSrcData, UINT SrcDataSize,
                                              IDirect3DCubeTexture9** ppCubeTexture);
HRESULT D3DXCreateCubeTextureFromFileA(IDirect3DDevice9* pDevice, const char* pSrcFile,
                                       IDirect3DCubeTexture9** ppCubeTexture);
