// Application shaders: ShaderCode streams, register files as uniform blocks, linking by semantic, mixing with the
// fixed-function stages, the position fix-up, and what Direct3D applies around shaders (alpha test, flat
// shading, unwritten and clamped colours, stages that do not link).
#include <algorithm>
#include <functional>

#include "platform/d3d9/d3d9_ext.h"
#include "platform/d3d9/shader_code.h"
#include "tests/platform/d3d9/d3d9_test_support.h"

namespace {

// Clip-space positions in, colour and one texture coordinate out; c0 scales the position, c1 is added to the
// colour.
const char* const kVertexGlsl = R"(#version 330 core
layout(std140) uniform VSFloat { vec4 c[256]; } vs;
in vec4 d3d_in_POSITION0;
in vec4 d3d_in_COLOR0;
in vec2 d3d_in_TEXCOORD0;
out vec4 d3d_COLOR0;
out vec4 d3d_TEXCOORD0;
void main() {
  gl_Position = vec4(d3d_in_POSITION0.xy * vs.c[0].xy, d3d_in_POSITION0.z, 1.0);
  d3d_COLOR0 = d3d_in_COLOR0 + vs.c[1];
  d3d_TEXCOORD0 = vec4(d3d_in_TEXCOORD0, 0.0, 1.0);
}
)";

// Samples stage 0 at TEXCOORD0 (read as vec2), multiplies by COLOR0 and by c0, adds c1 when b0 is set and
// i0.x times 0.25.
const char* const kPixelGlsl = R"(#version 330 core
layout(std140) uniform PSFloat { vec4 c[256]; } ps;
layout(std140) uniform PSInt { ivec4 i[16]; };
layout(std140) uniform PSBool { ivec4 b[16]; };
uniform sampler2D Base;
in vec4 d3d_COLOR0;
in vec2 d3d_TEXCOORD0;
layout(location = 0) out vec4 color;
void main() {
  color = texture(Base, d3d_TEXCOORD0) * d3d_COLOR0 * ps.c[0];
  if (b[0].x != 0) color += ps.c[1];
  color.b += float(i[0].x) * 0.25;
}
)";

// Describes kVertexGlsl to the device. Each entry pairs a Direct3D usage and usage index with the
// GLSL name that carries it, so the names here must match the declarations in the source, and
// FloatRegisters must match the size of the array in the VSFloat block.
ShaderCode VertexCode() {
  ShaderCode code;
  code.Pixel = false;
  code.Glsl = kVertexGlsl;
  code.Inputs = {{D3DDECLUSAGE_POSITION, 0, "d3d_in_POSITION0"},
                 {D3DDECLUSAGE_COLOR, 0, "d3d_in_COLOR0"},
                 {D3DDECLUSAGE_TEXCOORD, 0, "d3d_in_TEXCOORD0"}};
  // The usage and index given here are what a pixel shader's Inputs are matched against. An entry
  // carries no component count.
  code.Outputs = {{D3DDECLUSAGE_COLOR, 0, "d3d_COLOR0"}, {D3DDECLUSAGE_TEXCOORD, 0, "d3d_TEXCOORD0"}};
  code.FloatBlock = "VSFloat";
  code.FloatRegisters = 256;
  return code;
}

// The glsl parameter swaps the source while the rest of the description stays the same, which lets
// a test hand over source that does not compile in an otherwise well-formed stream.
ShaderCode PixelCode(const std::string& glsl = kPixelGlsl) {
  ShaderCode code;
  code.Pixel = true;
  code.Glsl = glsl;
  // The vertex shader writes TEXCOORD0 as vec4 and kPixelGlsl reads it as vec2, so drawing the
  // usual pair also exercises linking across different component counts.
  code.Inputs = {{D3DDECLUSAGE_COLOR, 0, "d3d_COLOR0"}, {D3DDECLUSAGE_TEXCOORD, 0, "d3d_TEXCOORD0"}};
  code.FloatBlock = "PSFloat";
  code.FloatRegisters = 256;
  code.IntBlock = "PSInt";
  code.IntRegisters = 16;
  code.BoolBlock = "PSBool";
  code.BoolRegisters = 16;
  // The GLSL sampler name, the texture stage it reads and the kind of texture: Base samples what
  // SetTexture(0, ...) binds.
  code.Samplers = {{"Base", 0, D3DSTT_2D}};
  return code;
}

// The member order is the layout that D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1 asks for: 12 bytes
// of position, 4 of colour and 8 of coordinates. DrawTopHalf passes the size as the stride, so a
// new member here needs a matching FVF.
struct MeshVertex {
  float x, y, z;
  D3DCOLOR color;
  float u, v;
};

// Draws into an 8 x 8 target of its own and reads it back as rows of 8 pixels, so a test finds
// pixel (x, y) at index y * 8 + x. Shaders made through Vertex and Pixel live until TearDown,
// which lets a test bind, switch and drop them without counting references.
class Shaders : public DeviceTest {
 protected:
  void SetUp() override {
    DeviceTest::SetUp();
    DrawFlat();
    target_ = MakeTarget(8, 8);
    device_->SetRenderTarget(0, target_);
  }
  void TearDown() override {
    // Both bindings are cleared before the references in shaders_ are given up, and the base class
    // is torn down last because the calls here still need the device.
    device_->SetVertexShader(nullptr);
    device_->SetPixelShader(nullptr);
    for (IUnknown* shader : shaders_) shader->Release();
    DeviceTest::TearDown();
  }

