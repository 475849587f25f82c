#include "platform/d3dx9/image_decode.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <utility>

#include "platform/d3dx9/dds_reader.h"
#include "platform/d3dx9/jpeg_tables.h"
#include "platform/d3dx9/pnm_header.h"

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_NO_STDIO
#define STBI_NO_PIC // a Softimage PIC would pass for a TGA; D3DX never read them
#define STBI_MAX_DIMENSIONS kMaxImageDimension
#include <stb_image.h>

namespace {

struct Signature {
  const char* bytes;
  D3DXIMAGE_FILEFORMAT format;
};

// TGA has no signature: whatever stb_image reads and matches none of these, and is no JPEG, is a TGA.
const Signature kSignatures[] = {
    {"BM", D3DXIFF_BMP},     {"\x89PNG", D3DXIFF_PNG}, {"GIF8", D3DXIFF_GIF}, {"8BPS", D3DXIFF_PSD},
    {"#?RADIANCE", D3DXIFF_HDR}, {"#?RGBE", D3DXIFF_HDR}, {"P5", D3DXIFF_PPM}, {"P6", D3DXIFF_PPM},
};

D3DXIMAGE_FILEFORMAT FileFormatOf(const BYTE* data, UINT size) {
  if (PastJpegStart(data, size) != 0) return D3DXIFF_JPG; // also after fill bytes, which stb_image skips
  for (const Signature& signature : kSignatures) {
    const size_t length = std::strlen(signature.bytes);
    if (size >= length && std::memcmp(data, signature.bytes, length) == 0) return signature.format;
  }
  return D3DXIFF_TGA;
}

// stb_image reads missing bytes of a truncated BMP or TGA as zeros and reports success. Feeding it
// through callbacks shows whether it asked for bytes past the end.
struct MemoryReader {
  const BYTE* data;
  size_t size;
  size_t position = 0;
  bool overrun = false;

