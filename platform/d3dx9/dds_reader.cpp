/*
 * Turns a DDS file held in memory into its image description or into a list of surfaces. The two
 * readers both go through ReadLayout, which parses the header, settles the pixel format and checks
 * that the data is long enough before anything is copied. ReadDds then walks the bytes after the
 * header with the same sizes, copying each surface as stored, except 24-bit ones, which it widens
 * to four bytes per texel. Nothing is kept between calls.
 */
#include "platform/d3dx9/dds_reader.h"

#include <cstring>

#include "platform/d3dx9/surface_codec.h"

namespace {

// The file starts with "DDS " and a 124-byte header; the surfaces follow, face by face, each face with
// its mip levels from the largest down.
constexpr UINT kMagicBytes = 4;
constexpr UINT kHeaderBytes = 124;

constexpr DWORD DDSD_MIPMAPCOUNT = 0x20000;
constexpr DWORD DDPF_ALPHAPIXELS = 0x1;
constexpr DWORD DDPF_FOURCC = 0x4;
constexpr DWORD DDPF_RGB = 0x40;
constexpr DWORD DDPF_LUMINANCE = 0x20000;
constexpr DWORD DDSCAPS2_CUBEMAP = 0x200;
// Six bits, one per cube face; ReadLayout wants all of them set.
constexpr DWORD DDSCAPS2_CUBEMAP_ALLFACES = 0xfc00;
constexpr DWORD DDSCAPS2_VOLUME = 0x200000;

struct DdsHeader {
  DWORD size, flags, height, width, pitchOrLinearSize, depth, mipMapCount;
  DWORD pixelFlags, fourCC, bitCount, redMask, greenMask, blueMask, alphaMask;
  DWORD caps2;
};

// memcpy because the caller's buffer may not be DWORD-aligned. The bytes are taken in host order,
// which matches the file's little-endian fields on a little-endian machine.
DWORD ReadDword(const BYTE* header, UINT offset) {
  DWORD value;
  std::memcpy(&value, header + offset, sizeof value);
  return value;
}

DdsHeader ParseHeader(const BYTE* header) {
  DdsHeader h;
  h.size = ReadDword(header, 0);
  h.flags = ReadDword(header, 4);
  h.height = ReadDword(header, 8);
  h.width = ReadDword(header, 12);
  h.pitchOrLinearSize = ReadDword(header, 16);
  h.depth = ReadDword(header, 20);
  h.mipMapCount = ReadDword(header, 24);
  // 11 reserved DWORDs, then the 32-byte pixel format at offset 72.
  h.pixelFlags = ReadDword(header, 76);
  h.fourCC = ReadDword(header, 80);
  h.bitCount = ReadDword(header, 84);
  h.redMask = ReadDword(header, 88);
  h.greenMask = ReadDword(header, 92);
  h.blueMask = ReadDword(header, 96);
  h.alphaMask = ReadDword(header, 100);
  // The pixel format ends at 104, where a first caps DWORD is skipped.
  h.caps2 = ReadDword(header, 108);
  return h;
}

D3DFORMAT PixelFormatOf(const DdsHeader& h) {
  if (h.pixelFlags & DDPF_FOURCC) {
    const D3DFORMAT fourCC = (D3DFORMAT)h.fourCC;
    return IsDxtFormat(fourCC) ? fourCC : D3DFMT_UNKNOWN;
  }
  if (!(h.pixelFlags & (DDPF_RGB | DDPF_LUMINANCE))) return D3DFMT_UNKNOWN;
  // The mask counts only when the flag is set, so leftover bits in the field cannot affect the
  // format match.
  const DWORD alphaMask = (h.pixelFlags & DDPF_ALPHAPIXELS) ? h.alphaMask : 0;
  return FormatOfMasks((h.pixelFlags & DDPF_LUMINANCE) != 0, h.bitCount, h.redMask, h.greenMask, h.blueMask,
                       alphaMask);
}

struct DdsLayout {
  D3DXIMAGE_INFO info;
  UINT faces;
  size_t faceBytes; // all mip levels of one face
};

HRESULT ReadLayout(const void* data, UINT size, DdsLayout* layout) {
  // IsDdsFile vouches for four bytes only, so the full header length must be checked before
  // ParseHeader reads it.
  if (!IsDdsFile(data, size) || size < kMagicBytes + kHeaderBytes) return D3DXERR_INVALIDDATA;
  const DdsHeader h = ParseHeader(static_cast<const BYTE*>(data) + kMagicBytes);
  if (h.size != kHeaderBytes || (h.caps2 & DDSCAPS2_VOLUME)) return D3DXERR_INVALIDDATA;
  if (h.width == 0 || h.height == 0 || h.width > kMaxImageDimension || h.height > kMaxImageDimension) {
    return D3DXERR_INVALIDDATA;
  }
  const D3DFORMAT format = PixelFormatOf(h);
  if (format == D3DFMT_UNKNOWN) return D3DXERR_INVALIDDATA;

  const bool cube = (h.caps2 & DDSCAPS2_CUBEMAP) != 0;
  // A cube map with faces missing cannot make a cube texture.
  if (cube && ((h.caps2 & DDSCAPS2_CUBEMAP_ALLFACES) != DDSCAPS2_CUBEMAP_ALLFACES || h.width != h.height)) {
    return D3DXERR_INVALIDDATA;
  }
  // A count without its flag, or a count of zero, means just the top level.
  const UINT levels = (h.flags & DDSD_MIPMAPCOUNT) && h.mipMapCount > 0 ? h.mipMapCount : 1;
  // Also bounds the loop below, which would otherwise run for whatever count the file claims.
  if (levels > FullMipLevels(h.width, h.height)) return D3DXERR_INVALIDDATA;

  layout->info = {h.width, h.height, 1, levels, format, cube ? D3DRTYPE_CUBETEXTURE : D3DRTYPE_TEXTURE,
                  D3DXIFF_DDS};
  layout->faces = cube ? 6 : 1;
  layout->faceBytes = 0;
  for (UINT level = 0; level < levels; ++level) {
    layout->faceBytes += SurfaceBytes(format, MipSize(h.width, level), MipSize(h.height, level));
  }
  // The subtraction cannot wrap, since size was checked above. A 2x2 24-bit cube map with two
  // levels needs 12 + 3 = 15 bytes per face, 90 in all, so a file of at least 218 bytes; extra
  // trailing bytes are accepted.
  if (layout->faceBytes * layout->faces > size - kMagicBytes - kHeaderBytes) return D3DXERR_INVALIDDATA;
  return D3D_OK;
}

// B, G, R texels to B, G, R, X with X = 0xff.
std::vector<BYTE> PadToFourBytes(const BYTE* bgr, size_t texels) {
  std::vector<BYTE> bgrx(texels * 4);
  for (size_t i = 0; i < texels; ++i) {
    std::memcpy(&bgrx[4 * i], bgr + 3 * i, 3);
    bgrx[4 * i + 3] = 0xff;
  }
  return bgrx;
}

} // namespace

