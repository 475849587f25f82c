// The parts of the pipeline Direct3D 9 applies around application shaders: the alpha test and flat shading
// after a pixel shader, the diffuse colour a vertex shader leaves unwritten, and draws whose stages do not link.
#include "platform/d3d9/shader_code.h"
#include "tests/platform/d3d9/d3d9_test_support.h"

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

const char* const kPositionOnlyVertex = R"(#version 330 core
in vec4 d3d_in_POSITION0;
void main() { gl_Position = vec4(d3d_in_POSITION0.xyz, 1.0); }
)";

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

class ShaderPipeline : public DeviceTest {
 protected:
  void SetUp() override {
    DeviceTest::SetUp();
    DrawFlat();
    target_ = MakeTarget(8, 8);
    device_->SetRenderTarget(0, target_);
    device_->SetFVF(kColorFVF);
  }
  void TearDown() override {
    device_->SetVertexShader(nullptr);
    device_->SetPixelShader(nullptr);
    for (IUnknown* shader : shaders_) shader->Release();
    DeviceTest::TearDown();
  }

  IDirect3DVertexShader9* Vertex(const char* glsl, bool readsColour) {
    ShaderCode code;
    code.Glsl = glsl;
    code.Inputs = {{D3DDECLUSAGE_POSITION, 0, "d3d_in_POSITION0"}};
    if (readsColour) {
      code.Inputs.push_back({D3DDECLUSAGE_COLOR, 0, "d3d_in_COLOR0"});
      code.Outputs = {{D3DDECLUSAGE_COLOR, 0, "d3d_COLOR0"}};
    }
    std::vector<DWORD> stream = SerializeShaderCode(code);
    IDirect3DVertexShader9* shader = nullptr;
    EXPECT_EQ(device_->CreateVertexShader(stream.data(), &shader), D3D_OK);
    if (shader) shaders_.push_back(shader);
    return shader;
  }
  IDirect3DPixelShader9* Pixel(const char* glsl) {
    ShaderCode code;
    code.Pixel = true;
    code.Glsl = glsl;
    if (std::strstr(glsl, "in vec4 d3d_COLOR0")) code.Inputs = {{D3DDECLUSAGE_COLOR, 0, "d3d_COLOR0"}};
    if (std::strstr(glsl, "PSFloat")) {
      code.FloatBlock = "PSFloat";
      code.FloatRegisters = 1;
    }
    code.Outputs = {{D3DDECLUSAGE_COLOR, 0, "d3d_out_COLOR0"}};
    std::vector<DWORD> stream = SerializeShaderCode(code);
    IDirect3DPixelShader9* shader = nullptr;
    EXPECT_EQ(device_->CreatePixelShader(stream.data(), &shader), D3D_OK);
    if (shader) shaders_.push_back(shader);
    return shader;
  }

  // The whole target in clip space as a strip of two triangles: the upper-left one starts with colours[0], the
  // lower-right one with colours[1].
  HRESULT DrawStrip(const D3DCOLOR colours[4]) {
    const ColorVertex strip[4] = {{-1, 1, 0.5f, colours[0]},
                                  {1, 1, 0.5f, colours[1]},
                                  {-1, -1, 0.5f, colours[2]},
                                  {1, -1, 0.5f, colours[3]}};
    return device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, strip, sizeof(ColorVertex));
  }
  DWORD Pixel(UINT x, UINT y) { return ReadAll(target_)[y * 8 + x]; }

  IDirect3DSurface9* target_ = nullptr;
  std::vector<IUnknown*> shaders_;
};

const D3DCOLOR kWhiteStrip[4] = {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};

// Effect passes set the alpha test for cut-out textures while their pixel shader runs: the test applies to the
// shader's output as it does to the fixed-function stage's.
TEST_F(ShaderPipeline, TheAlphaTestAppliesToAPixelShadersOutput) {
  device_->SetVertexShader(Vertex(kPassColourVertex, true));
  device_->SetPixelShader(Pixel(kConstantAlphaPixel));
  const float alpha[4] = {0, 0, 0, 128.0f / 255.0f};
  device_->SetPixelShaderConstantF(0, alpha, 1);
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
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFF0000, 1.0f, 0);
    device_->SetRenderState(D3DRS_ALPHATESTENABLE, c.Enable);
    device_->SetRenderState(D3DRS_ALPHAFUNC, c.Func);
    device_->SetRenderState(D3DRS_ALPHAREF, c.Ref);
    EXPECT_EQ(DrawStrip(kWhiteStrip), D3D_OK);
    EXPECT_EQ(Pixel(4, 4), c.Drawn ? 0x8000FF00u : 0xFFFF0000u)
        << "enable " << c.Enable << ", func " << c.Func << ", ref " << c.Ref;
  }
}

