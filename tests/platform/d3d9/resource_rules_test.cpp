// What Direct3D 9 accepts and refuses when resources are made and bound, and what its calls leave behind:
// outputs of failed creations, objects of another device, generated mip levels, stream and transform state.
#include <epoxy/gl.h>

#include "tests/platform/d3d9/d3d9_test_support.h"

namespace {

using ResourceRules = DeviceTest;

// A failed creation writes null to its output, so a caller that releases what it got releases nothing.
TEST_F(ResourceRules, FailedCreationsWriteNullToTheirOutput) {
  // The first token carries neither the vertex nor the pixel shader version prefix; the second is
  // the end token, so the stream is terminated and only its version is wrong.
  const DWORD kBadShader[] = {0x12345678, 0x0000FFFF};
  // Only the type, 99, is out of range; stream, offset and usage are valid and the list is
  // properly ended, so the refusal can be traced to the type.
  const D3DVERTEXELEMENT9 kBadDeclaration[] = {{0, 0, 99, 0, D3DDECLUSAGE_POSITION, 0}, D3DDECL_END()};
  struct Case {
    const char* What;
    // Lambdas that capture nothing convert to this plain function pointer. That is why the bad
    // shader and declaration arrive through the data argument, and why each lambda casts out to
    // its own interface type.
    HRESULT (*Create)(IDirect3DDevice9* device, void** out, const void* data);
    const void* Data;
  } cases[] = {
      {"texture of size 0",
       [](IDirect3DDevice9* d, void** out, const void*) {
         // Only the width is 0; a height of 4 keeps everything else about the request valid.
         return d->CreateTexture(0, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED,
                                 reinterpret_cast<IDirect3DTexture9**>(out), nullptr);
       },
       nullptr},
      {"cube texture of a depth format",
       [](IDirect3DDevice9* d, void** out, const void*) {
         return d->CreateCubeTexture(4, 1, 0, D3DFMT_D24S8, D3DPOOL_MANAGED,
                                     reinterpret_cast<IDirect3DCubeTexture9**>(out), nullptr);
       },
       nullptr},
      {"empty vertex buffer",
       [](IDirect3DDevice9* d, void** out, const void*) {
         return d->CreateVertexBuffer(0, 0, 0, D3DPOOL_MANAGED, reinterpret_cast<IDirect3DVertexBuffer9**>(out),
                                      nullptr);
       },
       nullptr},
      {"index buffer of a colour format",
       [](IDirect3DDevice9* d, void** out, const void*) {
         // Index buffers take only the 16-bit and 32-bit index formats.
         return d->CreateIndexBuffer(64, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED,
                                     reinterpret_cast<IDirect3DIndexBuffer9**>(out), nullptr);
       },
       nullptr},
      {"render target of a depth format",
       [](IDirect3DDevice9* d, void** out, const void*) {
         return d->CreateRenderTarget(4, 4, D3DFMT_D24S8, D3DMULTISAMPLE_NONE, 0, FALSE,
                                      reinterpret_cast<IDirect3DSurface9**>(out), nullptr);
       },
       nullptr},
      {"depth surface of a colour format",
       [](IDirect3DDevice9* d, void** out, const void*) {
         return d->CreateDepthStencilSurface(4, 4, D3DFMT_A8R8G8B8, D3DMULTISAMPLE_NONE, 0, FALSE,
                                             reinterpret_cast<IDirect3DSurface9**>(out), nullptr);
       },
       nullptr},
      {"plain surface in the managed pool",
       [](IDirect3DDevice9* d, void** out, const void*) {
         return d->CreateOffscreenPlainSurface(4, 4, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED,
                                               reinterpret_cast<IDirect3DSurface9**>(out), nullptr);
       },
       nullptr},
      {"vertex shader of no known version",
       [](IDirect3DDevice9* d, void** out, const void* data) {
         return d->CreateVertexShader(static_cast<const DWORD*>(data), reinterpret_cast<IDirect3DVertexShader9**>(out));
       },
       kBadShader},
      {"pixel shader of no known version",
       [](IDirect3DDevice9* d, void** out, const void* data) {
         return d->CreatePixelShader(static_cast<const DWORD*>(data), reinterpret_cast<IDirect3DPixelShader9**>(out));
       },
       kBadShader},
      {"declaration of an unknown type",
       [](IDirect3DDevice9* d, void** out, const void* data) {
         return d->CreateVertexDeclaration(static_cast<const D3DVERTEXELEMENT9*>(data),
                                           reinterpret_cast<IDirect3DVertexDeclaration9**>(out));
       },
       kBadDeclaration},
      {"state block of an unknown type",
       [](IDirect3DDevice9* d, void** out, const void*) {
         // The defined block types are 1 to 3, so 9 is outside the enumeration.
         return d->CreateStateBlock(static_cast<D3DSTATEBLOCKTYPE>(9), reinterpret_cast<IDirect3DStateBlock9**>(out));
       },
       nullptr},
      {"state block ended without one begun",
       [](IDirect3DDevice9* d, void** out, const void*) {
         // Nothing in this test calls BeginStateBlock, so there is no recording to end.
         return d->EndStateBlock(reinterpret_cast<IDirect3DStateBlock9**>(out));
       },
       nullptr},
  };
  for (const Case& c : cases) {
    // The output starts as a non-null marker, so finding null afterwards proves that the call
    // wrote it. The marker is only compared, never dereferenced.
    void* out = reinterpret_cast<void*>(0x1);
    EXPECT_EQ(c.Create(device_, &out, c.Data), D3DERR_INVALIDCALL) << c.What;
    EXPECT_EQ(out, nullptr) << c.What;
  }
}

TEST_F(ResourceRules, AutogenMipmapTexturesHaveOneOrAllLevelsAndLiveOnTheGpu) {
  struct Case {
    // 0 asks for the full chain, which for 16 by 16 would be five levels (16, 8, 4, 2, 1), and 1
    // is the other accepted count. The refused rows either ask for another number or use the
    // system-memory pool.
    UINT Levels;
    D3DPOOL Pool;
    HRESULT Expected;
  } cases[] = {{0, D3DPOOL_DEFAULT, D3D_OK},           {1, D3DPOOL_DEFAULT, D3D_OK},
               {0, D3DPOOL_MANAGED, D3D_OK},           {2, D3DPOOL_DEFAULT, D3DERR_INVALIDCALL},
               {3, D3DPOOL_MANAGED, D3DERR_INVALIDCALL}, {0, D3DPOOL_SYSTEMMEM, D3DERR_INVALIDCALL},
               {1, D3DPOOL_SYSTEMMEM, D3DERR_INVALIDCALL}};
  for (const Case& c : cases) {
    IDirect3DTexture9* texture = nullptr;
    EXPECT_EQ(device_->CreateTexture(16, 16, c.Levels, D3DUSAGE_AUTOGENMIPMAP, D3DFMT_A8R8G8B8, c.Pool, &texture,
                                     nullptr),
              c.Expected)
        << "levels " << c.Levels << ", pool " << c.Pool;
    // Refused cases leave the pointer null, so the level check and the release apply only to
    // textures that were made.
    if (texture) {
      // Generated levels are not exposed to the application, so the count is 1 even when the full
      // chain was requested.
      EXPECT_EQ(texture->GetLevelCount(), 1u);
      texture->Release();
    }
  }
}

// Objects of one device name GL objects of its own context; binding them to another device is refused.
TEST_F(ResourceRules, ObjectsOfAnotherDeviceAreRefused) {
  IDirect3DDevice9* other = nullptr;
  D3DPRESENT_PARAMETERS pp = D3D9HeadlessParameters(16, 16);
  ASSERT_EQ(d3d_->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp,
                               &other),
            D3D_OK);
  IDirect3DSurface9 *target = nullptr, *depth = nullptr;
  IDirect3DTexture9* texture = nullptr;
  IDirect3DVertexBuffer9* vertices = nullptr;
  IDirect3DIndexBuffer9* indices = nullptr;
  ASSERT_EQ(other->CreateRenderTarget(16, 16, D3DFMT_A8R8G8B8, D3DMULTISAMPLE_NONE, 0, FALSE, &target, nullptr),
            D3D_OK);
  ASSERT_EQ(other->CreateDepthStencilSurface(16, 16, D3DFMT_D24S8, D3DMULTISAMPLE_NONE, 0, FALSE, &depth, nullptr),
            D3D_OK);
  ASSERT_EQ(other->CreateTexture(16, 16, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
  ASSERT_EQ(other->CreateVertexBuffer(64, 0, 0, D3DPOOL_MANAGED, &vertices, nullptr), D3D_OK);
  ASSERT_EQ(other->CreateIndexBuffer(64, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &indices, nullptr), D3D_OK);
  // The calls above worked on the second device, whose context may now be the current one; the
  // fixture's must be current before its device is used again.
  D3D9MakeCurrent(device_);

  // Each object is valid and of the right kind for its call, so the owning device is the only
  // ground for refusal.
  EXPECT_EQ(device_->SetRenderTarget(0, target), D3DERR_INVALIDCALL);
  EXPECT_EQ(device_->SetDepthStencilSurface(depth), D3DERR_INVALIDCALL);
  EXPECT_EQ(device_->SetTexture(0, texture), D3DERR_INVALIDCALL);
  EXPECT_EQ(device_->SetStreamSource(0, vertices, 0, 16), D3DERR_INVALIDCALL);
  EXPECT_EQ(device_->SetIndices(indices), D3DERR_INVALIDCALL);
  // Nothing was bound: the device still draws into its own back buffer.
  DrawFlat();
  DrawFullQuad(0xFF00FF00);
  EXPECT_EQ(ReadPixel(8, 8), 0xFF00FF00u);

  // The objects' GL names belong to the second device's context, so that context has to be current
  // while they are deleted; in the other one the same names could denote different objects.
  D3D9MakeCurrent(other);
  for (IUnknown* object : std::initializer_list<IUnknown*>{target, depth, texture, vertices, indices}) {
    object->Release();
  }
  // A count of zero shows that nothing still holds the second device, so the refused calls left no
  // reference behind that keeps it alive.
  EXPECT_EQ(other->Release(), 0u);
  // The second device is gone, so the fixture's context is made current again for whatever runs
  // after the test body.
  D3D9MakeCurrent(device_);
}

// Only textures made with D3DUSAGE_AUTOGENMIPMAP have generated levels; the levels of any other texture are
// the application's, and GenerateMipSubLevels leaves them alone.
TEST_F(ResourceRules, GenerateMipSubLevelsLeavesTheLevelsOfOtherTexturesAlone) {
  IDirect3DTexture9* texture = nullptr;
  ASSERT_EQ(device_->CreateTexture(2, 2, 2, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
  const D3DCOLOR colours[2] = {0xFFFF0000, 0xFF0000FF};
  for (UINT level = 0; level < 2; ++level) {
    D3DLOCKED_RECT locked;
    ASSERT_EQ(texture->LockRect(level, &locked, nullptr, 0), D3D_OK);
    // The shift gives the level's size: 2 by 2 for level 0 and 1 by 1 for level 1.
    for (UINT y = 0; y < (2u >> level); ++y) {
      // Pitch is in bytes and may be larger than a row of pixels, so the row offset is added to a
      // byte pointer before the cast.
      DWORD* row = reinterpret_cast<DWORD*>(static_cast<BYTE*>(locked.pBits) + y * locked.Pitch);
      for (UINT x = 0; x < (2u >> level); ++x) row[x] = colours[level];
    }
    texture->UnlockRect(level);
  }
  // Generation here would average the red of level 0 into level 1 and overwrite the blue.
  texture->GenerateMipSubLevels();
  DrawFlat();
  device_->SetTexture(0, texture);
  device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  device_->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_POINT);
  // This is the index of the largest level that may be sampled, so 1 shuts out level 0 and leaves
  // only the 1 by 1 level, whatever size the quad has.
  device_->SetSamplerState(0, D3DSAMP_MAXMIPLEVEL, 1);
  // The quad spans -0.5 to 0.5 and so covers just the centre of pixel (0, 0), the one read below.
  DrawScreenQuad(-0.5f, -0.5f, 0.5f, 0.5f, 0xFFFFFFFF);
  device_->SetTexture(0, nullptr);
  EXPECT_EQ(ReadPixel(0, 0), 0xFF0000FFu) << "level 1 keeps the blue it was given";
  texture->Release();
}

// SetStreamSource with no buffer keeps the stream's offset and stride; a DrawPrimitiveUP leaves stream 0
// unset with both zero, and one that is refused leaves it as it was.
TEST_F(ResourceRules, StreamOffsetAndStrideAfterUnsettingAndUserPointerDraws) {
  IDirect3DVertexBuffer9* buffer = nullptr;
  ASSERT_EQ(device_->CreateVertexBuffer(256, 0, 0, D3DPOOL_MANAGED, &buffer, nullptr), D3D_OK);
  IDirect3DVertexBuffer9* bound = nullptr;
  UINT offset = 0, stride = 0;

  ASSERT_EQ(device_->SetStreamSource(0, buffer, 4, 32), D3D_OK);
  // The zeros passed here are ignored along with the missing buffer: the 4 and 32 set above are
  // read back below.
  ASSERT_EQ(device_->SetStreamSource(0, nullptr, 0, 0), D3D_OK);
  ASSERT_EQ(device_->GetStreamSource(0, &bound, &offset, &stride), D3D_OK);
  EXPECT_EQ(bound, nullptr);
  EXPECT_EQ(offset, 4u);
  EXPECT_EQ(stride, 32u);

  const ScreenVertex quad[4] = {};
  // The stream is bound again with a stride that is not zero, so that a refused draw which cleared
  // it would be noticed.
  ASSERT_EQ(device_->SetStreamSource(0, buffer, 0, sizeof(ScreenVertex)), D3D_OK);
  device_->SetFVF(kScreenFVF);
  // A stride of 0 is what makes this draw invalid; the same call with the real stride succeeds
  // below.
  EXPECT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, 0), D3DERR_INVALIDCALL);
  ASSERT_EQ(device_->GetStreamSource(0, &bound, &offset, &stride), D3D_OK);
  EXPECT_EQ(bound, buffer) << "a refused draw leaves the stream";
  EXPECT_EQ(stride, sizeof(ScreenVertex));
  // GetStreamSource adds a reference to the buffer it returns, which the test has to give back.
  if (bound) bound->Release();

  // The vertices are all zero because only the stream state after the draw is examined, not its
  // pixels.
  EXPECT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(ScreenVertex)), D3D_OK);
  ASSERT_EQ(device_->GetStreamSource(0, &bound, &offset, &stride), D3D_OK);
  EXPECT_EQ(bound, nullptr);
  EXPECT_EQ(offset, 0u);
  EXPECT_EQ(stride, 0u);
  buffer->Release();
}

