// Fixed-function lighting: lights, attenuation and range, material sources, specular highlights, normals, and
// programs that survive lights switching on and off.
#include <cmath>

#include "platform/d3d9/d3d9_ext.h"
#include "tests/platform/d3d9/d3d9_test_support.h"

namespace {

// Six floats and one D3DCOLOR, 28 bytes, in the order a flexible vertex format lays out position,
// normal and diffuse. DrawQuad passes sizeof(LitVertex) as the stride, so a new field needs a
// matching change in kLitFVF.
struct LitVertex {
  float x, y, z;
  float nx, ny, nz;
  D3DCOLOR diffuse;
};
constexpr DWORD kLitFVF = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE;

D3DMATRIX Identity() {
  D3DMATRIX m{};
  m._11 = m._22 = m._33 = m._44 = 1.0f;
  return m;
}

// The tests set lights, material and render states on device_, draw a quad and compare its centre
// pixel with a colour worked out by hand. Fixed-function lighting is computed at the vertices. The
// lights are placed so that the four corners receive the same colour, which makes the interpolated
// centre show that colour unchanged. A light off the quad's axis would turn the centre into a
// blend of corner values.
class Lighting : public DeviceTest {
 protected:
  // Lighting is switched on after DrawFlat, so it is on whatever that helper sets.
  void SetUp() override {
    DeviceTest::SetUp();
    DrawFlat();
    device_->SetRenderState(D3DRS_LIGHTING, TRUE);
  }

  // A quad over (-size, -size)..(size, size) at depth z with one normal for all corners; returns the centre.
  DWORD DrawQuad(D3DCOLOR diffuse, float nz = -1.0f, float size = 1.0f, float z = 0.5f) {
    // The strip starts top left, top right, bottom left, which is clockwise on screen and so
    // survives D3DCULL_CCW. The default normal points along -z, towards the viewer, so light
    // travelling along +z meets the face with N.L = 1.
    LitVertex quad[4] = {{-size, size, z, 0, 0, nz, diffuse},
                         {size, size, z, 0, 0, nz, diffuse},
                         {-size, -size, z, 0, 0, nz, diffuse},
                         {size, -size, z, 0, 0, nz, diffuse}};
    // Callers loop over cases, so the clear keeps the previous case's colour out of this result.
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    device_->SetFVF(kLitFVF);
    EXPECT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(LitVertex)), D3D_OK);
    return ReadPixel(320, 240);
  }

  // Attenuation0 and Attenuation2 stay zero, so intensity falls off as 1/d. For constant intensity
  // a caller must set Attenuation0 to 1 and also Attenuation1 to 0; leaving the latter gives 1/(1
  // + d).
  static D3DLIGHT9 PointLight(float x, float y, float z) {
    D3DLIGHT9 light{};
    light.Type = D3DLIGHT_POINT;
    light.Diffuse = {1.0f, 1.0f, 1.0f, 1.0f};
    light.Position = {x, y, z};
    light.Range = 10.0f;
    light.Attenuation1 = 1.0f;
    return light;
  }

  // A directional light has no position, range or attenuation, so those stay zero. Ambient and
  // Specular stay zero too, which leaves the diffuse term alone until a caller fills them in.
  static D3DLIGHT9 DirectionalLight(float x, float y, float z) {
    D3DLIGHT9 light{};
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Diffuse = {1.0f, 1.0f, 1.0f, 1.0f};
    light.Direction = {x, y, z};
    return light;
  }

  // ASSERT_EQ needs a void function and on failure leaves only this helper, not the calling test.
  // Light 0 is reused, so each call replaces the light of the case before.
  void UseLight(const D3DLIGHT9& light) {
    ASSERT_EQ(device_->SetLight(0, &light), D3D_OK);
    ASSERT_EQ(device_->LightEnable(0, TRUE), D3D_OK);
  }
};

} // namespace

TEST_F(Lighting, WithoutLightsGeometryIsBlackButPreTransformedVerticesAreNotLit) {
  // The white vertex colour has no enabled light to reflect, D3DRS_AMBIENT starts at 0 and the
  // default material emits nothing, so the sum is black.
  EXPECT_EQ(DrawQuad(0xFFFFFFFF) & 0xFFFFFF, 0u) << "default material, no lights";
  // D3DRS_LIGHTING is still on here; the vertex format alone exempts these vertices.
  DrawFullQuad(0xFF00FF00);
  EXPECT_EQ(ReadPixel(320, 240) & 0xFFFFFF, 0x00FF00u) << "pre-transformed vertices keep their colour";
}

