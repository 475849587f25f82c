/*
 * Owns one Direct3D texture together with its top-level surface. FileName decides its origin: with
 * a name the image file is decoded, without one an empty texture is made from the size, format,
 * usage and pool in the members. Those members survive ReleaseGpuObject, so CreateGpuObject can
 * build the texture again. When creation fails Texture is null, and Lock and Bind then do nothing.
 */
#include "render/texture.h"

#include <cstring>
#include <utility>
#include <vector>

#include "base/directory_stack.h"
#include "base/file.h"
#include "base/log.h"
#include "platform/d3dx9/d3dx9tex.h"
#include "platform/d3dx9/image_decode.h"
#include "render/renderer.h"

CTexture::~CTexture() {
  ReleaseGpuObject();
  delete[] FileName;
}

void CTexture::CreateGpuObject() {
  if (FileName)
    CreateFromFile();
  else
    CreateEmpty();
}

void CTexture::CreateFromFile() {
  std::vector<unsigned char> image;
  PushDir(Directory);
  CFile file;
  if (file.Open(FileName) && file.Size > 0) {
    image.resize(static_cast<size_t>(file.Size));
    // Cuts the buffer to the bytes actually read, so a short read does not pass trailing zeros to
    // the decoder.
    image.resize(static_cast<size_t>(file.Read(image.data(), 1, file.Size)));
  }
  file.Close();
  PopDir();
  if (image.empty()) return;

  IDirect3DDevice9* device = g_Renderer.Device;
  if (FAILED(D3DXCreateTextureFromFileInMemory(device, image.data(), static_cast<UINT>(image.size()), &Texture))) {
    LogPrint("ERR: Can't decode image %s: %s\n", FileName,
             DescribeImageFailure(image.data(), static_cast<UINT>(image.size())).c_str());
    Texture = nullptr;
    return;
  }
  D3DXIMAGE_INFO info{};
  // The size comes from the image, not from the texture, because D3DX may round a texture up to
  // powers of two: a 640 by 480 image can sit in a 1024 by 512 texture and still report 640 by
  // 480.
  if (SUCCEEDED(D3DXGetImageInfoFromFileInMemory(image.data(), static_cast<UINT>(image.size()), &info))) {
    Width = static_cast<int32_t>(info.Width);
    Height = static_cast<int32_t>(info.Height);
  }
  Texture->GetSurfaceLevel(0, &Surface);
  Dynamic = false;
}

void CTexture::CreateEmpty() {
  IDirect3DDevice9* device = g_Renderer.Device;
  if (!device) return;
  // Every caller asks for A8R8G8B8; three 16-bit formats pass through as well, anything else becomes A8R8G8B8.
  if (Format != D3DFMT_A8R8G8B8 && Format != D3DFMT_R5G6B5 && Format != D3DFMT_A1R5G5B5 &&
      Format != D3DFMT_A4R4G4B4)
    Format = D3DFMT_A8R8G8B8;
  if (FAILED(device->CreateTexture(Width, Height, 1, Usage, Format, MemoryPool, &Texture, nullptr))) {
    Texture = nullptr;
    return;
  }
  Texture->GetSurfaceLevel(0, &Surface);
  // A new texture's contents are undefined; this makes it transparent black.
  if (Surface) device->ColorFill(Surface, nullptr, 0x00000000);
}

bool CTexture::ReloadKeepingLastGood() {
  if (!FileName) return false;
  CTexture fresh;
  std::memcpy(fresh.Directory, Directory, sizeof Directory);
  fresh.FileName = new char[std::strlen(FileName) + 1];
  std::strcpy(fresh.FileName, FileName);
  fresh.CreateFromFile();
  if (!fresh.Texture) return false;
  // Released only now that the new image has decoded. It leaves both pointers null, so after the
  // swaps fresh has nothing to release. A lock held on the old texture ends here too.
  ReleaseGpuObject();
  std::swap(Texture, fresh.Texture);
  std::swap(Surface, fresh.Surface);
  Width = fresh.Width;
  Height = fresh.Height;
  return true;
}

// Surface holds a reference of its own from GetSurfaceLevel, so both have to be released for the
// texture to go.
void CTexture::ReleaseGpuObject() {
  if (Surface) Surface->Release();
  Surface = nullptr;
  if (Texture) Texture->Release();
  Texture = nullptr;
  Locked = false;
}

// Locks the top level for one holder at a time; a second call fails until Unlock. Rows lie Pitch
// bytes apart, which can be more than the width needs.
bool CTexture::Lock(TLockedRect* out) {
  if (Locked || !Texture || !out) return false;
  D3DLOCKED_RECT rect;
  if (FAILED(Texture->LockRect(0, &rect, nullptr, 0))) return false;
  out->Width = Width;
  out->Height = Height;
  out->Pitch = rect.Pitch;
  out->Bits = rect.pBits;
  Locked = true;
  return true;
}

bool CTexture::Unlock() {
  if (!Locked) return false;
  Texture->UnlockRect(0);
  Locked = false;
  return true;
}

void CTexture::Bind(int stage) {
  // Without a texture the stage keeps what was bound before; it is not cleared.
  if (Texture) g_Renderer.Device->SetTexture(stage, Texture);
}
