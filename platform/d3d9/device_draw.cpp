// Draw calls, and bringing GL up to date with the dirty device state before each.
#include <algorithm>
#include <cstring>

#include "platform/d3d9/d3d_values.h"
#include "platform/d3d9/device.h"
#include "platform/d3d9/rect.h"

namespace {

// The table is indexed straight by the Direct3D value: D3DPT_POINTLIST is 1 and D3DPT_TRIANGLEFAN
// is 6, so entry 0 only fills the unused slot. There is no range check here; Draw rejects other
// types before it gets this far.
GLenum PrimitiveMode(D3DPRIMITIVETYPE type) {
  static const GLenum kModes[] = {GL_POINTS, GL_POINTS, GL_LINES, GL_LINE_STRIP, GL_TRIANGLES, GL_TRIANGLE_STRIP,
                                  GL_TRIANGLE_FAN};
  return kModes[type];
}

// Also gives the number of indices for indexed draws. Strips and fans share a vertex between
// neighbours: 4 triangles take 12 vertices as a list but 6 as a strip or fan, which is the default
// case.
UINT VertexCount(D3DPRIMITIVETYPE type, UINT primitives) {
  switch (type) {
    case D3DPT_POINTLIST:
      return primitives;
    case D3DPT_LINELIST:
      return primitives * 2;
    case D3DPT_LINESTRIP:
      return primitives + 1;
    case D3DPT_TRIANGLELIST:
      return primitives * 3;
    default:
      return primitives + 2;
  }
}

// Anything but D3DFMT_INDEX16 counts as 4 bytes, so a format that comes from the caller has to be
// checked first, as DrawIndexedPrimitiveUP does.
UINT IndexSize(D3DFORMAT format) { return format == D3DFMT_INDEX16 ? 2 : 4; }

// D3DCMP_LESSEQUAL is 4 and D3DCMP_NEVER is 1, so it becomes GL_NEVER + 3, which is GL_LEQUAL. A
// value outside the range passes every test.
GLenum CompareFunction(DWORD func) {
  // D3DCMP_NEVER..ALWAYS are GL_NEVER..GL_ALWAYS in the same order.
  return func >= D3DCMP_NEVER && func <= D3DCMP_ALWAYS ? GL_NEVER + (func - D3DCMP_NEVER) : GL_ALWAYS;
}

// The names cross over: GL_INCR and GL_DECR clamp like Direct3D's INCRSAT and DECRSAT, while
// Direct3D's plain INCR and DECR wrap around. Unlisted values keep the stencil as it is.
GLenum StencilOperation(DWORD op) {
  switch (op) {
    case D3DSTENCILOP_ZERO:
      return GL_ZERO;
    case D3DSTENCILOP_REPLACE:
      return GL_REPLACE;
    case D3DSTENCILOP_INCRSAT:
      return GL_INCR;
    case D3DSTENCILOP_DECRSAT:
      return GL_DECR;
    case D3DSTENCILOP_INVERT:
      return GL_INVERT;
    case D3DSTENCILOP_INCR:
      return GL_INCR_WRAP;
    case D3DSTENCILOP_DECR:
      return GL_DECR_WRAP;
    default:
      return GL_KEEP;
  }
}

// D3DBLEND_ONE has no case of its own and takes the default, as any unknown value does. The two
// BLENDFACTOR cases read the constant colour that ApplyBlend sets from D3DRS_BLENDFACTOR.
GLenum BlendFactor(DWORD blend) {
  switch (blend) {
    case D3DBLEND_ZERO:
      return GL_ZERO;
    case D3DBLEND_SRCCOLOR:
      return GL_SRC_COLOR;
    case D3DBLEND_INVSRCCOLOR:
      return GL_ONE_MINUS_SRC_COLOR;
    case D3DBLEND_SRCALPHA:
      return GL_SRC_ALPHA;
    case D3DBLEND_INVSRCALPHA:
      return GL_ONE_MINUS_SRC_ALPHA;
    case D3DBLEND_DESTALPHA:
      return GL_DST_ALPHA;
    case D3DBLEND_INVDESTALPHA:
      return GL_ONE_MINUS_DST_ALPHA;
    case D3DBLEND_DESTCOLOR:
      return GL_DST_COLOR;
    case D3DBLEND_INVDESTCOLOR:
      return GL_ONE_MINUS_DST_COLOR;
    case D3DBLEND_SRCALPHASAT:
      return GL_SRC_ALPHA_SATURATE;
    case D3DBLEND_BLENDFACTOR:
      return GL_CONSTANT_COLOR;
    case D3DBLEND_INVBLENDFACTOR:
      return GL_ONE_MINUS_CONSTANT_COLOR;
    default:
      return GL_ONE;
  }
}

GLenum BlendEquation(DWORD op) {
  switch (op) {
    case D3DBLENDOP_SUBTRACT:
      return GL_FUNC_SUBTRACT;
    case D3DBLENDOP_REVSUBTRACT:
      return GL_FUNC_REVERSE_SUBTRACT;
    case D3DBLENDOP_MIN:
      return GL_MIN;
    case D3DBLENDOP_MAX:
      return GL_MAX;
    default:
      return GL_FUNC_ADD;
  }
}

// BOTHSRCALPHA and BOTHINVSRCALPHA set both factors from the source blend alone.
void BlendFactors(DWORD src, DWORD dst, GLenum& srcFactor, GLenum& dstFactor) {
  if (src == D3DBLEND_BOTHSRCALPHA) {
    srcFactor = GL_SRC_ALPHA;
    dstFactor = GL_ONE_MINUS_SRC_ALPHA;
  } else if (src == D3DBLEND_BOTHINVSRCALPHA) {
    srcFactor = GL_ONE_MINUS_SRC_ALPHA;
    dstFactor = GL_SRC_ALPHA;
  } else {
    srcFactor = BlendFactor(src);
    dstFactor = BlendFactor(dst);
  }
}

// `mirrorOnce` says whether GL_MIRROR_CLAMP_TO_EDGE may be used; without it the texture goes on
// mirroring instead of clamping after the first mirror image. D3DTADDRESS_WRAP and unknown values
// repeat.
GLenum AddressMode(DWORD address, bool mirrorOnce) {
  switch (address) {
    case D3DTADDRESS_MIRROR:
      return GL_MIRRORED_REPEAT;
    case D3DTADDRESS_CLAMP:
      return GL_CLAMP_TO_EDGE;
    case D3DTADDRESS_BORDER:
      return GL_CLAMP_TO_BORDER;
    case D3DTADDRESS_MIRRORONCE:
      return mirrorOnce ? GL_MIRROR_CLAMP_TO_EDGE : GL_MIRRORED_REPEAT;
    default:
      return GL_REPEAT;
  }
}

// GL folds Direct3D's separate min and mip filters into one value: a linear min filter with a
// point mip filter gives GL_LINEAR_MIPMAP_NEAREST. Anisotropic counts as linear here, since its
// degree is a sampler parameter of its own.
GLenum MinFilter(DWORD min, DWORD mip) {
  bool linear = min == D3DTEXF_LINEAR || min == D3DTEXF_ANISOTROPIC;
  if (mip == D3DTEXF_NONE) return linear ? GL_LINEAR : GL_NEAREST;
  if (mip == D3DTEXF_POINT) return linear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
  return linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
}

// How GL reads one vertex element. Size is normally a component count but may also be the enum
// GL_BGRA, so it must not be used to work out byte sizes; DeclTypeSize serves for that.
struct AttributeFormat {
  GLint Size;
  GLenum Type;
  bool Normalized;
};

// The types ending in N, and D3DCOLOR, are normalized, so a byte of 255 reads as 1.0; the other
// integer types keep their numeric value. D3DDECLTYPE_FLOAT4 takes the default.
AttributeFormat FormatOfDeclType(BYTE type) {
  switch (type) {
    case D3DDECLTYPE_FLOAT1:
      return {1, GL_FLOAT, false};
    case D3DDECLTYPE_FLOAT2:
      return {2, GL_FLOAT, false};
    case D3DDECLTYPE_FLOAT3:
      return {3, GL_FLOAT, false};
    case D3DDECLTYPE_D3DCOLOR:
      return {GL_BGRA, GL_UNSIGNED_BYTE, true}; // bytes B, G, R, A in memory
    case D3DDECLTYPE_UBYTE4:
      return {4, GL_UNSIGNED_BYTE, false};
    case D3DDECLTYPE_SHORT2:
      return {2, GL_SHORT, false};
    case D3DDECLTYPE_SHORT4:
      return {4, GL_SHORT, false};
    case D3DDECLTYPE_UBYTE4N:
      return {4, GL_UNSIGNED_BYTE, true};
    case D3DDECLTYPE_SHORT2N:
      return {2, GL_SHORT, true};
    case D3DDECLTYPE_SHORT4N:
      return {4, GL_SHORT, true};
    case D3DDECLTYPE_USHORT2N:
      return {2, GL_UNSIGNED_SHORT, true};
    case D3DDECLTYPE_USHORT4N:
      return {4, GL_UNSIGNED_SHORT, true};
    case D3DDECLTYPE_UDEC3:
      // GL takes its packed 2_10_10_10 types only with four components, so the three-component
      // UDEC3 and DEC3N are declared with 4.
      return {4, GL_UNSIGNED_INT_2_10_10_10_REV, false};
    case D3DDECLTYPE_DEC3N:
      return {4, GL_INT_2_10_10_10_REV, true};
    case D3DDECLTYPE_FLOAT16_2:
      return {2, GL_HALF_FLOAT, false};
    case D3DDECLTYPE_FLOAT16_4:
      return {4, GL_HALF_FLOAT, false};
    default:
      return {4, GL_FLOAT, false};
  }
}

// The most one draw pushes to the uniform ring: the shared and the fixed-function vertex blocks and the three
// register files of each stage.
constexpr GLsizeiptr kDrawUniformBytes =
    sizeof(FixedConstants) + sizeof(FFVertexConstants) + 2 * sizeof(ShaderConstants);
// One push each for the two fixed blocks and one for each of the three banks of both shader
// stages, 8 in all. PrepareDraw reserves by this number, so a further push per draw must be added
// here and to the byte count above.
constexpr int kDrawUniformPushes = 2 + 2 * 3;

// Pushes the first `registers` of `bank` to the block `block` of a shader, which holds exactly those; nothing
// when the shader declares no such block.
template <class T, size_t N>
void PushBank(UniformRing& ring, GLuint binding, const std::string& block, const T (&bank)[N], UINT registers) {
  if (block.empty() || registers == 0) return;
  // The register count is cut to the size of the bank, so a shader that declares more registers
  // than the device holds does not make the push read past the array.
  ring.Push(binding, bank, static_cast<GLsizeiptr>(std::min<size_t>(registers, N) * sizeof(bank[0])));
}

// The usage index has to match in both cases: POSITIONT 0 feeds a POSITION 0 input but not
// POSITION 1.
bool SameSemantic(const D3DVERTEXELEMENT9& element, const ProgramInput& input) {
  if (element.UsageIndex != input.UsageIndex) return false;
  if (element.Usage == input.Usage) return true;
  // A pre-transformed position feeds a shader's position input and the other way round.
  auto position = [](BYTE usage) { return usage == D3DDECLUSAGE_POSITION || usage == D3DDECLUSAGE_POSITIONT; };
  return position(element.Usage) && position(input.Usage);
}

} // namespace