  // Serialises the description, creates the shader and leaves its reference in shaders_; the
  // caller borrows the pointer and must not release it. A failed creation is recorded as a test
  // failure and returns null, and binding null selects the fixed-function stage. The stream is a
  // local that dies on return, so the device cannot rely on the caller's memory afterwards.
  IDirect3DVertexShader9* Vertex(const ShaderCode& code) {
    std::vector<DWORD> stream = SerializeShaderCode(code);
    IDirect3DVertexShader9* shader = nullptr;
    EXPECT_EQ(device_->CreateVertexShader(stream.data(), &shader), D3D_OK);
    if (shader) shaders_.push_back(shader);
    return shader;
  }
  IDirect3DPixelShader9* Pixel(const ShaderCode& code) {
    std::vector<DWORD> stream = SerializeShaderCode(code);
    IDirect3DPixelShader9* shader = nullptr;
    EXPECT_EQ(device_->CreatePixelShader(stream.data(), &shader), D3D_OK);
    if (shader) shaders_.push_back(shader);
    return shader;
  }
  // A quad in clip space covering the top half of the target, colour white, uv 0..1.
  void DrawTopHalf() {
    // Strip order: top left, top right, bottom left, bottom right. Clip-space y from 1 down to 0
    // is half of the range 1 to -1, so the quad fills rows 0 to 3 of the 8 and leaves rows 4 to 7
    // alone.
    MeshVertex quad[4] = {{-1, 1, 0.5f, 0xFFFFFFFF, 0, 0}, {1, 1, 0.5f, 0xFFFFFFFF, 1, 0},
                          {-1, 0, 0.5f, 0xFFFFFFFF, 0, 1}, {1, 0, 0.5f, 0xFFFFFFFF, 1, 1}};
    device_->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1);
    EXPECT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(MeshVertex)), D3D_OK);
  }
  // Neutral inputs for the usual shader pair: a scale of 1 in x and y, a pixel factor of 1 and a
  // one-texel grey texture, so white vertices come out as 0x80 grey. The colour offset in the
  // vertex shader's c1 and the pixel shader's c1, b0 and i0 are not set; tests that leave them
  // alone count on them being zero.
  void SetBasics() {
    const float scale[4] = {1, 1, 0, 0};
    const float one[4] = {1, 1, 1, 1};
    device_->SetVertexShaderConstantF(0, scale, 1);
    device_->SetPixelShaderConstantF(0, one, 1);
    device_->SetTexture(0, MakeTexture(1, 1, {0xFF808080}));
  }

  IDirect3DSurface9* target_ = nullptr;
  // One reference for each created shader, released in TearDown.
  std::vector<IUnknown*> shaders_;
};

} // namespace

// The first draw has neutral registers; the second changes float, bool and integer registers of
// the pixel shader together, so each of its three blocks has to reach the shader for the final
// colour to match.
TEST_F(Shaders, VertexAndPixelShaderDrawWithTheirRegisterFiles) {
  SetBasics();
  device_->SetVertexShader(Vertex(VertexCode()));
  device_->SetPixelShader(Pixel(PixelCode()));
  DrawTopHalf();
  std::vector<DWORD> pixels = ReadAll(target_);
  EXPECT_TRUE(ColorNear(pixels[0], 0xFF808080, 1, true)) << "top row drawn: the target is upright";
  EXPECT_EQ(pixels[7 * 8], 0u) << "bottom half untouched";

  // Green is 0x80 * 0.5 = 0x40. Blue starts at 0, gains 0.25 from c1 because b0 is set, and 2 *
  // 0.25 = 0.5 from i0.x: 0.75 * 255 is about 191, or 0xBF, which lies within the tolerance of 1
  // around 0xC0.
  const float tint[4] = {1.0f, 0.5f, 0.0f, 1.0f};
  const float add[4] = {0.0f, 0.0f, 0.25f, 0.0f};
  const BOOL on = TRUE;
  const int two[4] = {2, 0, 0, 0};
  device_->SetPixelShaderConstantF(0, tint, 1);
  device_->SetPixelShaderConstantF(1, add, 1);
  device_->SetPixelShaderConstantB(0, &on, 1);
  device_->SetPixelShaderConstantI(0, two, 1);
  DrawTopHalf();
  // 0x80 * (1, 0.5, 0), then blue + 0.25 (b0) + 0.5 (i0).
  EXPECT_TRUE(ColorNear(ReadAll(target_)[0], 0xFF8040C0, 1, true));
  float readBack[4] = {};
  // The getter has to return the tint set last, not the ones that SetBasics put in the same
  // register.
  device_->GetPixelShaderConstantF(0, readBack, 1);
  EXPECT_EQ(readBack[1], 0.5f);
}

TEST_F(Shaders, VertexShaderConstantsMoveGeometry) {
  SetBasics();
  device_->SetVertexShader(Vertex(VertexCode()));
  device_->SetPixelShader(Pixel(PixelCode()));
  // The y range 1..0 becomes -1..0, which is rows 4 to 7. Mirroring also reverses the winding of
  // both triangles, so the draw shows up only while culling does not remove them.
  const float flip[4] = {1, -1, 0, 0}; // mirrors the top half to the bottom
  device_->SetVertexShaderConstantF(0, flip, 1);
  DrawTopHalf();
  std::vector<DWORD> pixels = ReadAll(target_);
  EXPECT_EQ(pixels[0], 0u);
  EXPECT_NE(pixels[7 * 8], 0u);
}