// D3DSHADE_FLAT colours each triangle with its first vertex's colour whichever stages are the application's.
TEST_F(ShaderPipeline, FlatShadingTakesTheFirstVertexColourWithShaders) {
  const D3DCOLOR colours[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
  struct Case {
    const char* What;
    bool VertexShader, PixelShader;
  } cases[] = {{"vertex and pixel shader", true, true},
               {"vertex shader, fixed-function pixel stage", true, false},
               {"fixed-function vertex stage, pixel shader", false, true}};
  device_->SetRenderState(D3DRS_SHADEMODE, D3DSHADE_FLAT);
  for (const Case& c : cases) {
    device_->SetVertexShader(c.VertexShader ? Vertex(kPassColourVertex, true) : nullptr);
    device_->SetPixelShader(c.PixelShader ? Pixel(kColourPixel) : nullptr);
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    EXPECT_EQ(DrawStrip(colours), D3D_OK) << c.What;
    EXPECT_EQ(Pixel(1, 1), 0xFFFF0000u) << c.What << ": first triangle";
    EXPECT_EQ(Pixel(6, 6), 0xFF00FF00u) << c.What << ": second triangle";
  }
}

// A vertex shader that writes no diffuse colour gives the pixel stage white (vs_1_x / vs_2_x registers start
// so), whether the pixel stage is a shader or the fixed-function cascade.
TEST_F(ShaderPipeline, AnUnwrittenDiffuseColourReadsWhite) {
  device_->SetVertexShader(Vertex(kPositionOnlyVertex, false));
  const D3DCOLOR grey[4] = {0xFF404040, 0xFF404040, 0xFF404040, 0xFF404040};
  for (bool pixelShader : {false, true}) {
    device_->SetPixelShader(pixelShader ? Pixel(kColourPixel) : nullptr);
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    EXPECT_EQ(DrawStrip(grey), D3D_OK);
    EXPECT_EQ(Pixel(4, 4), 0xFFFFFFFFu) << (pixelShader ? "pixel shader" : "fixed-function pixel stage");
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
  const char* const kHalfPixel = R"(#version 330 core
in vec4 d3d_COLOR0;
layout(location = 0) out vec4 d3d_out_COLOR0;
void main() { d3d_out_COLOR0 = vec4(d3d_COLOR0.rgb * 0.5 + vec3(0.0, 0.5, 0.0), 1.0); }
)";
  device_->SetPixelShader(Pixel(kHalfPixel));
  for (bool saturated : {true, false}) {
    ShaderCode code;
    code.Glsl = kBrightVertex;
    code.Inputs = {{D3DDECLUSAGE_POSITION, 0, "d3d_in_POSITION0"}};
    code.Outputs = {{D3DDECLUSAGE_COLOR, 0, "d3d_COLOR0"}};
    code.SaturatedColors = saturated;
    std::vector<DWORD> stream = SerializeShaderCode(code);
    IDirect3DVertexShader9* shader = nullptr;
    ASSERT_EQ(device_->CreateVertexShader(stream.data(), &shader), D3D_OK);
    shaders_.push_back(shader);
    device_->SetVertexShader(shader);
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    EXPECT_EQ(DrawStrip(kWhiteStrip), D3D_OK);
    EXPECT_TRUE(ColorNear(Pixel(4, 4), saturated ? 0xFF808040 : 0xFFFF0040, 1))
        << (saturated ? "vs_2_0" : "vs_3_0") << ": " << std::hex << Pixel(4, 4);
  }
}

// Stages that do not link draw nothing: the draw fails and one line says why.
TEST_F(ShaderPipeline, ADrawWhoseStagesDoNotLinkFailsWithOneLogLine) {
  const char* const kFlatTexcoordVertex = R"(#version 330 core
in vec4 d3d_in_POSITION0;
flat out vec4 d3d_TEXCOORD0;
void main() { gl_Position = vec4(d3d_in_POSITION0.xyz, 1.0); d3d_TEXCOORD0 = vec4(1.0); }
)";
  const char* const kTexcoordPixel = R"(#version 330 core
in vec4 d3d_TEXCOORD0;
layout(location = 0) out vec4 d3d_out_COLOR0;
void main() { d3d_out_COLOR0 = d3d_TEXCOORD0; }
)";
  ShaderCode vertex;
  vertex.Glsl = kFlatTexcoordVertex;
  vertex.Inputs = {{D3DDECLUSAGE_POSITION, 0, "d3d_in_POSITION0"}};
  vertex.Outputs = {{D3DDECLUSAGE_TEXCOORD, 0, "d3d_TEXCOORD0"}};
  ShaderCode pixel;
  pixel.Pixel = true;
  pixel.Glsl = kTexcoordPixel;
  pixel.Inputs = {{D3DDECLUSAGE_TEXCOORD, 0, "d3d_TEXCOORD0"}};
  std::vector<DWORD> vertexStream = SerializeShaderCode(vertex), pixelStream = SerializeShaderCode(pixel);
  IDirect3DVertexShader9* vs = nullptr;
  IDirect3DPixelShader9* ps = nullptr;
  ASSERT_EQ(device_->CreateVertexShader(vertexStream.data(), &vs), D3D_OK);
  ASSERT_EQ(device_->CreatePixelShader(pixelStream.data(), &ps), D3D_OK);
  shaders_.push_back(vs);
  shaders_.push_back(ps);
  device_->SetVertexShader(vs);
  device_->SetPixelShader(ps);
  device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF0000FF, 1.0f, 0);
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(DrawStrip(kWhiteStrip), D3DERR_INVALIDCALL);
  EXPECT_EQ(DrawStrip(kWhiteStrip), D3DERR_INVALIDCALL);
  const std::string log = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(log.rfind("ERR: vertex and pixel stage do not link: ", 0), 0u) << log;
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << "logged once, on one line: " << log;
  EXPECT_EQ(Pixel(4, 4), 0xFF0000FFu) << "nothing drawn";
}

} // namespace