// The viewport and the scissor are set together because the point guard ties them: the wider
// viewport is right only while the scissor cuts it back. Either dirty flag therefore reruns all of
// this, and both are cleared at the end.
void Device::ApplyViewportAndScissor() {
  const D3DVIEWPORT9& vp = state_.Viewport;
  // Direct3D draws the visible part of a point sprite whose centre is off the viewport; GL drops the whole point.
  // Points therefore draw into a viewport widened by half the largest point on every side, cut back by the scissor.
  const GLint guard = PointGuard();
  // With a guard of 32, a 640x480 viewport at the origin becomes 704x544 at (-32, -32).
  // UpdateFixedConstants has to use the same guard for its scale factors, or geometry would be
  // stretched over the wider area.
  gl_.SetViewport(static_cast<GLint>(vp.X) - guard, static_cast<GLint>(vp.Y) - guard,
                  static_cast<GLsizei>(vp.Width) + 2 * guard, static_cast<GLsizei>(vp.Height) + 2 * guard);
  // An empty depth range still maps everything to MinZ, a little above it as Direct3D does.
  gl_.SetDepthRange(vp.MinZ, vp.MaxZ > vp.MinZ ? vp.MaxZ : vp.MinZ + 0.001);
  const bool scissor = state_.RenderStates[D3DRS_SCISSORTESTENABLE] != FALSE;
  if (scissor || guard) {
    // With a guard but no scissor test, the cut starts from the whole target and is narrowed to
    // the viewport below.
    RECT r = Intersect(scissor ? state_.ScissorRect : TargetRect(), TargetRect());
    if (guard)
      r = Intersect(r, RECT{static_cast<LONG>(vp.X), static_cast<LONG>(vp.Y), static_cast<LONG>(vp.X + vp.Width),
                            static_cast<LONG>(vp.Y + vp.Height)});
    // Rectangles that do not overlap can give a negative width or height, which glScissor refuses.
    // Clamped to 0, the scissor lets nothing through.
    gl_.SetScissor(true, r.left, r.top, std::max<LONG>(0, r.right - r.left), std::max<LONG>(0, r.bottom - r.top));
  } else {
    gl_.SetScissor(false, 0, 0, 0, 0);
  }
  dirty_ &= ~(kDirtyViewport | kDirtyScissor);
}