// MultiplyTransform is not recorded: while a state block records, it multiplies into the device's transform.
TEST_F(ResourceRules, MultiplyTransformWhileRecordingChangesTheDevicesTransform) {
  D3DMATRIX scale{}, translate{};
  scale._11 = 2, scale._22 = 2, scale._33 = 2, scale._44 = 1;
  translate._11 = translate._22 = translate._33 = translate._44 = 1;
  translate._41 = 5;
  ASSERT_EQ(device_->SetTransform(D3DTS_WORLD, &scale), D3D_OK);
  ASSERT_EQ(device_->BeginStateBlock(), D3D_OK);
  // The given matrix goes on the right of the current one. With row vectors, scale * translate has
  // _41 = 5, while translate * scale would have doubled it to 10, so the check below also fixes
  // the order.
  ASSERT_EQ(device_->MultiplyTransform(D3DTS_WORLD, &translate), D3D_OK);
  IDirect3DStateBlock9* block = nullptr;
  ASSERT_EQ(device_->EndStateBlock(&block), D3D_OK);
  D3DMATRIX now{};
  device_->GetTransform(D3DTS_WORLD, &now);
  EXPECT_EQ(now._11, 2.0f);
  EXPECT_EQ(now._41, 5.0f) << "scale, then translate";

  // The device now holds a matrix with _11 = 1. Had the block captured the product, Apply would
  // bring back the scale and _11 would read 2.
  ASSERT_EQ(device_->SetTransform(D3DTS_WORLD, &translate), D3D_OK);
  ASSERT_EQ(block->Apply(), D3D_OK);
  device_->GetTransform(D3DTS_WORLD, &now);
  EXPECT_EQ(now._11, 1.0f) << "the block recorded no transform";
  block->Release();
}