TEST_F(Lighting, PointLightAttenuationAndRange) {
  // Light at camera (0, 0, -2); the corners (±1, ±1, 0.5) are 2.87 away with N.L = 0.870.
  struct Case {
    float Att0, Att1, Att2, Range, ViewZ;
    DWORD Expected;
  } cases[] = {
      {1, 0, 0, 10, 0, 0xDEDEDE}, // N.L alone
      {0, 1, 0, 10, 0, 0x4D4D4D}, // over d
      {0, 0, 1, 10, 0, 0x1B1B1B}, // over d squared
      {0, 1, 0, 2, 0, 0x000000},  // every corner beyond the range
      {0, 1, 0, 10, 1, 0x4D4D4D}, // the view moves light and quad alike
  };
  for (const Case& c : cases) {
    D3DMATRIX view = Identity();
    view._43 = c.ViewZ;
    device_->SetTransform(D3DTS_VIEW, &view);
    // Light positions are in world space and pass through the view. With ViewZ = 1 the light is
    // put at -3 and the quad at -0.5, and the view brings them back to -2 and 0.5, so the colour
    // matches the second case.
    D3DLIGHT9 light = PointLight(0, 0, -2 - c.ViewZ);
    light.Attenuation0 = c.Att0;
    light.Attenuation1 = c.Att1;
    light.Attenuation2 = c.Att2;
    // The range is a hard cut-off, not a fade: at 2 it is shorter than the 2.87 to the corners, so
    // nothing arrives.
    light.Range = c.Range;
    UseLight(light);
    EXPECT_TRUE(ColorNear(DrawQuad(0xFFFFFFFF, -1.0f, 1.0f, 0.5f - c.ViewZ), c.Expected, 2))
        << "attenuation " << c.Att0 << " " << c.Att1 << " " << c.Att2 << " range " << c.Range << " view z "
        << c.ViewZ;
  }
}

// Direction is the way the light travels, so L is its opposite. For (0, 0.6, 0.8) and the normal
// (0, 0, -1), N.L = 0.8, which takes 0xFF to 204 = 0xCC and 0x80 to 102 = 0x66. From behind the
// product is negative and clamps to zero.
TEST_F(Lighting, DirectionalLightScalesTheVertexColourByNDotL) {
  struct Case {
    D3DVECTOR Direction;
    D3DCOLORVALUE Diffuse;
    DWORD Expected;
  } cases[] = {
      {{0, 0, 1}, {1, 1, 1, 1}, 0xFF8000},       // shining at the quad's face
      {{0, 0, -1}, {1, 1, 1, 1}, 0x000000},      // from behind
      {{0, 0, 1}, {0.5f, 1, 1, 1}, 0x808000},    // the light's colour modulates
      {{0, 0.6f, 0.8f}, {1, 1, 1, 1}, 0xCC6600}, // at an angle: N.L = 0.8
  };
  for (const Case& c : cases) {
    D3DLIGHT9 light = DirectionalLight(c.Direction.x, c.Direction.y, c.Direction.z);
    light.Diffuse = c.Diffuse;
    UseLight(light);
    EXPECT_TRUE(ColorNear(DrawQuad(0xFFFF8000), c.Expected, 2))
        << "direction " << c.Direction.x << " " << c.Direction.y << " " << c.Direction.z;
  }
}

TEST_F(Lighting, SpotLightConeAndFalloff) {
  // Spot at camera (0, 0, -2) shining along +z; the corners are 29.5 degrees off its axis.
  struct Case {
    float Theta, Phi;
    DWORD Expected;
  } cases[] = {
      {1.6f, 1.6f, 0xDEDEDE}, // inside the inner cone: as a point light
      {0.5f, 0.5f, 0x000000}, // outside the outer cone
      {0.5f, 1.2f, 0x464646}, // between: (rho - cos(phi/2)) / (cos(theta/2) - cos(phi/2)) = 0.314
  };
  for (const Case& c : cases) {
    D3DLIGHT9 light = PointLight(0, 0, -2);
    light.Type = D3DLIGHT_SPOT;
    light.Direction = {0, 0, 1};
    // Constant attenuation takes distance out of the result, leaving N.L and the cone factor.
    light.Attenuation0 = 1.0f;
    light.Attenuation1 = 0.0f;
    // An exponent of 1 keeps the blend between the cones linear; another value would raise the
    // 0.314 to that power.
    light.Falloff = 1.0f;
    light.Theta = c.Theta;
    light.Phi = c.Phi;
    UseLight(light);
    EXPECT_TRUE(ColorNear(DrawQuad(0xFFFFFFFF), c.Expected, 2)) << "theta " << c.Theta << " phi " << c.Phi;
  }
}