void Device::ApplyBlend() {
  const DWORD* rs = state_.RenderStates;
  GLBlendState blend;
  blend.Enable = rs[D3DRS_ALPHABLENDENABLE] != FALSE;
  BlendFactors(rs[D3DRS_SRCBLEND], rs[D3DRS_DESTBLEND], blend.SrcRgb, blend.DstRgb);
  blend.EquationRgb = BlendEquation(rs[D3DRS_BLENDOP]);
  if (rs[D3DRS_SEPARATEALPHABLENDENABLE]) {
    BlendFactors(rs[D3DRS_SRCBLENDALPHA], rs[D3DRS_DESTBLENDALPHA], blend.SrcAlpha, blend.DstAlpha);
    blend.EquationAlpha = BlendEquation(rs[D3DRS_BLENDOPALPHA]);
  } else {
    // Without separate alpha blending the alpha channel follows the colour factors as already
    // translated, so a BOTHSRCALPHA source sets both alpha factors too.
    blend.SrcAlpha = blend.SrcRgb;
    blend.DstAlpha = blend.DstRgb;
    blend.EquationAlpha = blend.EquationRgb;
  }
  ColorToFloats(rs[D3DRS_BLENDFACTOR], blend.Color);
  gl_.SetBlend(blend);
  dirty_ &= ~kDirtyBlend;
}

void Device::ApplyDepthStencil() {
  const DWORD* rs = state_.RenderStates;
  // Any value but D3DZB_FALSE switches the test on, D3DZB_USEW included, but only while a depth
  // surface is attached. Depth writes below hang on the same condition.
  bool depth = rs[D3DRS_ZENABLE] != D3DZB_FALSE && depthStencil_;
  gl_.SetDepth(depth, CompareFunction(rs[D3DRS_ZFUNC]), depth && rs[D3DRS_ZWRITEENABLE]);
  bool stencil = rs[D3DRS_STENCILENABLE] && DepthHasStencil();
  GLStencilFace front;
  front.Func = CompareFunction(rs[D3DRS_STENCILFUNC]);
  // Stencil values have 8 bits, so higher bits of the reference are dropped: 0x1FF compares as
  // 0xFF.
  front.Ref = static_cast<GLint>(rs[D3DRS_STENCILREF] & 0xFF);
  front.ReadMask = rs[D3DRS_STENCILMASK];
  front.WriteMask = rs[D3DRS_STENCILWRITEMASK];
  front.Fail = StencilOperation(rs[D3DRS_STENCILFAIL]);
  front.DepthFail = StencilOperation(rs[D3DRS_STENCILZFAIL]);
  front.Pass = StencilOperation(rs[D3DRS_STENCILPASS]);
  // The back face starts as a copy because Direct3D has CCW states only for the function and the
  // three operations. Reference and masks stay shared by both faces.
  GLStencilFace back = front;
  // Two-sided stencil: counter-clockwise triangles, GL's back faces on our targets, use the CCW states.
  if (rs[D3DRS_TWOSIDEDSTENCILMODE]) {
    back.Func = CompareFunction(rs[D3DRS_CCW_STENCILFUNC]);
    back.Fail = StencilOperation(rs[D3DRS_CCW_STENCILFAIL]);
    back.DepthFail = StencilOperation(rs[D3DRS_CCW_STENCILZFAIL]);
    back.Pass = StencilOperation(rs[D3DRS_CCW_STENCILPASS]);
  }
  gl_.SetStencil(stencil, front, back);
  dirty_ &= ~kDirtyDepthStencil;
}

void Device::ApplyRasterizer() {
  const DWORD* rs = state_.RenderStates;
  // Targets are stored top row first, which mirrors y: a triangle clockwise on screen is counter-clockwise
  // in GL, GL's default front face. Direct3D's CCW culling therefore culls GL's back faces.
  DWORD cull = rs[D3DRS_CULLMODE];
  // D3DCULL_NONE turns culling off, and the face passed along with it then has no effect.
  gl_.SetCull(cull == D3DCULL_CW || cull == D3DCULL_CCW, cull == D3DCULL_CW ? GL_FRONT : GL_BACK);
  DWORD fill = rs[D3DRS_FILLMODE];
  gl_.SetPolygonMode(fill == D3DFILL_POINT ? GL_POINT : fill == D3DFILL_WIREFRAME ? GL_LINE : GL_FILL);
  // The slope-scaled part of the depth bias; the constant part is added by the position fix-up.
  gl_.SetPolygonOffset(FloatFromBits(rs[D3DRS_SLOPESCALEDEPTHBIAS]), 0.0f);
  // Direct3D takes the colour of a flat-shaded triangle from its first vertex, GL by default from
  // the last.
  gl_.SetProvokingFirst(rs[D3DRS_SHADEMODE] == D3DSHADE_FLAT);
  gl_.SetColorMask(rs[D3DRS_COLORWRITEENABLE] & 0xF);
  dirty_ &= ~kDirtyRasterizer;
}