  static int Read(void* user, char* out, int count) {
    auto* reader = static_cast<MemoryReader*>(user);
    const size_t available = reader->size - reader->position;
    if (available == 0) reader->overrun = true;
    const size_t n = std::min((size_t)count, available);
    std::memcpy(out, reader->data + reader->position, n);
    reader->position += n;
    return (int)n;
  }
  static void Skip(void* user, int count) {
    auto* reader = static_cast<MemoryReader*>(user);
    // stb_image also skips backwards (count < 0) to re-read a header.
    const long long target = (long long)reader->position + count;
    if (target > (long long)reader->size) reader->overrun = true;
    reader->position = (size_t)std::min(std::max(target, 0LL), (long long)reader->size);
  }
  static int AtEnd(void* user) {
    auto* reader = static_cast<MemoryReader*>(user);
    return reader->position >= reader->size;
  }
};

struct StbFree {
  void operator()(void* pixels) const { stbi_image_free(pixels); }
};

HRESULT ReadStbInfo(const BYTE* data, UINT size, D3DXIMAGE_INFO* info, int* channels) {
  // stb_image builds a JPEG's tables and reads a PNM's numbers to read the header too.
  if (!JpegHuffmanTablesFit(data, size) || !PnmHeaderNumbersFit(data, size)) return D3DXERR_INVALIDDATA;
  int width = 0, height = 0;
  if (size > INT_MAX || !stbi_info_from_memory(data, (int)size, &width, &height, channels)) {
    return D3DXERR_INVALIDDATA;
  }
  if (width <= 0 || height <= 0 || (UINT)width > kMaxImageDimension || (UINT)height > kMaxImageDimension) {
    return D3DXERR_INVALIDDATA;
  }
  const D3DXIMAGE_FILEFORMAT fileFormat = FileFormatOf(data, size);
  const D3DFORMAT byChannels[] = {D3DFMT_L8, D3DFMT_A8L8, D3DFMT_R8G8B8, D3DFMT_A8R8G8B8};
  const D3DFORMAT format = fileFormat == D3DXIFF_HDR ? D3DFMT_A32B32G32R32F : byChannels[*channels - 1];
  *info = {(UINT)width, (UINT)height, 1, 1, format, D3DRTYPE_TEXTURE, fileFormat};
  return D3D_OK;
}

uint32_t Little16(const BYTE* at) { return (uint32_t)at[0] | (uint32_t)at[1] << 8; }
uint32_t Big16(const BYTE* at) { return (uint32_t)at[0] << 8 | at[1]; }

// The fewest bytes in which a BMP, TGA, PSD, PGM/PPM or JPEG file of its size can hold its pixels (0 for other
// formats).
// stb_image reads past the end of these as zeros, so a few bytes declaring 8192 x 8192 pixels cost a whole
// decode of nothing (seconds to minutes) before the overrun refuses them; a file shorter than its pixels is
// refused at once.
uint64_t SmallestPixelData(const BYTE* data, UINT size, const D3DXIMAGE_INFO& info) {
  const uint64_t width = info.Width, height = info.Height;
  switch (info.ImageFileFormat) {
    case D3DXIFF_BMP: { // uncompressed rows padded to 4 bytes (stb_image reads no RLE bitmaps), a bit a pixel or more
      const UINT bitsAt = size >= 16 && Little16(data + 14) == 12 ? 24 : 28; // OS/2 or Windows header
      const uint32_t bits = size >= bitsAt + 2 ? std::max<uint32_t>(Little16(data + bitsAt), 1) : 1;
      return (width * bits + 31) / 32 * 4 * height;
    }
    case D3DXIFF_TGA: { // raw, or run-length packets of at most 128 pixels with a header byte each
      if (size < 17) return 0; // the size is read from bytes 12 to 15, the bits a pixel from byte 16
      const uint64_t pixelBytes = (data[16] + 7) / 8;
      if (data[2] >= 1 && data[2] <= 3) return width * height * pixelBytes;
      if (data[2] >= 9 && data[2] <= 11) return (width * height + 127) / 128 * (1 + pixelBytes);
      return 0;
    }
    case D3DXIFF_PSD: { // at the least, run-length rows: a 2-byte count and 2 bytes per 128 pixels, per channel
      if (size < 14) return 0;
      return height * Big16(data + 12) * (2 + 2 * ((width + 127) / 128));
    }
    case D3DXIFF_PPM: // raw samples, a byte each or two
      return width * height * (info.Format == D3DFMT_L8 ? 1 : 3);
    case D3DXIFF_JPG: // every 8 x 8 block of the first component needs a Huffman-coded DC value: a bit at least
      return (width + 7) / 8 * ((height + 7) / 8) / 8;
    default:
      return 0;
  }
}

// stb_image gives R, G, B, A bytes; Direct3D's A8R8G8B8 wants B, G, R, A.
void SwapRedAndBlue(BYTE* texels, size_t count) {
  for (size_t i = 0; i < count; ++i) std::swap(texels[4 * i], texels[4 * i + 2]);
}

// stb_image (as packaged here) keeps a 16-bit PGM or PPM's samples in the file's byte order, and adds channels to
// them as if they were bytes, into a buffer half the size it then reads. Such a file is read in its own channels at
// 16 bits; the first byte of each sample, the high one, is kept, and colour gets an opaque alpha.
std::vector<BYTE> Pnm16AsBytes(const BYTE* samples, size_t texels, int channels) {
  const size_t stride = channels == 3 ? 4 : channels;
  std::vector<BYTE> bytes(texels * stride, 255);
  for (size_t t = 0; t < texels; ++t)
    for (int c = 0; c < channels; ++c) bytes[t * stride + c] = samples[2 * (t * channels + c)];
  return bytes;
}

HRESULT DecodeWithStb(const BYTE* data, UINT size, DecodedImage* image) {
  int channels = 0;
  const HRESULT hr = ReadStbInfo(data, size, &image->Info, &channels);
  if (FAILED(hr)) return hr;
  if (size < SmallestPixelData(data, size, image->Info)) return D3DXERR_INVALIDDATA;

  MemoryReader reader{data, size};
  const stbi_io_callbacks callbacks = {&MemoryReader::Read, &MemoryReader::Skip, &MemoryReader::AtEnd};
  const bool hdr = image->Info.ImageFileFormat == D3DXIFF_HDR;
  // Grey images keep their one or two channels; colour is always expanded to four.
  const int wanted = hdr || channels >= 3 ? 4 : channels;
  const bool pnm16 = image->Info.ImageFileFormat == D3DXIFF_PPM && stbi_is_16_bit_from_memory(data, (int)size);
  int width = 0, height = 0, fileChannels = 0;
  std::unique_ptr<void, StbFree> pixels(
      hdr     ? (void*)stbi_loadf_from_callbacks(&callbacks, &reader, &width, &height, &fileChannels, wanted)
      : pnm16 ? (void*)stbi_load_16_from_callbacks(&callbacks, &reader, &width, &height, &fileChannels, channels)
              : (void*)stbi_load_from_callbacks(&callbacks, &reader, &width, &height, &fileChannels, wanted));
  if (!pixels || reader.overrun || (UINT)width != image->Info.Width || (UINT)height != image->Info.Height) {
    return D3DXERR_INVALIDDATA;
  }

  const size_t texels = (size_t)width * height;
  const BYTE* first = static_cast<const BYTE*>(pixels.get());
  const size_t bytes = texels * wanted * (hdr ? sizeof(float) : 1);
  std::vector<BYTE> surface = pnm16 ? Pnm16AsBytes(first, texels, channels) : std::vector<BYTE>(first, first + bytes);
  if (!hdr && wanted == 4) SwapRedAndBlue(surface.data(), texels);
  image->Format = image->Info.Format == D3DFMT_R8G8B8 ? D3DFMT_X8R8G8B8 : image->Info.Format;
  image->Faces = 1;
  image->Levels = 1;
  image->Surfaces.assign(1, std::move(surface));
  return D3D_OK;
}

} // namespace

