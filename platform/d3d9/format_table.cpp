/*
 * Maps Direct3D surface formats to the OpenGL storage format, transfer format and type, and
 * channel swizzle that stand for them, and computes the memory layout of their pixels. FindFormat
 * looks up a row of the constant table; FormatPitch and FormatRows then use that row to size a
 * line of data and count the lines, treating block-compressed formats in units of 4 x 4 pixels.
 */
#include "platform/d3d9/format_table.h"

namespace {


// Keep alpha-less formats' alpha at one when sampled, whatever GL stores.
#define NO_ALPHA {GL_RED, GL_GREEN, GL_BLUE, GL_ONE}
// Passes the channels through unchanged. Both macros serve only the table and are undefined after
// it.
#define RGBA {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA}

// The number after the format is bytes per pixel, or per 4 x 4 block where the first flag is set.
// The _REV types put the first channel in the lowest bits, so GL_BGRA with 8_8_8_8_REV reads a
// little-endian A8R8G8B8 pixel with blue lowest and alpha highest. DXT2 and DXT4 share storage
// with DXT3 and DXT5, since premultiplied alpha does not alter the block layout. Compressed rows
// have no transfer format or type.
const FormatInfo kFormats[] = {
    {D3DFMT_A8R8G8B8, 4, false, false, true, GL_RGBA8, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, RGBA},
    // X8 targets are stored without alpha, so blending reads destination alpha as one, as Direct3D does.
    {D3DFMT_X8R8G8B8, 4, false, false, true, GL_RGB8, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, NO_ALPHA},
    {D3DFMT_A8B8G8R8, 4, false, false, true, GL_RGBA8, GL_RGBA, GL_UNSIGNED_INT_8_8_8_8_REV, RGBA},
    {D3DFMT_X8B8G8R8, 4, false, false, true, GL_RGB8, GL_RGBA, GL_UNSIGNED_INT_8_8_8_8_REV, NO_ALPHA},
    {D3DFMT_R5G6B5, 2, false, false, true, GL_RGB565, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, NO_ALPHA},
    {D3DFMT_A1R5G5B5, 2, false, false, true, GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, RGBA},
    {D3DFMT_X1R5G5B5, 2, false, false, true, GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, NO_ALPHA},
    {D3DFMT_A4R4G4B4, 2, false, false, true, GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV, RGBA},
    {D3DFMT_X4R4G4B4, 2, false, false, true, GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV, NO_ALPHA},
    {D3DFMT_A2R10G10B10, 4, false, false, true, GL_RGB10_A2, GL_BGRA, GL_UNSIGNED_INT_2_10_10_10_REV, RGBA},
    {D3DFMT_A2B10G10R10, 4, false, false, true, GL_RGB10_A2, GL_RGBA, GL_UNSIGNED_INT_2_10_10_10_REV, RGBA},
    {D3DFMT_A8, 1, false, false, false, GL_R8, GL_RED, GL_UNSIGNED_BYTE, {GL_ZERO, GL_ZERO, GL_ZERO, GL_RED}},
    {D3DFMT_L8, 1, false, false, false, GL_R8, GL_RED, GL_UNSIGNED_BYTE, {GL_RED, GL_RED, GL_RED, GL_ONE}},
    {D3DFMT_A8L8, 2, false, false, false, GL_RG8, GL_RG, GL_UNSIGNED_BYTE, {GL_RED, GL_RED, GL_RED, GL_GREEN}},
    // Signed formats for bump maps: du, dv (and w, q) in -1..1.
    {D3DFMT_V8U8, 2, false, false, false, GL_RG8_SNORM, GL_RG, GL_BYTE, {GL_RED, GL_GREEN, GL_ONE, GL_ONE}},
    {D3DFMT_Q8W8V8U8, 4, false, false, false, GL_RGBA8_SNORM, GL_RGBA, GL_BYTE, RGBA},
    {D3DFMT_L16, 2, false, false, false, GL_R16, GL_RED, GL_UNSIGNED_SHORT, {GL_RED, GL_RED, GL_RED, GL_ONE}},
    {D3DFMT_G16R16, 4, false, false, true, GL_RG16, GL_RG, GL_UNSIGNED_SHORT, {GL_RED, GL_GREEN, GL_ONE, GL_ONE}},
    {D3DFMT_A16B16G16R16, 8, false, false, true, GL_RGBA16, GL_RGBA, GL_UNSIGNED_SHORT, RGBA},
    {D3DFMT_R16F, 2, false, false, true, GL_R16F, GL_RED, GL_HALF_FLOAT, {GL_RED, GL_ONE, GL_ONE, GL_ONE}},
    {D3DFMT_G16R16F, 4, false, false, true, GL_RG16F, GL_RG, GL_HALF_FLOAT, {GL_RED, GL_GREEN, GL_ONE, GL_ONE}},
    {D3DFMT_A16B16G16R16F, 8, false, false, true, GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT, RGBA},
    {D3DFMT_R32F, 4, false, false, true, GL_R32F, GL_RED, GL_FLOAT, {GL_RED, GL_ONE, GL_ONE, GL_ONE}},
    {D3DFMT_G32R32F, 8, false, false, true, GL_RG32F, GL_RG, GL_FLOAT, {GL_RED, GL_GREEN, GL_ONE, GL_ONE}},
    {D3DFMT_A32B32G32R32F, 16, false, false, true, GL_RGBA32F, GL_RGBA, GL_FLOAT, RGBA},
    {D3DFMT_DXT1, 8, true, false, false, GL_COMPRESSED_RGBA_S3TC_DXT1_EXT, 0, 0, RGBA},
    {D3DFMT_DXT2, 16, true, false, false, GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, 0, 0, RGBA},
    {D3DFMT_DXT3, 16, true, false, false, GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, 0, 0, RGBA},
    {D3DFMT_DXT4, 16, true, false, false, GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, 0, 0, RGBA},
    {D3DFMT_DXT5, 16, true, false, false, GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, 0, 0, RGBA},
    {D3DFMT_D24S8, 4, false, true, false, GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8, RGBA},
    {D3DFMT_D24X8, 4, false, true, false, GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8, RGBA},
    {D3DFMT_D16, 2, false, true, false, GL_DEPTH_COMPONENT16, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, RGBA},
    {D3DFMT_D32, 4, false, true, false, GL_DEPTH_COMPONENT32, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, RGBA},
};

#undef NO_ALPHA
#undef RGBA

} // namespace

// Returns a pointer into the static table, which stays valid and is not to be freed, or null for a
// format without a row.
const FormatInfo* FindFormat(D3DFORMAT format) {
  for (const FormatInfo& info : kFormats) {
    if (info.Format == format) return &info;
  }
  return nullptr;
}

// Partial blocks count as whole ones: 10 pixels of DXT1 take 3 blocks, 24 bytes. Rows get no
// alignment padding, so 3 pixels of R5G6B5 are 6 bytes.
UINT FormatPitch(const FormatInfo& info, UINT width) {
  return info.Compressed ? ((width + 3) / 4) * info.BytesPerBlock : width * info.BytesPerBlock;
}

// Counts rows of blocks for compressed formats, so multiplying by the pitch gives the full size:
// 10 x 10 in DXT1 is 3 rows of 24 bytes, 72 in all. Heights of 1 or 2 still take one row.
UINT FormatRows(const FormatInfo& info, UINT height) { return info.Compressed ? (height + 3) / 4 : height; }