void Device::ApplyTexturesAndSamplers() {
  // One bit per unit, set when its texture, its sampler or both need work. With textures 0b0101
  // and samplers 0b0100, unit 0 gets a texture, unit 2 gets both, and the loop ends there because
  // nothing is pending.
  uint32_t pending = dirtyTextures_ | dirtySamplers_;
  for (int unit = 0; pending && unit < kMaxSamplers; ++unit) {
    uint32_t bit = 1u << unit;
    if (!(pending & bit)) continue;
    pending &= ~bit;
    const DWORD* ss = state_.SamplerStates[unit];
    // This branch also reads the MIPFILTER and MAXMIPLEVEL sampler states. A change to either
    // reaches the texture only if the unit's texture bit is set as well as its sampler bit.
    if (dirtyTextures_ & bit) {
      TextureStorage* texture = state_.Textures[unit].Get();
      if (texture && texture->Sampleable()) {
        // Without mip filtering Direct3D samples level 0, whatever MAXMIPLEVEL says.
        texture->PrepareForSampling(ss[D3DSAMP_MIPFILTER] == D3DTEXF_NONE ? 0 : ss[D3DSAMP_MAXMIPLEVEL]);
        gl_.BindTexture(unit, texture->Target(), texture->Name());
      } else {
        // Nothing here records which target the unit's last texture used, so both the 2D and the
        // cube map binding are cleared.
        gl_.BindTexture(unit, GL_TEXTURE_2D, 0);
        gl_.BindTexture(unit, GL_TEXTURE_CUBE_MAP, 0);
      }
    }
    if (dirtySamplers_ & bit) {
      GLuint sampler = samplers_[unit];
      DWORD mag = ss[D3DSAMP_MAGFILTER];
      glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER,
                          mag == D3DTEXF_LINEAR || mag == D3DTEXF_ANISOTROPIC ? GL_LINEAR : GL_NEAREST);
      glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, MinFilter(ss[D3DSAMP_MINFILTER], ss[D3DSAMP_MIPFILTER]));
      glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, AddressMode(ss[D3DSAMP_ADDRESSU], mirrorOnce_));
      glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, AddressMode(ss[D3DSAMP_ADDRESSV], mirrorOnce_));
      glSamplerParameteri(sampler, GL_TEXTURE_WRAP_R, AddressMode(ss[D3DSAMP_ADDRESSW], mirrorOnce_));
      float border[4];
      ColorToFloats(ss[D3DSAMP_BORDERCOLOR], border);
      glSamplerParameterfv(sampler, GL_TEXTURE_BORDER_COLOR, border);
      glSamplerParameterf(sampler, GL_TEXTURE_LOD_BIAS, FloatFromBits(ss[D3DSAMP_MIPMAPLODBIAS]));
      if (anisotropic_) {
        bool anisotropic = ss[D3DSAMP_MINFILTER] == D3DTEXF_ANISOTROPIC || mag == D3DTEXF_ANISOTROPIC;
        // GL rejects an anisotropy below 1, so a MAXANISOTROPY of 0 is raised to 1. Passing 1.0
        // for the other filters undoes a higher value left in this sampler object earlier.
        float amount = anisotropic ? static_cast<float>(std::max<DWORD>(1, ss[D3DSAMP_MAXANISOTROPY])) : 1.0f;
        glSamplerParameterf(sampler, GL_TEXTURE_MAX_ANISOTROPY_EXT, amount);
      }
      gl_.Count();
    }
  }
  dirtyTextures_ = dirtySamplers_ = 0;
}

