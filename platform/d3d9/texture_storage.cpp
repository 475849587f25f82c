/*
 * Backs Direct3D textures and cube maps with one GL texture and a Surface per face and level. The
 * constructor dereferences the format lookup unchecked, so arguments must have passed Validate
 * first. Writing level 0 only marks generated mipmaps stale; PrepareForSampling rebuilds them
 * later and moves the base level, so several writes cost one rebuild. System-memory and scratch
 * textures get surfaces but keep name_ at 0.
 */
#include "platform/d3d9/texture_storage.h"

#include <algorithm>

#include "platform/d3d9/cube_texture.h"
#include "platform/d3d9/device.h"
#include "platform/d3d9/texture.h"

namespace {

// Larger requests are refused rather than allocated: GL drivers commonly stop at this size.
constexpr UINT kMaxTextureSize = 8192;

// Direct3D numbers cube faces in this same order, +X, -X, +Y, -Y, +Z, -Z, so a face number indexes
// the table directly.
const GLenum kCubeFaces[6] = {GL_TEXTURE_CUBE_MAP_POSITIVE_X, GL_TEXTURE_CUBE_MAP_NEGATIVE_X,
                              GL_TEXTURE_CUBE_MAP_POSITIVE_Y, GL_TEXTURE_CUBE_MAP_NEGATIVE_Y,
                              GL_TEXTURE_CUBE_MAP_POSITIVE_Z, GL_TEXTURE_CUBE_MAP_NEGATIVE_Z};

} // namespace

HRESULT TextureStorage::Validate(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool) {
  const FormatInfo* info = FindFormat(format);
  if (!info || info->Depth || width == 0 || height == 0 || width > kMaxTextureSize || height > kMaxTextureSize) {
    return D3DERR_INVALIDCALL;
  }
  // The pools are numbered 0 to 3 with scratch last, so one comparison rejects unknown values.
  if (pool > D3DPOOL_SCRATCH) return D3DERR_INVALIDCALL;
  if ((usage & D3DUSAGE_RENDERTARGET) && (pool != D3DPOOL_DEFAULT || !info->RenderTarget)) {
    return D3DERR_INVALIDCALL;
  }
  if ((usage & D3DUSAGE_DYNAMIC) && pool == D3DPOOL_MANAGED) return D3DERR_INVALIDCALL;
  if (usage & D3DUSAGE_DEPTHSTENCIL) return D3DERR_INVALIDCALL;
  // Generated levels are the GPU's: the whole chain or one level is asked for, and never in system memory.
  if ((usage & D3DUSAGE_AUTOGENMIPMAP) && (levels > 1 || pool == D3DPOOL_SYSTEMMEM)) return D3DERR_INVALIDCALL;
  return D3D_OK;
}

UINT TextureStorage::FullChainLevels(UINT width, UINT height) {
  UINT levels = 1;
  // The larger side decides: 256 x 64 takes eight halvings, giving 9 levels. Odd sizes round down,
  // so 5 goes to 2, then 1.
  for (UINT size = std::max(width, height); size > 1; size /= 2) ++levels;
  return levels;
}

