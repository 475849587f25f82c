// Image files as the texture loader reads them: the header, the decoders (stb_image, our DDS reader), the mip
// chain and the conversion a device without the file's format needs; and the reason given when one fails.
#include <cstddef>
#include <cstdint>

#include "platform/d3dx9/image_convert.h"
#include "platform/d3dx9/image_decode.h"
#include "platform/d3dx9/mip_chain.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  D3DXIMAGE_INFO info{};
  ReadImageInfo(data, static_cast<UINT>(size), &info);
  DecodedImage image{};
  if (FAILED(DecodeImage(data, static_cast<UINT>(size), &image))) {
    DescribeImageFailure(data, static_cast<UINT>(size));
    return 0;
  }
  CompleteMipChain(&image);
  ConvertImage(&image, D3DFMT_A8R8G8B8);
  return 0;
}