HRESULT ReadImageInfo(const void* data, UINT size, D3DXIMAGE_INFO* info) {
  if (!data || size == 0 || !info) return D3DERR_INVALIDCALL;
  if (IsDdsFile(data, size)) return ReadDdsInfo(data, size, info);
  int channels = 0;
  return ReadStbInfo(static_cast<const BYTE*>(data), size, info, &channels);
}

HRESULT DecodeImage(const void* data, UINT size, DecodedImage* image) {
  if (!data || size == 0) return D3DERR_INVALIDCALL;
  if (IsDdsFile(data, size)) return ReadDds(data, size, image);
  return DecodeWithStb(static_cast<const BYTE*>(data), size, image);
}

std::string DescribeImageFailure(const void* data, UINT size) {
  if (!data || size == 0) return "empty file";
  if (IsDdsFile(data, size)) return "not a DDS file this reader supports (format, size or truncated data)";
  if (!JpegHuffmanTablesFit(static_cast<const BYTE*>(data), size)) return "a Huffman table of more than 256 codes";
  if (!PnmHeaderNumbersFit(static_cast<const BYTE*>(data), size)) return "a header number larger than 2147483647";
  int stbWidth = 0, stbHeight = 0, channels = 0;
  if (size <= INT_MAX && stbi_info_from_memory(static_cast<const BYTE*>(data), (int)size, &stbWidth, &stbHeight,
                                               &channels))
    return "truncated or corrupt image data";
  // stb_image refuses a width or height over the limit it was built with in its header readers, and then tries
  // the other formats, so its last reason does not tell. PNG and BMP headers say their size plainly.
  const BYTE* bytes = static_cast<const BYTE*>(data);
  UINT width = 0, height = 0;
  if (FileFormatOf(bytes, size) == D3DXIFF_PNG && size >= 24) {
    width = (UINT)bytes[16] << 24 | (UINT)bytes[17] << 16 | (UINT)bytes[18] << 8 | bytes[19];
    height = (UINT)bytes[20] << 24 | (UINT)bytes[21] << 16 | (UINT)bytes[22] << 8 | bytes[23];
  } else if (FileFormatOf(bytes, size) == D3DXIFF_BMP && size >= 26) {
    int32_t w, h;
    std::memcpy(&w, bytes + 18, 4);
    std::memcpy(&h, bytes + 22, 4);
    width = (UINT)std::abs((long long)w);
    height = (UINT)std::abs((long long)h);
  }
  if (width > kMaxImageDimension || height > kMaxImageDimension) {
    const std::string side = std::to_string(kMaxImageDimension);
    return std::to_string(width) + " x " + std::to_string(height) +
           " pixels, larger than the largest texture the device makes (" + side + " x " + side + ")";
  }
  const char* reason = stbi_failure_reason();
  return reason ? reason : "not an image file";
}