// Counts GL calls around a draw to show that setting a register compares values: a Set call that
// changes nothing must cost no GL call at the next draw.
TEST_F(Shaders, ConstantsSetToTheValuesTheyHoldAreNotUploadedAgain) {
  SetBasics();
  device_->SetVertexShader(Vertex(VertexCode()));
  device_->SetPixelShader(Pixel(PixelCode()));
  const float tint[4] = {1.0f, 0.5f, 0.0f, 1.0f};
  const BOOL on[2] = {TRUE, FALSE};
  device_->SetPixelShaderConstantF(0, tint, 1);
  device_->SetPixelShaderConstantB(0, on, 2);
  // This draw uploads what was set above, so the counts below start from registers that GL already
  // holds.
  DrawTopHalf();
  // Returns the GL calls made by the given state changes and one draw together. The draw itself is
  // the same each time, so a difference between two results comes from the changes.
  auto drawCalls = [&](const std::function<void()>& set) {
    const uint64_t before = D3D9GLCallCount(device_);
    set();
    DrawTopHalf();
    return D3D9GLCallCount(device_) - before;
  };
  const uint64_t plain = drawCalls([] {});
  EXPECT_EQ(drawCalls([&] {
              device_->SetPixelShaderConstantF(0, tint, 1);
              device_->SetPixelShaderConstantB(0, on, 2);
            }),
            plain)
      << "nothing to upload";
  // Only b1 differs from what is held, and the shader reads just b0. The upload follows the change
  // in the register file, not what the shader uses, and costs one call.
  const BOOL both[2] = {TRUE, TRUE};
  EXPECT_EQ(drawCalls([&] { device_->SetPixelShaderConstantB(0, both, 2); }), plain + 1)
      << "the pixel registers' upload";
}

// Registers that do not change are not uploaded again, so their data must outlive the reuse of the
// ring's memory. If a wrap overwrote them, the tint or the geometry would come out wrong in the
// last draws.
TEST_F(Shaders, ConstantsSetOnceSurviveTheUniformRingWrapping) {
  SetBasics();
  device_->SetVertexShader(Vertex(VertexCode()));
  device_->SetPixelShader(Pixel(PixelCode()));
  const float tint[4] = {1.0f, 0.5f, 0.0f, 1.0f};
  device_->SetPixelShaderConstantF(0, tint, 1);
  DrawTopHalf();
  // Each draw uploads the vertex registers again, well over the ring's 4 MiB in all; the pixel registers and
  // the device's own block (the position fix-up) are uploaded only before the first draw.
  // Unchanged registers are not uploaded again, so the unused w alternates.
  for (int i = 0; i < 2000; ++i) {
    // 256 registers of 16 bytes are 4096 bytes an upload, so 2000 draws write about 8 million
    // bytes and pass the end of a 4 MiB ring at least once. kVertexGlsl reads only x and y of c0,
    // so the changing w leaves the picture alone.
    const float scale[4] = {1, 1, 0, static_cast<float>(i % 2)};
    device_->SetVertexShaderConstantF(0, scale, 1);
    DrawTopHalf();
  }
  std::vector<DWORD> pixels = ReadAll(target_);
  EXPECT_TRUE(ColorNear(pixels[0], 0xFF804000, 1, true)) << "0x80 tinted by c0 of the pixel shader";
  EXPECT_EQ(pixels[7 * 8], 0u) << "bottom half untouched";
}

// A block of 3 registers is 48 bytes, far smaller than the register file. The shader reads c2, the
// last of them, so a block that reached GL one register short would lose exactly the value tested.
TEST_F(Shaders, AShortRegisterBlockReadsItsLastRegister) {
  ShaderCode code;
  code.Pixel = true;
  code.Glsl = R"(#version 330 core
layout(std140) uniform Short { vec4 c[3]; } ps;
in vec4 d3d_COLOR0;
layout(location = 0) out vec4 color;
void main() { color = ps.c[2] * d3d_COLOR0; }
)";
  code.Inputs = {{D3DDECLUSAGE_COLOR, 0, "d3d_COLOR0"}};
  // The block is found by the name given here, which differs from the PSFloat of the other
  // shaders, and the count has to agree with the array in the source.
  code.FloatBlock = "Short";
  code.FloatRegisters = 3;
  SetBasics();
  device_->SetVertexShader(Vertex(VertexCode()));
  device_->SetPixelShader(Pixel(code));
  const float last[4] = {0.0f, 1.0f, 0.5f, 1.0f};
  device_->SetPixelShaderConstantF(2, last, 1);
  DrawTopHalf();
  EXPECT_TRUE(ColorNear(ReadAll(target_)[0], 0xFF00FF80, 1, true));
}

// With no vertex shader bound, the fixed-function stage must supply the COLOR0 and TEXCOORD0 that
// the pixel shader names as inputs. White * 0x80 * 0.5 gives 0x40; index 27 is pixel (3, 3), well
// inside the quad.
TEST_F(Shaders, PixelShaderWithFixedFunctionVertexStage) {
  SetBasics();
  device_->SetPixelShader(Pixel(PixelCode()));
  const float half[4] = {0.5f, 0.5f, 0.5f, 1.0f};
  device_->SetPixelShaderConstantF(0, half, 1);
  // Direct3D 9 puts pixel centres on whole coordinates, so edges at -0.5 and 7.5 cover pixels 0 to
  // 7 exactly.
  DrawScreenQuad(-0.5f, -0.5f, 7.5f, 7.5f, 0xFFFFFFFF);
  EXPECT_TRUE(ColorNear(ReadAll(target_)[27], 0xFF404040, 1, true));
}