// Rebuilds the block shared by the shaders from device state and pushes all of it, whichever
// member changed. It depends on PointGuard() and drawingPoints_ besides the render states, so
// PrepareDraw marks it dirty when draws switch between points and other primitives.
void Device::UpdateFixedConstants() {
  const DWORD* rs = state_.RenderStates;
  FixedConstants& f = fixed_;
  // Direct3D multiplies row vectors from the left, so the order is world, then view, then
  // projection.
  D3DMATRIX worldView = MultiplyMatrices(state_.Transforms[D3DTS_WORLD], state_.Transforms[D3DTS_VIEW]);
  f.WorldView = worldView;
  f.WorldViewProj = MultiplyMatrices(worldView, state_.Transforms[D3DTS_PROJECTION]);
  const D3DVIEWPORT9& vp = state_.Viewport;
  float shift = 1.0f - 2.0f * fillOffset_;
  const float guard = static_cast<float>(PointGuard());
  const float width = static_cast<float>(vp.Width), height = static_cast<float>(vp.Height);
  // Clip space is 2 wide, so 1 / width is half a pixel. The shift therefore comes to 0.5 -
  // fillOffset_ pixels: with fillOffset_ 0 and 640 pixels it is 1/640, with 0.1 it is 0.8/640, or
  // 0.4 pixels. The guard belongs in the divisor because GL maps clip space onto the widened
  // viewport.
  f.PosFixup[0] = shift / (width + 2 * guard);
  f.PosFixup[1] = shift / (height + 2 * guard);
  // Shrinks positions by as much as the guard widens the viewport: 640 pixels with a guard of 32
  // give 640/704, about 0.909. Without a guard the factor is 1.
  f.ClipScale[0] = width / (width + 2 * guard);
  f.ClipScale[1] = height / (height + 2 * guard);
  // Pre-transformed z is kept only with depth testing; without it Direct3D does not clip on z either.
  f.PosFixup[2] = rs[D3DRS_ZENABLE] != D3DZB_FALSE ? 1.0f : 0.0f;
  // Direct3D adds DEPTHBIAS to the depth in depth-buffer units, the same for every depth format; GL's
  // polygon offset counts in steps its driver chooses per format. The position fix-up adds it exactly (and only
  // with a depth test: without one it changes nothing but clipping).
  f.PosFixup[3] = rs[D3DRS_ZENABLE] != D3DZB_FALSE ? FloatFromBits(rs[D3DRS_DEPTHBIAS]) : 0.0f;
  f.Viewport[0] = static_cast<float>(vp.X);
  f.Viewport[1] = static_cast<float>(vp.Y);
  f.Viewport[2] = static_cast<float>(vp.Width);
  f.Viewport[3] = static_cast<float>(vp.Height);
  ColorToFloats(rs[D3DRS_FOGCOLOR], f.FogColor);
  f.FogParams[0] = FloatFromBits(rs[D3DRS_FOGSTART]);
  f.FogParams[1] = FloatFromBits(rs[D3DRS_FOGEND]);
  f.FogParams[2] = FloatFromBits(rs[D3DRS_FOGDENSITY]);
  f.PointParams[0] = FloatFromBits(rs[D3DRS_POINTSIZE]);
  f.PointParams[1] = FloatFromBits(rs[D3DRS_POINTSIZE_MIN]);
  // The application's maximum is also held to maxPointSize_, so the shaders never see a larger
  // limit than that.
  f.PointParams[2] = std::min(FloatFromBits(rs[D3DRS_POINTSIZE_MAX]), maxPointSize_);
  f.PointParams[3] = drawingPoints_ ? 1.0f : 0.0f;
  // Kept on the 0 to 255 scale, not divided down to 0 to 1, so whatever compares against it must
  // scale alpha to match.
  f.AlphaRef[0] = static_cast<float>(rs[D3DRS_ALPHAREF] & 0xFF);
  for (int stage = 0; stage < kMaxTextureStages; ++stage) {
    const DWORD* ss = state_.StageStates[stage];
    ColorToFloats(ss[D3DTSS_CONSTANT], f.StageConstant[stage]);
    // The four matrix states have consecutive numbers, from D3DTSS_BUMPENVMAT00 to
    // D3DTSS_BUMPENVMAT11, which lets one index walk them in row order.
    for (int i = 0; i < 4; ++i) f.BumpEnvMat[stage][i] = FloatFromBits(ss[D3DTSS_BUMPENVMAT00 + i]);
    f.BumpEnvLum[stage][0] = FloatFromBits(ss[D3DTSS_BUMPENVLSCALE]);
    f.BumpEnvLum[stage][1] = FloatFromBits(ss[D3DTSS_BUMPENVLOFFSET]);
  }
  uniforms_->Push(kFixedBlockBinding, &fixed_, sizeof(FixedConstants));
  gl_.Count();
  dirty_ &= ~kDirtyFixedConstants;
}

// A uniform of the program, set again only when it differs from what this program was last given.
void Device::ApplyTextureFactor() {
  const DWORD factor = state_.RenderStates[D3DRS_TEXTUREFACTOR];
  LinkedProgram& program = *program_;
  // A negative location means the program does not use the factor. GL keeps uniform values per
  // program, so the last value is remembered there and survives switching away and back.
  // TextureFactorSet makes the first call upload even if the stored field happens to equal the
  // factor.
  if (program.TextureFactorLocation < 0 || (program.TextureFactorSet && program.TextureFactor == factor)) return;
  float value[4];
  ColorToFloats(factor, value);
  // glUniform4fv writes to the program in use, so this has to run after SelectProgram has made
  // program_ current.
  glUniform4fv(program.TextureFactorLocation, 1, value);
  program.TextureFactor = factor;
  program.TextureFactorSet = true;
  gl_.Count();
}

void Device::UpdateFixedVertexConstants() {
  FillFFVertexConstants(state_, fixedVertex_);
  uniforms_->Push(kFixedVertexBlockBinding, &fixedVertex_, sizeof(FFVertexConstants));
  gl_.Count();
  dirty_ &= ~kDirtyFixedVertexConstants;
}

void Device::UploadShaderConstants() {
  // Lets one loop serve both stages. Dirty is a reference, so clearing it clears the device's own
  // flag.
  struct Upload {
    bool& Dirty;
    GLuint FirstBinding;
    const ShaderConstants& Values;
    const ShaderCode* Code; // null: no shader bound for the stage
  };
  VertexShader* vertex = state_.VertexShaderObject.Get();
  PixelShader* pixel = state_.PixelShaderObject.Get();
  Upload uploads[2] = {
      {vertexConstantsDirty_, kVertexFloatBinding, state_.VertexConstants, vertex ? &vertex->Code() : nullptr},
      {pixelConstantsDirty_, kPixelFloatBinding, state_.PixelConstants, pixel ? &pixel->Code() : nullptr}};
  for (Upload& upload : uploads) {
    // A stage without a shader keeps its flag, so its constants go up at the first draw that has
    // one bound.
    if (!upload.Dirty || !upload.Code) continue;
    // Switching shaders marks the stage dirty, so banks skipped here are pushed before a shader reads them.
    const ShaderCode& code = *upload.Code;
    // Each stage owns three consecutive binding points, for floats, integers and booleans in that
    // order, counted from its first.
    PushBank(*uniforms_, upload.FirstBinding, code.FloatBlock, upload.Values.Float, code.FloatRegisters);
    PushBank(*uniforms_, upload.FirstBinding + 1, code.IntBlock, upload.Values.Int, code.IntRegisters);
    PushBank(*uniforms_, upload.FirstBinding + 2, code.BoolBlock, upload.Values.Bool, code.BoolRegisters);
    gl_.Count();
    upload.Dirty = false;
  }
}