// A quad of pre-transformed vertices over (x0, y0)..(x1, y1) in one colour, as a triangle strip.
void WriteQuad(ScreenVertex* quad, float x0, float y0, float x1, float y1, D3DCOLOR colour) {
  const ScreenVertex corners[4] = {{x0, y0, 0, 1, colour, 0, 0, 0, 0, 0},
                                   {x1, y0, 0, 1, colour, 0, 0, 0, 0, 0},
                                   {x0, y1, 0, 1, colour, 0, 0, 0, 0, 0},
                                   {x1, y1, 0, 1, colour, 0, 0, 0, 0, 0}};
  // Writes exactly four vertices, so the target must have room for them. Building the corners on
  // the stack first means that locked buffer memory is only written, never read.
  std::memcpy(quad, corners, sizeof(corners));
}

// Dynamic buffers filled with NOOVERWRITE are drawn before they are unlocked: each draw sees what the lock
// holds so far, and writing on after a draw does not take away what the draw read.
TEST_F(ResourceRules, DrawsWhileBuffersAreLockedSeeWhatWasWrittenSoFar) {
  IDirect3DVertexBuffer9* vertices = nullptr;
  IDirect3DIndexBuffer9* indices = nullptr;
  // Room for two quads: vertices 0 to 3 are written under the first lock and 4 to 7 under the
  // second. Dynamic buffers cannot live in the managed pool, hence D3DPOOL_DEFAULT.
  ASSERT_EQ(device_->CreateVertexBuffer(8 * sizeof(ScreenVertex), D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, kScreenFVF,
                                        D3DPOOL_DEFAULT, &vertices, nullptr),
            D3D_OK);
  ASSERT_EQ(device_->CreateIndexBuffer(8 * sizeof(WORD), D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, D3DFMT_INDEX16,
                                       D3DPOOL_DEFAULT, &indices, nullptr),
            D3D_OK);
  DrawFlat();
  device_->SetFVF(kScreenFVF);
  device_->SetStreamSource(0, vertices, 0, sizeof(ScreenVertex));
  device_->SetIndices(indices);

  void* data = nullptr;
  ASSERT_EQ(vertices->Lock(0, 4 * sizeof(ScreenVertex), &data, D3DLOCK_DISCARD), D3D_OK);
  WriteQuad(static_cast<ScreenVertex*>(data), 0, 0, 10, 10, 0xFFFF0000);
  // The first lock is still open here, so the draw has to pick up the data without waiting for
  // Unlock.
  EXPECT_EQ(device_->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3D_OK);
  // A second lock on top of the first. NOOVERWRITE promises that vertices already used by a draw
  // are left alone, and the returned pointer starts at vertex 4, so WriteQuad fills the second
  // half.
  ASSERT_EQ(vertices->Lock(4 * sizeof(ScreenVertex), 4 * sizeof(ScreenVertex), &data, D3DLOCK_NOOVERWRITE), D3D_OK);
  WriteQuad(static_cast<ScreenVertex*>(data), 20, 0, 30, 10, 0xFF00FF00);
  ASSERT_EQ(indices->Lock(0, 0, &data, D3DLOCK_DISCARD), D3D_OK);
  // These indices select the second quad only, matching the minimum index of 4 and the count of 4
  // passed to the draw.
  const WORD strip[4] = {4, 5, 6, 7};
  std::memcpy(data, strip, sizeof(strip));
  EXPECT_EQ(device_->DrawIndexedPrimitive(D3DPT_TRIANGLESTRIP, 0, 4, 4, 0, 2), D3D_OK);
  EXPECT_EQ(indices->Unlock(), D3D_OK);
  EXPECT_EQ(vertices->Unlock(), D3D_OK);
  // The vertex buffer was locked twice, so it is unlocked twice, and both calls must succeed.
  EXPECT_EQ(vertices->Unlock(), D3D_OK);

  EXPECT_EQ(ReadPixel(5, 5), 0xFFFF0000u) << "drawn from the first lock";
  EXPECT_EQ(ReadPixel(25, 5), 0xFF00FF00u) << "drawn from the second lock, through a locked index buffer";
  // Stream and indices are unbound before the release so that the device does not keep holding the
  // buffers.
  device_->SetStreamSource(0, nullptr, 0, 0);
  device_->SetIndices(nullptr);
  vertices->Release();
  indices->Release();
}