TEST_F(Shaders, VertexShaderWithFixedFunctionPixelStages) {
  SetBasics();
  // Takes away the grey texture of SetBasics so that the interpolated colour alone decides the
  // result, which is then compared exactly.
  device_->SetTexture(0, nullptr);
  const float green[4] = {-1.0f, 0.0f, -1.0f, 0.0f}; // white + c1 = green
  device_->SetVertexShaderConstantF(1, green, 1);
  device_->SetVertexShader(Vertex(VertexCode()));
  DrawTopHalf();
  EXPECT_EQ(ReadAll(target_)[0], 0xFF00FF00u);
}

// The pixel shader reads TEXCOORD5, which VertexCode does not list among its outputs. Direct3D
// accepts such a pair where GL would not link it, so the missing input has to be supplied as zero:
// blue 0.5 * white remains, which is 0x80.
TEST_F(Shaders, PixelInputsTheVertexShaderDoesNotWriteReadZero) {
  const char* glsl = R"(#version 330 core
in vec4 d3d_COLOR0;
in vec3 d3d_TEXCOORD5;
layout(location = 0) out vec4 color;
void main() { color = vec4(d3d_TEXCOORD5, 1.0) + vec4(0.0, 0.0, 0.5, 0.0) * d3d_COLOR0; }
)";
  ShaderCode code;
  code.Pixel = true;
  code.Glsl = glsl;
  code.Inputs = {{D3DDECLUSAGE_COLOR, 0, "d3d_COLOR0"}, {D3DDECLUSAGE_TEXCOORD, 5, "d3d_TEXCOORD5"}};
  SetBasics();
  device_->SetVertexShader(Vertex(VertexCode()));
  IDirect3DPixelShader9* pixel = Pixel(code);
  device_->SetPixelShader(pixel);
  // Asks about linking with null in place of a vertex shader; the draw below covers the same pixel
  // shader with an application vertex shader.
  EXPECT_TRUE(D3D9ShadersLink(device_, nullptr, pixel));
  DrawTopHalf();
  EXPECT_TRUE(ColorNear(ReadAll(target_)[0], 0xFF000080, 1, true));
}

TEST_F(Shaders, AVertexShaderWritingEveryPixelInputIsCompiledOnlyAtCreation) {
  ShaderCode code;
  code.Pixel = true;
  code.Glsl = R"(#version 330 core
in vec4 d3d_COLOR0;
layout(location = 0) out vec4 color;
void main() { color = d3d_COLOR0; }
)";
  code.Inputs = {{D3DDECLUSAGE_COLOR, 0, "d3d_COLOR0"}};
  SetBasics();
  IDirect3DVertexShader9* vertex = Vertex(VertexCode());
  IDirect3DPixelShader9* pixel = Pixel(code);
  // Read after both Create calls, so their own compiles are already in the number. The vertex
  // shader also writes TEXCOORD0, which this pixel shader ignores; an output without a reader must
  // not cause another compile either.
  uint64_t compiled = D3D9StageCompileCount(device_);
  device_->SetVertexShader(vertex);
  device_->SetPixelShader(pixel);
  DrawTopHalf();
  EXPECT_EQ(D3D9StageCompileCount(device_), compiled) << "the draw links the stages compiled by the Create calls";
  EXPECT_EQ(ReadAll(target_)[0], 0xFFFFFFFFu);
}

TEST_F(Shaders, SwitchingBackToFixedFunctionWorks) {
  SetBasics();
  device_->SetVertexShader(Vertex(VertexCode()));
  device_->SetPixelShader(Pixel(PixelCode()));
  // Puts the application's shaders to use in a draw first, so that the return to fixed function
  // starts from a program that was really active.
  DrawTopHalf();
  device_->SetVertexShader(nullptr);
  device_->SetPixelShader(nullptr);
  device_->SetTexture(0, nullptr);
  DrawScreenQuad(-0.5f, -0.5f, 7.5f, 7.5f, 0xFF123456);
  EXPECT_EQ(ReadAll(target_)[0], 0xFF123456u);
}

// The Create functions take no length, so a stream has to describe itself. Each bad stream fails
// in a different place: its content, its stage, its length or its GLSL.
TEST_F(Shaders, BadStreamsAndBrokenGlslAreRefused) {
  IDirect3DVertexShader9* vertex = nullptr;
  IDirect3DPixelShader9* pixel = nullptr;
  // The second word agrees with the array's three words, as it does with the six of the shortened
  // stream below, so the refusal must come from the content and not from a read past the end.
  const DWORD garbage[] = {0x12345678, 3, 0};
  EXPECT_EQ(device_->CreateVertexShader(garbage, &vertex), D3DERR_INVALIDCALL);
  std::vector<DWORD> pixelStream = SerializeShaderCode(PixelCode());
  EXPECT_EQ(device_->CreateVertexShader(pixelStream.data(), &vertex), D3DERR_INVALIDCALL) << "a pixel stream";
  std::vector<DWORD> truncated = pixelStream;
  truncated[1] = 6;
  truncated.resize(6);
  EXPECT_EQ(device_->CreatePixelShader(truncated.data(), &pixel), D3DERR_INVALIDCALL);
  // The stream is well formed but names an undeclared identifier. The error has to surface at
  // creation, not at the first draw.
  std::vector<DWORD> broken = SerializeShaderCode(PixelCode("#version 330 core\nvoid main() { nonsense; }\n"));
  EXPECT_EQ(device_->CreatePixelShader(broken.data(), &pixel), D3DERR_INVALIDCALL);
  EXPECT_EQ(pixel, nullptr);
}