// Finds the program for the bound shaders, the shade mode and whether points are drawn, and makes
// it current. program_ points at the object LinkProgram returned, so that object has to stay at
// its address while it is selected.
void Device::SelectProgram() {
  dirty_ &= ~kDirtyProgram;
  PixelShader* pixelShader = state_.PixelShaderObject.Get();
  bool flat = state_.RenderStates[D3DRS_SHADEMODE] == D3DSHADE_FLAT;
  LinkedProgram& linked = LinkProgram(state_.VertexShaderObject.Get(), pixelShader, drawingPoints_, flat);
  // Another program may place its inputs at other locations, so the vertex attributes are set up
  // again.
  if (&linked != program_) {
    program_ = &linked;
    dirty_ |= kDirtyVertexInput;
  }
  // Name 0 marks a program that failed to build. GL then keeps the previous one, and PrepareDraw
  // refuses the draw; as the dirty flag is already clear, later draws are refused too without
  // linking again until something sets it.
  if (linked.Name) gl_.UseProgram(linked.Name);
}

// Gives the buffer, offset and stride a stream reads from. During a user-pointer draw stream 0 is
// the uploaded user data, whatever the application has bound there. Returns false for an unset
// stream and leaves the outputs alone.
bool Device::StreamBinding(UINT stream, GLuint& buffer, UINT& offset, UINT& stride) const {
  if (drawingUserPointer_ && stream == 0) {
    buffer = userVertexBuffer_;
    offset = 0;
    stride = userPointerStride_;
    return true;
  }
  const StreamSource& source = state_.Streams[stream];
  if (!source.Buffer) return false;
  buffer = source.Buffer->Name();
  offset = source.Offset;
  stride = source.Stride;
  return true;
}

void Device::ApplyVertexInput() {
  const std::vector<D3DVERTEXELEMENT9>& elements = state_.Declaration->Elements();
  // One bit per attribute location that gets data, which needs locations below 32.
  uint32_t used = 0;
  for (const ProgramInput& input : program_->Inputs) {
    for (const D3DVERTEXELEMENT9& element : elements) {
      if (!SameSemantic(element, input)) continue;
      GLStateCache::Attribute attribute;
      UINT offset = 0, stride = 0;
      // The element matches but its stream has no buffer, so the search stops and the input is
      // left to GL's constant value.
      if (!StreamBinding(element.Stream, attribute.Buffer, offset, stride)) break;
      AttributeFormat format = FormatOfDeclType(element.Type);
      attribute.Enabled = true;
      attribute.Size = format.Size;
      attribute.Type = format.Type;
      attribute.Normalized = format.Normalized;
      attribute.Stride = static_cast<GLsizei>(stride);
      // A stream offset of 64 and an element offset of 12 give 76. The first or base vertex is not
      // included, because the draw call passes it; consecutive draws from different start vertices
      // can thus share this setup.
      attribute.Offset = offset + element.Offset;
      gl_.SetAttribute(input.Location, attribute);
      used |= 1u << input.Location;
      break;
    }
  }
  // Inputs without data read GL's constant (0, 0, 0, 1).
  for (GLuint location = 0; location < GLStateCache::kMaxAttributes; ++location) {
    if (!(used & (1u << location))) gl_.SetAttribute(location, GLStateCache::Attribute{});
  }
  dirty_ &= ~kDirtyVertexInput;
}

// Brings GL up to date for one draw and returns false if there is no usable program. The program
// comes first, since it decides the texture factor's location and can make the vertex input dirty.
// The uniform space is reserved before the first push, because a new buffer makes every block
// dirty.
bool Device::PrepareDraw(D3DPRIMITIVETYPE type) {
  bool points = type == D3DPT_POINTLIST;
  if (points != drawingPoints_) {
    drawingPoints_ = points;
    // The point guard can change with the primitive type, and it enters the viewport, the scissor
    // and the shared constants alike.
    dirty_ |= kDirtyViewport | kDirtyScissor | kDirtyFixedConstants;
    if (state_.RenderStates[D3DRS_POINTSPRITEENABLE]) dirty_ |= kDirtyProgram;
  }
  ApplyFramebuffer();
  if (dirty_ & kDirtyProgram) SelectProgram();
  // Leaving here keeps the remaining dirty flags set, so a later draw with a working program still
  // applies those states.
  if (!program_ || !program_->Name) return false;
  ApplyTextureFactor();
  if (dirty_ & (kDirtyViewport | kDirtyScissor)) ApplyViewportAndScissor();
  if (dirty_ & kDirtyBlend) ApplyBlend();
  if (dirty_ & kDirtyDepthStencil) ApplyDepthStencil();
  if (dirty_ & kDirtyRasterizer) ApplyRasterizer();
  // Without clipping, transformed geometry in front of the near plane or behind the far plane is still drawn;
  // pre-transformed geometry outside the depth range is clipped all the same, as hardware vertex processing does.
  const bool preTransformed = !state_.VertexShaderObject && state_.Declaration->Layout().PositionT;
  // Set on every draw without a dirty flag, because it depends on a render state, the bound vertex
  // shader and the declaration together.
  gl_.SetDepthClamp(!state_.RenderStates[D3DRS_CLIPPING] && !preTransformed);
  // Reserved up front so the ring never wraps between two pushes of one draw.
  if (uniforms_->Reserve(kDrawUniformBytes, kDrawUniformPushes)) {
    // A fresh buffer: every block bound to the old one reads undefined data until pushed again.
    dirty_ |= kDirtyFixedConstants | kDirtyFixedVertexConstants;
    vertexConstantsDirty_ = pixelConstantsDirty_ = true;
  }
  if (dirty_ & kDirtyFixedConstants) UpdateFixedConstants();
  // Only the fixed-function vertex stage reads these; they wait while a vertex shader is bound.
  if ((dirty_ & kDirtyFixedVertexConstants) && !state_.VertexShaderObject) UpdateFixedVertexConstants();
  UploadShaderConstants();
  if (dirtyTextures_ | dirtySamplers_) ApplyTexturesAndSamplers();
  if (dirty_ & kDirtyVertexInput) ApplyVertexInput();
  return true;
}