TEST_F(Lighting, MaterialColourSources) {
  // No lights: the colour is emissive + ambient * D3DRS_AMBIENT, from the material or the vertex colours.
  struct Vertex {
    float x, y, z;
    D3DCOLOR diffuse, specular;
  };
  D3DMATERIAL9 material{};
  material.Ambient = {0, 0, 0.5f, 0};
  material.Emissive = {0, 0, 0.25f, 0};
  device_->SetMaterial(&material);
  // White ambient light makes the ambient term equal to its source colour. From the material that
  // is blue 0.5 + 0.25 = 0.75, or 0xC0 within the tolerance; from the vertices it is red diffuse
  // plus green specular, 0xFFFF00.
  device_->SetRenderState(D3DRS_AMBIENT, 0xFFFFFFFF);
  struct Case {
    BOOL ColorVertex;
    DWORD AmbientSource, EmissiveSource, Expected;
  } cases[] = {
      {TRUE, D3DMCS_MATERIAL, D3DMCS_MATERIAL, 0x0000C0},
      {FALSE, D3DMCS_COLOR1, D3DMCS_COLOR2, 0x0000C0}, // COLORVERTEX off: the material whatever the sources
      {TRUE, D3DMCS_COLOR1, D3DMCS_COLOR2, 0xFFFF00},
  };
  Vertex quad[4] = {{-1, 1, 0.5f, 0xFFFF0000, 0xFF00FF00},
                    {1, 1, 0.5f, 0xFFFF0000, 0xFF00FF00},
                    {-1, -1, 0.5f, 0xFFFF0000, 0xFF00FF00},
                    {1, -1, 0.5f, 0xFFFF0000, 0xFF00FF00}};
  // This format has no normals; with no light enabled, ambient and emissive do not need them.
  device_->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_SPECULAR);
  for (const Case& c : cases) {
    device_->SetRenderState(D3DRS_COLORVERTEX, c.ColorVertex);
    device_->SetRenderState(D3DRS_AMBIENTMATERIALSOURCE, c.AmbientSource);
    device_->SetRenderState(D3DRS_EMISSIVEMATERIALSOURCE, c.EmissiveSource);
    device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(Vertex));
    EXPECT_TRUE(ColorNear(ReadPixel(320, 240), c.Expected, 1))
        << "colour vertex " << c.ColorVertex << " sources " << c.AmbientSource << " " << c.EmissiveSource;
  }
  // Diffuse from COLOR1 falls back to the material when the vertices have only a specular colour.
  device_->SetRenderState(D3DRS_AMBIENT, 0);
  material.Diffuse = {0, 1, 0, 1};
  device_->SetMaterial(&material);
  // The last case left COLOR2 as the emissive source, which would add the red specular colour of
  // the vertices below. COLORVERTEX also stays TRUE from that case, so it is the missing diffuse
  // colour that causes the fallback.
  device_->SetRenderState(D3DRS_EMISSIVEMATERIALSOURCE, D3DMCS_MATERIAL);
  device_->SetRenderState(D3DRS_AMBIENTMATERIALSOURCE, D3DMCS_MATERIAL);
  UseLight(DirectionalLight(0, 0, 1));
  struct SpecularOnly {
    float x, y, z, nx, ny, nz;
    D3DCOLOR specular;
  } lit[4] = {{-1, 1, 0.5f, 0, 0, -1, 0xFFFF0000},
              {1, 1, 0.5f, 0, 0, -1, 0xFFFF0000},
              {-1, -1, 0.5f, 0, 0, -1, 0xFFFF0000},
              {1, -1, 0.5f, 0, 0, -1, 0xFFFF0000}};
  device_->SetFVF(D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_SPECULAR);
  device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, lit, sizeof(SpecularOnly));
  EXPECT_TRUE(ColorNear(ReadPixel(320, 240), 0x00FF40, 1)) << "material diffuse plus emissive";
}