// Follows the usual two steps: a null buffer asks for the size in bytes, and the second call fills
// a buffer of that size. The comparison also needs SerializeShaderCode to give the same words for
// the same description, since the expected stream is serialised separately.
TEST_F(Shaders, GetFunctionReturnsTheStream) {
  std::vector<DWORD> stream = SerializeShaderCode(PixelCode());
  IDirect3DPixelShader9* pixel = Pixel(PixelCode());
  UINT size = 0;
  ASSERT_EQ(pixel->GetFunction(nullptr, &size), D3D_OK);
  EXPECT_EQ(size, stream.size() * sizeof(DWORD));
  std::vector<DWORD> copy(stream.size());
  ASSERT_EQ(pixel->GetFunction(copy.data(), &size), D3D_OK);
  EXPECT_EQ(copy, stream);
  IDirect3DPixelShader9* bound = nullptr;
  device_->SetPixelShader(pixel);
  // The getter adds a reference, which the Release below gives back; the one in shaders_ stays for
  // TearDown.
  device_->GetPixelShader(&bound);
  EXPECT_EQ(bound, pixel);
  bound->Release();
}

// A range is judged by start plus count: 255 + 1 reaches the end of the 256 float registers, 255 +
// 2 goes one past it and is refused. Integer and bool files have 16 registers, so a start of 16 or
// a range of 15 + 2 is out.
TEST_F(Shaders, ConstantRangesAreChecked) {
  float values[8] = {};
  EXPECT_EQ(device_->SetVertexShaderConstantF(255, values, 1), D3D_OK);
  EXPECT_EQ(device_->SetVertexShaderConstantF(255, values, 2), D3DERR_INVALIDCALL);
  EXPECT_EQ(device_->SetPixelShaderConstantF(0, nullptr, 1), D3DERR_INVALIDCALL);
  int ints[4] = {};
  EXPECT_EQ(device_->SetPixelShaderConstantI(16, ints, 1), D3DERR_INVALIDCALL);
  BOOL bools[1] = {};
  // The array holds a single value, so the getter has to refuse before it writes.
  EXPECT_EQ(device_->GetVertexShaderConstantB(15, bools, 2), D3DERR_INVALIDCALL);
}

namespace {

// Shaders in the form the HLSL translator gives them: vec4 registers, outputs d3d_out_COLOR<n>.
const char* const kPassColourVertex = R"(#version 330 core
in vec4 d3d_in_POSITION0;
in vec4 d3d_in_COLOR0;
out vec4 d3d_COLOR0;
void main() {
  gl_Position = vec4(d3d_in_POSITION0.xyz, 1.0);
  d3d_COLOR0 = d3d_in_COLOR0;
}
)";

// Has no colour output at all, so a pixel stage that reads COLOR0 must get its value from
// elsewhere.
const char* const kPositionOnlyVertex = R"(#version 330 core
in vec4 d3d_in_POSITION0;
void main() { gl_Position = vec4(d3d_in_POSITION0.xyz, 1.0); }
)";

// PixelFrom looks for the input declaration as literal text, so its wording and spacing matter.
const char* const kColourPixel = R"(#version 330 core
in vec4 d3d_COLOR0;
layout(location = 0) out vec4 d3d_out_COLOR0;
void main() { d3d_out_COLOR0 = d3d_COLOR0; }
)";

// Green, with the alpha of c0.
const char* const kConstantAlphaPixel = R"(#version 330 core
layout(std140) uniform PSFloat { vec4 c[1]; } ps;
layout(location = 0) out vec4 d3d_out_COLOR0;
void main() { d3d_out_COLOR0 = vec4(0.0, 1.0, 0.0, ps.c[0].a); }
)";

// The pipeline around application shaders, drawn over the whole 8 x 8 target as a strip in clip space.
class ShaderPipeline : public Shaders {
 protected:
  // The one flag covers both ends: the colour is listed as input and output together, or not at
  // all. Shaders that write a colour without reading one build their ShaderCode themselves.
  IDirect3DVertexShader9* VertexFrom(const char* glsl, bool readsColour) {
    ShaderCode code;
    code.Glsl = glsl;
    code.Inputs = {{D3DDECLUSAGE_POSITION, 0, "d3d_in_POSITION0"}};
    if (readsColour) {
      code.Inputs.push_back({D3DDECLUSAGE_COLOR, 0, "d3d_in_COLOR0"});
      code.Outputs = {{D3DDECLUSAGE_COLOR, 0, "d3d_COLOR0"}};
    }
    return Vertex(code);
  }
  // Works out the description from the source text. The match is literal, so an input declared
  // with another type would go unlisted, and a PSFloat block is taken to hold a single register,
  // as in kConstantAlphaPixel.
  IDirect3DPixelShader9* PixelFrom(const char* glsl) {
    ShaderCode code;
    code.Pixel = true;
    code.Glsl = glsl;
    if (std::strstr(glsl, "in vec4 d3d_COLOR0")) code.Inputs = {{D3DDECLUSAGE_COLOR, 0, "d3d_COLOR0"}};
    if (std::strstr(glsl, "PSFloat")) {
      code.FloatBlock = "PSFloat";
      code.FloatRegisters = 1;
    }
    code.Outputs = {{D3DDECLUSAGE_COLOR, 0, "d3d_out_COLOR0"}};
    return Pixel(code);
  }