// An explicit level count is capped at the full chain: 10 levels asked of a 64 x 64 texture become
// 7. Automatic mipmaps allocate the full chain whatever count was given.
TextureStorage::TextureStorage(Device* device, IDirect3DBaseTexture9& owner, DeviceChild& ownerChild, UINT faces,
                               UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool)
    : device_(device),
      owner_(owner),
      ownerChild_(ownerChild),
      faces_(faces),
      levels_(levels == 0 || (usage & D3DUSAGE_AUTOGENMIPMAP) ? FullChainLevels(width, height)
                                                              : std::min(levels, FullChainLevels(width, height))),
      usage_(usage),
      pool_(pool) {
  const FormatInfo& info = *FindFormat(format);
  bool inGL = pool != D3DPOOL_SYSTEMMEM && pool != D3DPOOL_SCRATCH;
  bool lockable = !(usage & D3DUSAGE_RENDERTARGET) && (pool != D3DPOOL_DEFAULT || (usage & D3DUSAGE_DYNAMIC));
  if (inGL) {
    glGenTextures(1, &name_);
    device_->GL().BindTextureForUpload(Target(), name_);
    glTexParameteri(Target(), GL_TEXTURE_BASE_LEVEL, 0);
    // GL's default maximum level is far higher, so without this a texture holding a partial chain
    // would be incomplete for mipmapped sampling.
    glTexParameteri(Target(), GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(levels_ - 1));
    glTexParameteriv(Target(), GL_TEXTURE_SWIZZLE_RGBA, info.Swizzle);
  }
  for (UINT face = 0; face < faces_; ++face) {
    for (UINT level = 0; level < levels_; ++level) {
      // The shorter side reaches zero first and is held at 1: level 7 of 256 x 64 is 2 x 1.
      UINT w = std::max(1u, width >> level), h = std::max(1u, height >> level);
      Surface::GLStorage storage;
      if (inGL) {
        storage.Texture = name_;
        storage.Target = faces_ == 6 ? kCubeFaces[face] : GL_TEXTURE_2D;
        storage.Level = static_cast<GLint>(level);
        if (info.Compressed) {
          std::vector<BYTE> zeros(static_cast<size_t>(FormatPitch(info, w)) * FormatRows(info, h), 0);
          glCompressedTexImage2D(storage.Target, storage.Level, info.InternalFormat, w, h, 0,
                                 static_cast<GLsizei>(zeros.size()), zeros.data());
        } else {
          glTexImage2D(storage.Target, storage.Level, info.InternalFormat, w, h, 0, info.UploadFormat,
                       info.UploadType, nullptr);
        }
      }
      D3DSURFACE_DESC desc{format, D3DRTYPE_SURFACE, usage, pool, D3DMULTISAMPLE_NONE, 0, w, h};
      surfaces_.emplace_back(new Surface(device, &owner, &ownerChild, desc, info, storage, lockable));
    }
  }
}

TextureStorage::~TextureStorage() {
  // Surfaces go first, while the GL texture they refer to still exists.
  surfaces_.clear();
  if (name_) device_->DeleteTexture(name_);
}

UINT TextureStorage::LevelCount() const { return (usage_ & D3DUSAGE_AUTOGENMIPMAP) ? 1 : levels_; }

Surface* TextureStorage::Level(UINT face, UINT level) const {
  if (face >= faces_ || level >= LevelCount()) return nullptr;
  // The stride is levels_, not LevelCount(). In a 64 x 64 cube map with generated mipmaps, face 2
  // level 0 is entry 14, although callers see one level per face.
  return surfaces_[face * levels_ + level].get();
}

void TextureStorage::GenerateMipmaps() {
  if (!name_ || levels_ < 2 || !(usage_ & D3DUSAGE_AUTOGENMIPMAP) || FindFormat(surfaces_[0]->Desc().Format)->Compressed) return;
  device_->GL().BindTextureForUpload(Target(), name_);
  // GL generates from the base level, which D3DSAMP_MAXMIPLEVEL may have moved off level 0.
  if (baseLevel_ != 0) glTexParameteri(Target(), GL_TEXTURE_BASE_LEVEL, 0);
  glGenerateMipmap(Target());
  // GL must again match baseLevel_, because PrepareForSampling skips the update when that cached
  // value already equals the requested one.
  if (baseLevel_ != 0) glTexParameteri(Target(), GL_TEXTURE_BASE_LEVEL, baseLevel_);
  device_->GL().Count();
  mipsStale_ = false;
}

void TextureStorage::MarkLevelZeroChanged() {
  // Once stale, further writes return here, so the device is notified once until GenerateMipmaps
  // clears the flag.
  if (!(usage_ & D3DUSAGE_AUTOGENMIPMAP) || mipsStale_) return;
  mipsStale_ = true;
  // The texture may stay bound: the next draw prepares every stage's texture again.
  device_->TextureContentChanged();
}

void TextureStorage::PrepareForSampling(DWORD maxMipLevel) {
  if (mipsStale_) GenerateMipmaps();
  // Clamped to the smallest level: with 7 levels, a request for 10 samples from level 6.
  GLint base = static_cast<GLint>(std::min<DWORD>(maxMipLevel, levels_ - 1));
  if (base != baseLevel_) {
    device_->GL().BindTextureForUpload(Target(), name_);
    glTexParameteri(Target(), GL_TEXTURE_BASE_LEVEL, base);
    device_->GL().Count();
    baseLevel_ = base;
  }
}

TextureStorage* StorageOf(IDirect3DBaseTexture9* texture) {
  if (!texture) return nullptr;
  if (texture->GetType() == D3DRTYPE_CUBETEXTURE) return &static_cast<CubeTexture*>(texture)->Storage();
  return &static_cast<Texture*>(texture)->Storage();
}