TEST_F(Lighting, SpecularHighlightNeedsSpecularEnableAndFollowsTheViewer) {
  D3DLIGHT9 light = DirectionalLight(0, 0, 1);
  // Without a diffuse part the pixel shows the highlight alone.
  light.Diffuse = {0, 0, 0, 0};
  light.Specular = {1, 1, 1, 1};
  UseLight(light);
  D3DMATERIAL9 material{};
  material.Specular = {1, 1, 1, 1};
  material.Power = 10.0f;
  device_->SetMaterial(&material);
  // With the local viewer, corner (1, 1, 0.5) sees the eye along -(1, 1, 0.5) / 1.5. Adding L =
  // (0, 0, -1) gives a vector of length 1.633 whose part along the normal is 1.333, hence 0.8165.
  // Its tenth power is 0.132, or 34 = 0x22.
  struct Case {
    BOOL SpecularEnable, LocalViewer;
    DWORD Expected;
  } cases[] = {
      {FALSE, FALSE, 0x000000},
      {TRUE, FALSE, 0xFFFFFF}, // viewer along z: H is the normal
      {TRUE, TRUE, 0x222222},  // viewer at the eye: N.H = 0.8165 at the corners, to the power 10
  };
  for (const Case& c : cases) {
    device_->SetRenderState(D3DRS_SPECULARENABLE, c.SpecularEnable);
    device_->SetRenderState(D3DRS_LOCALVIEWER, c.LocalViewer);
    EXPECT_TRUE(ColorNear(DrawQuad(0xFFFFFFFF), c.Expected, 2))
        << "specular " << c.SpecularEnable << " local viewer " << c.LocalViewer;
  }
}

TEST_F(Lighting, NormalsFollowTheWorldAndAreNormalisedOnRequest) {
  UseLight(DirectionalLight(0, 0, 1));
  // A normal of length 0.5 halves N.L, giving 0x80. A world scale of 2 does the same to a unit
  // normal, since the inverse transpose scales it by 1/2.
  struct Case {
    float NormalZ, WorldScale;
    BOOL Normalize;
    DWORD Expected;
  } cases[] = {
      {-0.5f, 1, FALSE, 0x808080},
      {-0.5f, 1, TRUE, 0xFFFFFF},
      {-1.0f, 2, FALSE, 0x808080}, // the inverse transpose shrinks normals a world scale grows
      {-1.0f, 2, TRUE, 0xFFFFFF},
  };
  for (const Case& c : cases) {
    D3DMATRIX world = Identity();
    world._11 = world._22 = world._33 = c.WorldScale;
    device_->SetTransform(D3DTS_WORLD, &world);
    device_->SetRenderState(D3DRS_NORMALIZENORMALS, c.Normalize);
    // The quad is half size at depth 0.25, so a scale of 2 brings it to the usual corners at depth
    // 0.5. Unscaled, it still covers the centre pixel.
    EXPECT_TRUE(ColorNear(DrawQuad(0xFFFFFFFF, c.NormalZ, 0.5f, 0.25f), c.Expected, 1))
        << "normal z " << c.NormalZ << " world scale " << c.WorldScale << " normalize " << c.Normalize;
  }
}

TEST_F(Lighting, SwitchingLightsReusesCompiledPrograms) {
  D3DLIGHT9 red = DirectionalLight(0, 0, 1);
  red.Diffuse = {1, 0, 0, 1};
  D3DLIGHT9 green = PointLight(0, 0, -2);
  green.Diffuse = {0, 1, 0, 1};
  green.Attenuation0 = 1.0f;
  green.Attenuation1 = 0.0f;
  // Both lights are defined before the loop, at indices that are not adjacent; inside it
  // LightEnable is the only light call.
  device_->SetLight(3, &red);
  device_->SetLight(5, &green);
  // Red is directional with N.L = 1, so 0xFF; green is the point light with N.L = 0.870, so 0xDE.
  // With both on, the contributions add.
  struct Frame {
    BOOL Red, Green;
    DWORD Expected;
  } frames[] = {{TRUE, FALSE, 0xFF0000}, {TRUE, TRUE, 0xFFDE00}, {FALSE, TRUE, 0x00DE00}, {FALSE, FALSE, 0}};
  uint64_t compiled = 0;
  for (int round = 0; round < 3; ++round) {
    for (const Frame& f : frames) {
      device_->LightEnable(3, f.Red);
      device_->LightEnable(5, f.Green);
      EXPECT_TRUE(ColorNear(DrawQuad(0xFFFFFFFF), f.Expected, 2)) << "red " << f.Red << " green " << f.Green;
    }
    // Round 0 visits the four on/off combinations, so its count is the baseline that the later
    // rounds and the changed light below must not raise.
    if (round == 0) compiled = D3D9StageCompileCount(device_);
  }
  // Light parameters are values, not program text.
  green.Diffuse = {0, 0, 1, 1};
  device_->SetLight(5, &green);
  // The last frame left both lights off. Light 5 alone is a combination round 0 already drew, so
  // new colour values should need no new program.
  device_->LightEnable(5, TRUE);
  EXPECT_TRUE(ColorNear(DrawQuad(0xFFFFFFFF), 0x0000DE, 2));
  EXPECT_EQ(D3D9StageCompileCount(device_), compiled) << "nothing compiled after the first round";
}