  // The upper-left triangle starts with colours[0], the lower-right one with colours[1].
  HRESULT DrawStrip(const D3DCOLOR colours[4]) {
    const ColorVertex strip[4] = {{-1, 1, 0.5f, colours[0]},
                                  {1, 1, 0.5f, colours[1]},
                                  {-1, -1, 0.5f, colours[2]},
                                  {1, -1, 0.5f, colours[3]}};
    device_->SetFVF(kColorFVF);
    // The result is returned unchecked because one test expects the draw to fail.
    return device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, strip, sizeof(ColorVertex));
  }
  // Reads back the whole target on each call; the 8 is the width of target_.
  DWORD PixelAt(UINT x, UINT y) { return ReadAll(target_)[y * 8 + x]; }
};

const D3DCOLOR kWhiteStrip[4] = {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};

// A pixel shader that shows TEXCOORD0 as its colour: (r, g, b, a) = (x, y, z, w).
ShaderCode ShowTexcoordPixel() {
  ShaderCode code;
  code.Pixel = true;
  code.Glsl = R"(#version 330 core
in vec4 d3d_TEXCOORD0;
layout(location = 0) out vec4 d3d_out_COLOR0;
void main() { d3d_out_COLOR0 = d3d_TEXCOORD0; }
)";
  code.Inputs = {{D3DDECLUSAGE_TEXCOORD, 0, "d3d_TEXCOORD0"}};
  code.Outputs = {{D3DDECLUSAGE_COLOR, 0, "d3d_out_COLOR0"}};
  return code;
}

// Effect passes set the alpha test for cut-out textures while their pixel shader runs: the test applies to the
// shader's output as it does to the fixed-function stage's.
TEST_F(ShaderPipeline, TheAlphaTestAppliesToAPixelShadersOutput) {
  device_->SetVertexShader(VertexFrom(kPassColourVertex, true));
  device_->SetPixelShader(PixelFrom(kConstantAlphaPixel));
  // 128/255 is stored as alpha 0x80 exactly, which lets the references 0x7F and 0x80 fall on
  // either side of a strict comparison and lets D3DCMP_EQUAL succeed.
  const float alpha[4] = {0, 0, 0, 128.0f / 255.0f};
  device_->SetPixelShaderConstantF(0, alpha, 1);
  // Only the low 8 bits of the reference count: 0xFF80 acts as 0x80 and passes
  // D3DCMP_GREATEREQUAL, while the full number would reject every pixel. In the last case
  // D3DCMP_NEVER has no effect because the test is off.
  struct Case {
    BOOL Enable;
    D3DCMPFUNC Func;
    DWORD Ref;
    bool Drawn;
  } cases[] = {{TRUE, D3DCMP_GREATER, 0x7F, true},     {TRUE, D3DCMP_GREATER, 0x80, false},
               {TRUE, D3DCMP_EQUAL, 0x80, true},       {TRUE, D3DCMP_LESS, 0x80, false},
               {TRUE, D3DCMP_GREATEREQUAL, 0xFF80, true}, {TRUE, D3DCMP_NEVER, 0, false},
               {TRUE, D3DCMP_ALWAYS, 0xFF, true},      {FALSE, D3DCMP_NEVER, 0, true}};
  for (const Case& c : cases) {
    // Red marks a rejected draw. A pixel that passes is green with alpha 0x80, the shader's own
    // output, so both outcomes are told apart by an exact value.
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFF0000, 1.0f, 0);
    device_->SetRenderState(D3DRS_ALPHATESTENABLE, c.Enable);
    device_->SetRenderState(D3DRS_ALPHAFUNC, c.Func);
    device_->SetRenderState(D3DRS_ALPHAREF, c.Ref);
    EXPECT_EQ(DrawStrip(kWhiteStrip), D3D_OK);
    EXPECT_EQ(PixelAt(4, 4), c.Drawn ? 0x8000FF00u : 0xFFFF0000u)
        << "enable " << c.Enable << ", func " << c.Func << ", ref " << c.Ref;
  }
}