// MinVertexIndex and NumVertices are a hint: a window larger than the buffer is drawn when the indices used
// stay inside it; indices that leave the buffer, or reach below vertex 0, are refused rather than read.
TEST_F(ResourceRules, IndexedDrawsAreCheckedByTheIndicesTheyUse) {
  IDirect3DVertexBuffer9* vertices = nullptr;
  IDirect3DIndexBuffer9* indices = nullptr;
  ASSERT_EQ(device_->CreateVertexBuffer(4 * sizeof(ScreenVertex), 0, kScreenFVF, D3DPOOL_MANAGED, &vertices, nullptr),
            D3D_OK);
  ASSERT_EQ(device_->CreateIndexBuffer(8 * sizeof(WORD), 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &indices, nullptr),
            D3D_OK);
  void* data = nullptr;
  ASSERT_EQ(vertices->Lock(0, 0, &data, 0), D3D_OK);
  WriteQuad(static_cast<ScreenVertex*>(data), 0, 0, 10, 10, 0xFF0000FF);
  vertices->Unlock();
  ASSERT_EQ(indices->Lock(0, 0, &data, 0), D3D_OK);
  // Two strip triangles read four indices, so StartIndex picks a window: 0 gives 0, 1, 2, 3; 2
  // gives 2, 3, 1, 2; and 4 gives 1, 2, 3, 9, whose last index is past the four vertices.
  const WORD list[8] = {0, 1, 2, 3, 1, 2, 3, 9};
  std::memcpy(data, list, sizeof(list));
  indices->Unlock();
  DrawFlat();
  device_->SetFVF(kScreenFVF);
  device_->SetStreamSource(0, vertices, 0, sizeof(ScreenVertex));
  device_->SetIndices(indices);
  struct Case {
    const char* What;
    // Added to every index before the check. With -2 and start 2, the indices 2, 3, 1, 2 become 0,
    // 1, -1, 0, and -1 lies below the buffer. With 2 and start 0 they become 2, 3, 4, 5, and the
    // last valid vertex is 3.
    INT BaseVertexIndex;
    UINT MinVertexIndex, NumVertices, StartIndex;
    HRESULT Expected;
  } cases[] = {
      {"window inside the buffer", 0, 0, 4, 0, D3D_OK},
      {"window past the buffer, indices inside", 0, 0, 100, 0, D3D_OK},
      {"base vertex taking an index below vertex 0", -2, 0, 4, 2, D3DERR_INVALIDCALL},
      {"base vertex moving the indices out", 2, 0, 100, 0, D3DERR_INVALIDCALL},
      {"an index past the buffer", 0, 0, 100, 4, D3DERR_INVALIDCALL},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(device_->DrawIndexedPrimitive(D3DPT_TRIANGLESTRIP, c.BaseVertexIndex, c.MinVertexIndex, c.NumVertices,
                                            c.StartIndex, 2),
              c.Expected)
        << c.What;
  }
  EXPECT_EQ(ReadPixel(5, 5), 0xFF0000FFu);
  device_->SetStreamSource(0, nullptr, 0, 0);
  device_->SetIndices(nullptr);
  vertices->Release();
  indices->Release();
}