// The material's diffuse is zero and COLORVERTEX is off, so neither the light nor the red vertex
// colour adds anything, whichever way the normal faces. The emissive 0.25, 0.5, 0.75 comes out as
// 0x40, 0x80, 0xBF.
TEST_F(Lighting, AMaterialWithOnlyEmissiveColourShowsItWhateverTheLight) {
  D3DMATERIAL9 material{};
  material.Emissive = {0.25f, 0.5f, 0.75f, 1.0f};
  device_->SetMaterial(&material);
  device_->SetRenderState(D3DRS_COLORVERTEX, FALSE);
  struct Case {
    BOOL Light;
    float NormalZ;
  } cases[] = {{FALSE, -1.0f}, {TRUE, -1.0f}, {TRUE, 1.0f}};
  D3DLIGHT9 light = DirectionalLight(0, 0, 1);
  ASSERT_EQ(device_->SetLight(0, &light), D3D_OK);
  for (const Case& c : cases) {
    device_->LightEnable(0, c.Light);
    EXPECT_TRUE(ColorNear(DrawQuad(0xFFFF0000, c.NormalZ), 0x4080BF, 1))
        << "light " << c.Light << " normal z " << c.NormalZ;
  }
}

TEST_F(Lighting, APointLightLightsTheVertexColourWhenThatIsTheDiffuseSource) {
  // Far ahead along z, so every corner sees it straight on, with no falloff over its range.
  D3DLIGHT9 light = PointLight(0, 0, -1000);
  // PointLight's range of 10 would leave the quad, about 1000 away, unlit.
  light.Range = 2000.0f;
  light.Attenuation0 = 1.0f;
  light.Attenuation1 = 0.0f;
  D3DMATERIAL9 material{};
  material.Diffuse = {0, 0, 1, 1};
  device_->SetMaterial(&material);
  // The vertex colour is orange and the material blue, so picking the wrong source changes every
  // channel. In the second case the light's red of 0.5 halves 0xFF to 0x80.
  struct Case {
    DWORD Source;
    D3DCOLORVALUE LightColour;
    DWORD Expected;
  } cases[] = {
      {D3DMCS_COLOR1, {1, 1, 1, 1}, 0xFF8000},
      {D3DMCS_COLOR1, {0.5f, 1, 1, 1}, 0x808000},
      {D3DMCS_MATERIAL, {1, 1, 1, 1}, 0x0000FF},
  };
  for (const Case& c : cases) {
    light.Diffuse = c.LightColour;
    UseLight(light);
    device_->SetRenderState(D3DRS_DIFFUSEMATERIALSOURCE, c.Source);
    EXPECT_TRUE(ColorNear(DrawQuad(0xFFFF8000), c.Expected, 1))
        << "source " << c.Source << " light red " << c.LightColour.r;
  }
}

// Direct3D 9 lights nothing through a world matrix whose last column is not (0, 0, 0, 1): emissive, ambient
// and diffuse results all come out black, while the same matrix with lighting off draws the vertex colour.
TEST_F(Lighting, ANonAffineWorldMatrixGivesBlackLighting) {
  D3DMATERIAL9 material{};
  material.Diffuse = {1, 1, 1, 1};
  material.Emissive = {0, 0, 1, 1};
  device_->SetMaterial(&material);
  UseLight(DirectionalLight(0, 0, 1));
  D3DMATRIX world = Identity();
  EXPECT_EQ(DrawQuad(0xFFFFFFFF, -1.0f, 0.5f) & 0xFFFFFF, 0xFFFFFFu) << "affine";
  world._34 = 0.25f; // w = 1 + 0.125 at z = 0.5
  device_->SetTransform(D3DTS_WORLD, &world);
  EXPECT_EQ(DrawQuad(0xFFFFFFFF, -1.0f, 0.5f) & 0xFFFFFF, 0u) << "not affine";
  device_->SetRenderState(D3DRS_LIGHTING, FALSE);
  EXPECT_EQ(DrawQuad(0xFF00FF00, -1.0f, 0.5f) & 0xFFFFFF, 0x00FF00u) << "unlit, the matrix still places the quad";
}