// D3DSHADE_FLAT colours each triangle with its first vertex's colour whichever stages are the application's.
TEST_F(ShaderPipeline, FlatShadingTakesTheFirstVertexColourWithShaders) {
  // Four different colours show which vertex was used. GL by default takes a triangle's last
  // vertex, which here would give blue and white instead of red and green.
  const D3DCOLOR colours[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
  struct Case {
    const char* What;
    bool VertexShader, PixelShader;
  } cases[] = {{"vertex and pixel shader", true, true},
               {"vertex shader, fixed-function pixel stage", true, false},
               {"fixed-function vertex stage, pixel shader", false, true}};
  device_->SetRenderState(D3DRS_SHADEMODE, D3DSHADE_FLAT);
  for (const Case& c : cases) {
    device_->SetVertexShader(c.VertexShader ? VertexFrom(kPassColourVertex, true) : nullptr);
    // In the third case the same -1..1 positions go through the fixed-function transforms, which
    // must leave them in place for the two sampled pixels to fall in the expected triangles.
    device_->SetPixelShader(c.PixelShader ? PixelFrom(kColourPixel) : nullptr);
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    EXPECT_EQ(DrawStrip(colours), D3D_OK) << c.What;
    EXPECT_EQ(PixelAt(1, 1), 0xFFFF0000u) << c.What << ": first triangle";
    EXPECT_EQ(PixelAt(6, 6), 0xFF00FF00u) << c.What << ": second triangle";
  }
}

// A vertex shader that writes no diffuse colour gives the pixel stage white (vs_1_x / vs_2_x registers start
// so), whether the pixel stage is a shader or the fixed-function cascade.
TEST_F(ShaderPipeline, AnUnwrittenDiffuseColourReadsWhite) {
  device_->SetVertexShader(VertexFrom(kPositionOnlyVertex, false));
  // The vertices do carry a colour, so a stage that took it straight from the vertex data would
  // show 0x404040 and not white.
  const D3DCOLOR grey[4] = {0xFF404040, 0xFF404040, 0xFF404040, 0xFF404040};
  for (bool pixelShader : {false, true}) {
    device_->SetPixelShader(pixelShader ? PixelFrom(kColourPixel) : nullptr);
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    EXPECT_EQ(DrawStrip(grey), D3D_OK);
    EXPECT_EQ(PixelAt(4, 4), 0xFFFFFFFFu) << (pixelShader ? "pixel shader" : "fixed-function pixel stage");
  }
}

// vs_1_x and vs_2_x colour registers hold 0..1: what such a shader writes beyond is clamped before the pixel
// stage reads it (here at half strength); a vs_3_0 shader's colour outputs pass unclamped.
TEST_F(ShaderPipeline, ColourOutputsOfShaderModelOneAndTwoVertexShadersAreClamped) {
  const char* const kBrightVertex = R"(#version 330 core
in vec4 d3d_in_POSITION0;
out vec4 d3d_COLOR0;
void main() { gl_Position = vec4(d3d_in_POSITION0.xyz, 1.0); d3d_COLOR0 = vec4(2.0, -1.0, 0.5, 1.0); }
)";
  // Halving keeps an unclamped 2.0 visible and the added 0.5 does the same for -1.0. Clamped, (2,
  // -1, 0.5) becomes (1, 0, 0.5) and ends as (0.5, 0.5, 0.25), or 0x808040; unclamped it ends as
  // (1, 0, 0.25), or 0xFF0040.
  const char* const kHalfPixel = R"(#version 330 core
in vec4 d3d_COLOR0;
layout(location = 0) out vec4 d3d_out_COLOR0;
void main() { d3d_out_COLOR0 = vec4(d3d_COLOR0.rgb * 0.5 + vec3(0.0, 0.5, 0.0), 1.0); }
)";
  device_->SetPixelShader(PixelFrom(kHalfPixel));
  for (bool saturated : {true, false}) {
    ShaderCode code;
    code.Glsl = kBrightVertex;
    code.Inputs = {{D3DDECLUSAGE_POSITION, 0, "d3d_in_POSITION0"}};
    code.Outputs = {{D3DDECLUSAGE_COLOR, 0, "d3d_COLOR0"}};
    // The one difference between the two shaders; the GLSL is the same, so the clamp has to come
    // from the device's side.
    code.SaturatedColors = saturated;
    device_->SetVertexShader(Vertex(code));
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    EXPECT_EQ(DrawStrip(kWhiteStrip), D3D_OK);
    EXPECT_TRUE(ColorNear(PixelAt(4, 4), saturated ? 0xFF808040 : 0xFFFF0040, 1))
        << (saturated ? "vs_2_0" : "vs_3_0") << ": " << std::hex << PixelAt(4, 4);
  }
}

// Under a vertex shader the fixed-function pixel stage honours D3DTTFF_PROJECTED without a count: the
// coordinate is divided by its w. u = 0.6 / 4 falls on the red texel; undivided, 0.6 falls on the green one.
TEST_F(ShaderPipeline, ProjectedCoordinatesUnderAVertexShaderAreDividedByW) {
  const char* const kProjectiveVertex = R"(#version 330 core
in vec4 d3d_in_POSITION0;
out vec4 d3d_TEXCOORD0;
void main() { gl_Position = vec4(d3d_in_POSITION0.xyz, 1.0); d3d_TEXCOORD0 = vec4(0.6, 0.5, 0.0, 4.0); }
)";
  ShaderCode code;
  code.Glsl = kProjectiveVertex;
  code.Inputs = {{D3DDECLUSAGE_POSITION, 0, "d3d_in_POSITION0"}};
  code.Outputs = {{D3DDECLUSAGE_TEXCOORD, 0, "d3d_TEXCOORD0"}};
  device_->SetVertexShader(Vertex(code));
  // The texels meet at u = 0.5, so 0.15 and 0.6 lie clearly on different sides. Selecting the
  // texture argument keeps the diffuse colour, which this vertex shader does not write, out of the
  // result.
  device_->SetTexture(0, MakeTexture(2, 1, {0xFFFF0000, 0xFF00FF00}));
  device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  struct Case {
    DWORD Flags, Expected;
  } cases[] = {{D3DTTFF_PROJECTED, 0xFFFF0000}, {D3DTTFF_DISABLE, 0xFF00FF00}};
  for (const Case& c : cases) {
    device_->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, c.Flags);
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    EXPECT_EQ(DrawStrip(kWhiteStrip), D3D_OK);
    EXPECT_EQ(PixelAt(4, 4), c.Expected) << "flags " << c.Flags;
  }
  device_->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
  device_->SetTexture(0, nullptr);
}