// SetTexture takes a system-memory texture; with no copy on the GPU, its stage samples as one without a
// texture (stage 0 at its defaults gives the diffuse colour).
TEST_F(ResourceRules, SystemMemoryTexturesAreAcceptedAndSampleAsNoTexture) {
  IDirect3DTexture9* texture = nullptr;
  ASSERT_EQ(device_->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &texture, nullptr), D3D_OK);
  EXPECT_EQ(device_->SetTexture(0, texture), D3D_OK);
  IDirect3DBaseTexture9* bound = nullptr;
  ASSERT_EQ(device_->GetTexture(0, &bound), D3D_OK);
  EXPECT_EQ(bound, texture);
  // GetTexture adds a reference, so the pointer is released even though the test also holds the
  // texture itself.
  if (bound) bound->Release();
  DrawFlat();
  // The three channels differ and none is 0 or full, so a black, white or channel-swapped result
  // could not pass for the diffuse colour.
  DrawFullQuad(0xFF336699);
  EXPECT_EQ(ReadPixel(2, 2), 0xFF336699u);
  device_->SetTexture(0, nullptr);
  texture->Release();
}

} // namespace

namespace {

// A vertex buffer deleted while attributes still point at it: GL keeps those arrays enabled with no buffer
// behind them, which a draw reads as client memory at address 0 plus the offset. The next draw, which uses
// fewer attributes, must switch them off.
TEST_F(ResourceRules, DrawsGoOnAfterTheVertexBufferOfEarlierDrawsIsReleased) {
  struct TexturedVertex {
    float x, y, z, rhw;
    D3DCOLOR diffuse;
    float u, v;
  };
  // The flags must describe TexturedVertex field by field: four floats of position, the colour,
  // then one pair of texture coordinates, 28 bytes in all.
  const DWORD fvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;
  IDirect3DVertexBuffer9* buffer = nullptr;
  ASSERT_EQ(device_->CreateVertexBuffer(4 * sizeof(TexturedVertex), 0, fvf, D3DPOOL_MANAGED, &buffer, nullptr), D3D_OK);
  void* data = nullptr;
  ASSERT_EQ(buffer->Lock(0, 0, &data, 0), D3D_OK);
  const TexturedVertex quad[4] = {{-0.5f, -0.5f, 0, 1, 0xFFFF0000, 0, 0}, {639.5f, -0.5f, 0, 1, 0xFFFF0000, 1, 0},
                                  {-0.5f, 479.5f, 0, 1, 0xFFFF0000, 0, 1}, {639.5f, 479.5f, 0, 1, 0xFFFF0000, 1, 1}};
  std::memcpy(data, quad, sizeof(quad));
  buffer->Unlock();
  DrawFlat();
  device_->SetFVF(fvf);
  device_->SetStreamSource(0, buffer, 0, sizeof(TexturedVertex));
  // The texture gives the draw a use for the coordinates, so a third attribute is in play besides
  // position and colour. Being white, it leaves the red unchanged when multiplied.
  device_->SetTexture(0, MakeTexture(1, 1, {0xFFFFFFFF}));
  ASSERT_EQ(device_->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3D_OK);
  EXPECT_EQ(ReadPixel(320, 240), 0xFFFF0000u);
  // The stream must be unbound before the release: a buffer still held by the device would survive
  // it, and the situation under test would not arise.
  device_->SetStreamSource(0, nullptr, 0, 0);
  device_->SetTexture(0, nullptr);
  buffer->Release();

  const ColorVertex strip[4] = {{-1, 1, 0.5f, 0xFF00FF00}, {1, 1, 0.5f, 0xFF00FF00}, {-1, -1, 0.5f, 0xFF00FF00},
                                {1, -1, 0.5f, 0xFF00FF00}};
  // This format has position and colour but no texture coordinates, so the attribute used for them
  // earlier is the one that could stay enabled.
  device_->SetFVF(kColorFVF);
  EXPECT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, strip, sizeof(ColorVertex)), D3D_OK);
  EXPECT_EQ(ReadPixel(320, 240), 0xFF00FF00u) << "drawn without the released buffer's attributes";
  // Asks GL directly, because a stale array need not show in the pixels. 16 is the smallest number
  // of vertex attributes that desktop OpenGL guarantees, so these locations can be queried.
  for (GLuint location = 0; location < 16; ++location) {
    GLint enabled = 0, bound = 0;
    glGetVertexAttribiv(location, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
    glGetVertexAttribiv(location, GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING, &bound);
    // Only the combination is wrong: a disabled array may lack a buffer, and an enabled one is
    // fine as long as it has one.
    EXPECT_FALSE(enabled && !bound) << "attribute " << location << " reads no buffer";
  }
}

} // namespace