// Tells whether every element of the declaration stays inside its buffer for the given vertices.
// Needs a declaration and at least one vertex, as the last vertex is found by subtracting 1. Unset
// streams are skipped, since no buffer is read for them.
bool Device::VertexRangeFits(UINT firstVertex, UINT vertexCount) const {
  for (const D3DVERTEXELEMENT9& element : state_.Declaration->Elements()) {
    GLuint buffer = 0;
    UINT offset = 0, stride = 0;
    if (!StreamBinding(element.Stream, buffer, offset, stride)) continue;
    // The last vertex counts only up to the end of the element, not for its full stride. Vertices
    // 10 to 13 with stride 24 and a FLOAT3 at offset 12 end at 13 * 24 + 12 + 12 = 336 bytes. The
    // product is 64-bit so that large strides do not wrap.
    uint64_t end = offset + static_cast<uint64_t>(firstVertex + vertexCount - 1) * stride + element.Offset +
                   DeclTypeSize(element.Type);
    // For user data the size follows from the same range, so the test fails only for an element
    // that reaches past the stride, such as 12 bytes at offset 20 with stride 24.
    uint64_t size = drawingUserPointer_ && element.Stream == 0
                        ? static_cast<uint64_t>(firstVertex + vertexCount) * stride
                        : state_.Streams[element.Stream].Buffer->Size();
    if (end > size) return false;
  }
  return true;
}

void Device::FlushLockedBuffers(bool indexed) {
  for (const D3DVERTEXELEMENT9& element : state_.Declaration->Elements()) {
    // Stream 0 of a user-pointer draw reads the device's own buffer, so the one the application
    // bound there is not touched.
    if (drawingUserPointer_ && element.Stream == 0) continue;
    if (VertexBuffer* buffer = state_.Streams[element.Stream].Buffer.Get()) buffer->Storage().FlushLock();
  }
  if (indexed && state_.Indices) state_.Indices->Storage().FlushLock();
}

// Scans the indices for the vertices a draw really uses. Indices 4, 9 and 6 with base vertex 100
// give first vertex 104 and a count of 6. The caller must have checked that an index buffer is set
// and that the index range lies inside it; on failure the outputs stay unchanged.
bool Device::UsedVertexRange(INT baseVertex, UINT startIndex, UINT indexCount, UINT& firstVertex,
                             UINT& vertexCount) const {
  const IndexBuffer& indices = *state_.Indices.Get();
  const BYTE* data = indices.Storage().Contents() + static_cast<size_t>(startIndex) * IndexSize(indices.Format());
  uint32_t lowest = UINT32_MAX, highest = 0;
  for (UINT i = 0; i < indexCount; ++i) {
    uint32_t index = 0;
    if (indices.Format() == D3DFMT_INDEX16) {
      uint16_t value;
      std::memcpy(&value, data + i * 2, 2);
      index = value;
    } else {
      std::memcpy(&index, data + i * 4, 4);
    }
    lowest = std::min(lowest, index);
    highest = std::max(highest, index);
  }
  // Worked out in 64 bits because the base may be negative: base -100 with lowest index 40 gives
  // -60, which is refused. The upper bound keeps first vertex plus count within 32 bits.
  int64_t first = static_cast<int64_t>(baseVertex) + lowest;
  if (indexCount == 0 || first < 0 || first + (highest - lowest) >= UINT32_MAX) return false;
  firstVertex = static_cast<UINT>(first);
  vertexCount = highest - lowest + 1;
  return true;
}

// The common end of all four draw entry points. The vertex range serves only to check the buffers
// in an indexed draw; the number of vertices or indices sent to GL comes from the primitive count.
// An indexBuffer of 0 means a draw without indices.
HRESULT Device::Draw(D3DPRIMITIVETYPE type, UINT primitiveCount, UINT firstVertex, UINT vertexCount,
                     GLuint indexBuffer, GLenum indexType, UINT startIndex, INT baseVertex) {
  LayerTime::Scope timed(time_);
  if (type < D3DPT_POINTLIST || type > D3DPT_TRIANGLEFAN || !state_.Declaration) return D3DERR_INVALIDCALL;
  // Leaves before the range check, which cannot handle an empty range.
  if (primitiveCount == 0) return D3D_OK;
  if (!VertexRangeFits(firstVertex, vertexCount)) return D3DERR_INVALIDCALL;
  FlushLockedBuffers(indexBuffer != 0 && !drawingUserPointer_);
  // A program that fails to build draws nothing, and the draw says so (the failure was logged once).
  if (!PrepareDraw(type)) return D3DERR_INVALIDCALL;
  UINT count = VertexCount(type, primitiveCount);
  if (indexBuffer) {
    gl_.BindElementBuffer(indexBuffer);
    UINT indexSize = indexType == GL_UNSIGNED_SHORT ? 2 : 4;
    // With an element buffer bound, GL takes the pointer as a byte offset: start index 300 with
    // 16-bit indices becomes 600.
    glDrawElementsBaseVertex(PrimitiveMode(type), static_cast<GLsizei>(count), indexType,
                             reinterpret_cast<const void*>(static_cast<uintptr_t>(startIndex) * indexSize),
                             baseVertex);
  } else {
    glDrawArrays(PrimitiveMode(type), static_cast<GLint>(firstVertex), static_cast<GLsizei>(count));
  }
  gl_.Count();
  renderTarget_->MarkWritten();
  return D3D_OK;
}

HRESULT Device::DrawPrimitive(D3DPRIMITIVETYPE PrimitiveType, UINT StartVertex, UINT PrimitiveCount) {
  if (PrimitiveType < D3DPT_POINTLIST || PrimitiveType > D3DPT_TRIANGLEFAN) return D3DERR_INVALIDCALL;
  return Draw(PrimitiveType, PrimitiveCount, StartVertex, VertexCount(PrimitiveType, PrimitiveCount), 0, 0, 0, 0);
}