// Stages that do not link draw nothing: the draw fails and one line says why.
TEST_F(ShaderPipeline, ADrawWhoseStagesDoNotLinkFailsWithOneLogLine) {
  // Each stage compiles by itself, so both Create calls succeed. The output is flat while the
  // pixel shader's input is smooth, and that conflict shows only when the two are linked.
  const char* const kFlatTexcoordVertex = R"(#version 330 core
in vec4 d3d_in_POSITION0;
flat out vec4 d3d_TEXCOORD0;
void main() { gl_Position = vec4(d3d_in_POSITION0.xyz, 1.0); d3d_TEXCOORD0 = vec4(1.0); }
)";
  ShaderCode vertex;
  vertex.Glsl = kFlatTexcoordVertex;
  vertex.Inputs = {{D3DDECLUSAGE_POSITION, 0, "d3d_in_POSITION0"}};
  vertex.Outputs = {{D3DDECLUSAGE_TEXCOORD, 0, "d3d_TEXCOORD0"}};
  std::vector<DWORD> vertexStream = SerializeShaderCode(vertex), pixelStream = SerializeShaderCode(ShowTexcoordPixel());
  IDirect3DVertexShader9* vs = nullptr;
  IDirect3DPixelShader9* ps = nullptr;
  ASSERT_EQ(device_->CreateVertexShader(vertexStream.data(), &vs), D3D_OK);
  ASSERT_EQ(device_->CreatePixelShader(pixelStream.data(), &ps), D3D_OK);
  shaders_.push_back(vs);
  shaders_.push_back(ps);
  device_->SetVertexShader(vs);
  device_->SetPixelShader(ps);
  // The clear comes before the capture starts, so the captured text belongs to the two draws
  // alone.
  device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF0000FF, 1.0f, 0);
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(DrawStrip(kWhiteStrip), D3DERR_INVALIDCALL);
  // The second draw has to fail like the first but stay silent, so the failed pair must be
  // remembered.
  EXPECT_EQ(DrawStrip(kWhiteStrip), D3DERR_INVALIDCALL);
  const std::string log = ::testing::internal::GetCapturedStderr();
  // A result of 0 from rfind with start 0 means that the log begins with this text. The newline
  // count below also rules out a linker message spread over several lines.
  EXPECT_EQ(log.rfind("ERR: vertex and pixel stage do not link: ", 0), 0u) << log;
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << "logged once, on one line: " << log;
  EXPECT_EQ(PixelAt(4, 4), 0xFF0000FFu) << "nothing drawn";
}

// A pixel shader reads 0 in the components of a texture coordinate the vertex shader leaves unwritten, w too
// (GL's attribute default would give w 1).
TEST_F(ShaderPipeline, UnwrittenTextureCoordinateComponentsReadZero) {
  // One pixel shader with a vec4 input serves all the cases, so each vertex shader's output width
  // has to be reconciled with the same reader.
  device_->SetPixelShader(Pixel(ShowTexcoordPixel()));
  struct Case {
    const char* Type;
    const char* Value;
    DWORD Expected;
  } cases[] = {{"float", "0.5", 0x00800000},
               {"vec2", "vec2(0.5, 0.25)", 0x00804000},
               {"vec3", "vec3(0.5, 0.25, 1.0)", 0x008040FF},
               {"vec4", "vec4(0.5, 0.25, 1.0, 0.5)", 0x808040FF},
               {nullptr, nullptr, 0x00000000}};
  for (const Case& c : cases) {
    ShaderCode vertex;
    // Builds the smallest vertex shader for the case. A null Type leaves out both the declaration
    // and the assignment, and the Outputs entry below goes with them, so the coordinate is then
    // missing altogether.
    vertex.Glsl = std::string("#version 330 core\nin vec4 d3d_in_POSITION0;\n") +
                  (c.Type ? "out " + std::string(c.Type) + " d3d_TEXCOORD0;\n" : "") +
                  "void main() {\n  gl_Position = vec4(d3d_in_POSITION0.xyz, 1.0);\n" +
                  (c.Type ? "  d3d_TEXCOORD0 = " + std::string(c.Value) + ";\n" : "") + "}\n";
    vertex.Inputs = {{D3DDECLUSAGE_POSITION, 0, "d3d_in_POSITION0"}};
    if (c.Type) vertex.Outputs = {{D3DDECLUSAGE_TEXCOORD, 0, "d3d_TEXCOORD0"}};
    device_->SetVertexShader(Vertex(vertex));
    // White differs from the expected colours in alpha or in a colour channel, so even the
    // all-zero case proves that the draw wrote the pixel.
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFFFFFF, 1.0f, 0);
    EXPECT_EQ(DrawStrip(kWhiteStrip), D3D_OK);
    EXPECT_TRUE(ColorNear(PixelAt(4, 4), c.Expected, 1, true)) << (c.Type ? c.Type : "unwritten") << ": "
                                                                << std::hex << PixelAt(4, 4);
  }
}

} // namespace