bool IsDdsFile(const void* data, UINT size) {
  return data && size >= kMagicBytes && std::memcmp(data, "DDS ", kMagicBytes) == 0;
}

HRESULT ReadDdsInfo(const void* data, UINT size, D3DXIMAGE_INFO* info) {
  DdsLayout layout;
  const HRESULT hr = ReadLayout(data, size, &layout);
  if (SUCCEEDED(hr)) *info = layout.info;
  return hr;
}

// On failure the image is left untouched.
HRESULT ReadDds(const void* data, UINT size, DecodedImage* image) {
  DdsLayout layout;
  const HRESULT hr = ReadLayout(data, size, &layout);
  if (FAILED(hr)) return hr;

  image->Info = layout.info;
  // Info keeps the file's 24-bit format, while Format describes the widened surfaces.
  image->Format = layout.info.Format == D3DFMT_R8G8B8 ? D3DFMT_X8R8G8B8 : layout.info.Format;
  image->Faces = layout.faces;
  image->Levels = layout.info.MipLevels;
  image->Surfaces.clear();
  const BYTE* bits = static_cast<const BYTE*>(data) + kMagicBytes + kHeaderBytes;
  // Surfaces are appended in file order, so a level sits at index face * Levels + level.
  for (UINT face = 0; face < image->Faces; ++face) {
    for (UINT level = 0; level < image->Levels; ++level) {
      // Measured in the file's format, not image->Format, because this is also how far bits
      // advances: a 2x2 24-bit level takes 12 bytes here but becomes 16.
      const size_t bytes = SurfaceBytes(layout.info.Format, image->LevelWidth(level), image->LevelHeight(level));
      if (layout.info.Format == D3DFMT_R8G8B8) {
        image->Surfaces.push_back(PadToFourBytes(bits, bytes / 3));
      } else {
        image->Surfaces.emplace_back(bits, bits + bytes);
      }
      bits += bytes;
    }
  }
  return D3D_OK;
}
