#pragma once
// How each Direct3D surface format is stored in OpenGL. Memory layouts (LockRect, GetRenderTargetData) are the
// Direct3D ones: little-endian ARGB words, so the bytes of A8R8G8B8 are B, G, R, A.
#include <epoxy/gl.h>

#include "platform/d3d9/d3d9types.h"

struct FormatInfo {
  D3DFORMAT Format;
  UINT BytesPerBlock;   // bytes per pixel, or per 4x4 block when compressed
  bool Compressed;      // DXT: 4x4 blocks
  bool Depth;           // depth/stencil formats live in renderbuffers
  bool RenderTarget;    // usable with D3DUSAGE_RENDERTARGET
  GLenum InternalFormat;
  GLenum UploadFormat;  // pixel transfer format and type of the Direct3D memory layout
  GLenum UploadType;
  GLint Swizzle[4];     // texture swizzle giving the sampled r, g, b, a (GL_ONE for formats without alpha)
};

// Null for formats this device cannot create.
const FormatInfo* FindFormat(D3DFORMAT format);

// Bytes of one row of pixels (of 4x4 blocks when compressed), and the number of rows (of blocks).
UINT FormatPitch(const FormatInfo& info, UINT width);
UINT FormatRows(const FormatInfo& info, UINT height);