HRESULT Device::DrawIndexedPrimitive(D3DPRIMITIVETYPE PrimitiveType, INT BaseVertexIndex, UINT MinVertexIndex,
                                     UINT NumVertices, UINT startIndex, UINT primCount) {
  IndexBuffer* indices = state_.Indices.Get();
  if (!indices || PrimitiveType < D3DPT_POINTLIST || PrimitiveType > D3DPT_TRIANGLEFAN) return D3DERR_INVALIDCALL;
  UINT indexSize = IndexSize(indices->Format());
  D3DINDEXBUFFER_DESC desc;
  indices->GetDesc(&desc);
  UINT indexCount = VertexCount(PrimitiveType, primCount);
  // Summed in 64 bits so that a huge start index cannot wrap round and pass. Start index 30 and 10
  // listed triangles with 16-bit indices need (30 + 30) * 2 = 120 bytes.
  if ((static_cast<uint64_t>(startIndex) + indexCount) * indexSize > desc.Size) return D3DERR_INVALIDCALL;
  if (NumVertices == 0 && primCount > 0) return D3DERR_INVALIDCALL;
  // MinVertexIndex and NumVertices are the caller's hint of the vertices used. A window that leaves the
  // streams is still drawn when the indices actually used stay inside them; anything else would read past
  // the buffers.
  int64_t windowStart = static_cast<int64_t>(BaseVertexIndex) + MinVertexIndex;
  UINT firstVertex = static_cast<UINT>(windowStart);
  // Testing windowStart first makes the cast above meaningful, and the upper limit keeps the
  // 32-bit sum in VertexRangeFits from wrapping. The declaration is tested before VertexRangeFits
  // dereferences it; Draw refuses a missing one later.
  bool windowFits = windowStart >= 0 && windowStart + NumVertices <= UINT32_MAX && state_.Declaration &&
                    VertexRangeFits(firstVertex, NumVertices);
  // The indices are scanned only when the hint fails, as that costs a pass over all of them. The
  // range found replaces the hint, and Draw checks it against the streams.
  if (!windowFits && primCount > 0 &&
      !UsedVertexRange(BaseVertexIndex, startIndex, indexCount, firstVertex, NumVertices)) {
    return D3DERR_INVALIDCALL;
  }
  return Draw(PrimitiveType, primCount, firstVertex, NumVertices, indices->Name(),
              indexSize == 2 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT, startIndex, BaseVertexIndex);
}

// Uploads the caller's vertices and draws them as stream 0. glBufferData copies the data, so the
// caller's memory is not needed after the return. An indexType of 0 means no indices; otherwise
// userIndexBuffer_ must already hold them.
HRESULT Device::DrawUserVertices(const void* vertices, GLsizeiptr vertexBytes, UINT stride, D3DPRIMITIVETYPE type,
                                 UINT primitiveCount, UINT firstVertex, UINT vertexCount, GLenum indexType) {
  LayerTime::Scope timed(time_);
  gl_.BindArrayBuffer(userVertexBuffer_);
  glBufferData(GL_ARRAY_BUFFER, vertexBytes, vertices, GL_STREAM_DRAW);
  gl_.Count();
  drawingUserPointer_ = true;
  userPointerStride_ = stride;
  // The attributes have to move to the user buffer for this draw, and the same flag after it moves
  // them back to the application's streams.
  dirty_ |= kDirtyVertexInput;
  HRESULT hr = Draw(type, primitiveCount, firstVertex, vertexCount, indexType ? userIndexBuffer_ : 0, indexType, 0, 0);
  drawingUserPointer_ = false;
  // As in Direct3D, a draw leaves stream 0 unset, with offset and stride 0; a refused one leaves it as it was.
  if (SUCCEEDED(hr)) state_.Streams[0] = StreamSource{};
  dirty_ |= kDirtyVertexInput;
  return hr;
}

HRESULT Device::DrawPrimitiveUP(D3DPRIMITIVETYPE PrimitiveType, UINT PrimitiveCount,
                                const void* pVertexStreamZeroData, UINT VertexStreamZeroStride) {
  if (!pVertexStreamZeroData || VertexStreamZeroStride == 0 || PrimitiveType < D3DPT_POINTLIST ||
      PrimitiveType > D3DPT_TRIANGLEFAN) {
    return D3DERR_INVALIDCALL;
  }
  UINT vertices = VertexCount(PrimitiveType, PrimitiveCount);
  // Two listed triangles with a stride of 20 upload 6 * 20 = 120 bytes.
  return DrawUserVertices(pVertexStreamZeroData, static_cast<GLsizeiptr>(vertices) * VertexStreamZeroStride,
                          VertexStreamZeroStride, PrimitiveType, PrimitiveCount, 0, vertices, 0);
}

HRESULT Device::DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE PrimitiveType, UINT MinVertexIndex, UINT NumVertices,
                                       UINT PrimitiveCount, const void* pIndexData, D3DFORMAT IndexDataFormat,
                                       const void* pVertexStreamZeroData, UINT VertexStreamZeroStride) {
  if (!pIndexData || !pVertexStreamZeroData || VertexStreamZeroStride == 0 ||
      (IndexDataFormat != D3DFMT_INDEX16 && IndexDataFormat != D3DFMT_INDEX32) || PrimitiveType < D3DPT_POINTLIST ||
      PrimitiveType > D3DPT_TRIANGLEFAN) {
    return D3DERR_INVALIDCALL;
  }
  UINT indexSize = IndexSize(IndexDataFormat);
  UINT indices = VertexCount(PrimitiveType, PrimitiveCount);
  gl_.BindElementBuffer(userIndexBuffer_);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices) * indexSize, pIndexData, GL_STREAM_DRAW);
  // Indices count from the start of the caller's array, so the upload begins at vertex 0 and not
  // at MinVertexIndex, and the base vertex stays 0. MinVertexIndex 8, 4 vertices and a stride of
  // 32 give 12 * 32 = 384 bytes.
  GLsizeiptr vertexBytes = static_cast<GLsizeiptr>(MinVertexIndex + NumVertices) * VertexStreamZeroStride;
  HRESULT hr = DrawUserVertices(pVertexStreamZeroData, vertexBytes, VertexStreamZeroStride, PrimitiveType,
                                PrimitiveCount, MinVertexIndex, NumVertices,
                                indexSize == 2 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT);
  // As in Direct3D, a draw also leaves the index buffer unset.
  if (SUCCEEDED(hr)) state_.Indices = Binding<IndexBuffer>();
  return hr;
}
