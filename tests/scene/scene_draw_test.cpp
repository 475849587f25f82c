/*
 * Draws small scenes, built as records, and checks what arrives: pixels, texture coordinates, draw
 * order, shader constants and device state. Each test passes its records to Load, which writes
 * them to a file, loads that and sets the clock to 0; it may then change the loaded scene before
 * Render draws it into an off-screen target and returns the pixels. The view matrices, the depth
 * order and the sphere map coordinates come from the draw, so they are read only after Render.
 */
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "render/renderer.h"
#include "render/resource_pool.h"
#include "render/shader_constants.h"
#include "render/texture.h"
#include "render/unneeded_work.h"
#include "render/vertex_formats.h"
#include "scene/material.h"
#include "scene/scene.h"
#include "scene_fixture.h"
#include "tests/render/render_fixture.h"

namespace {

// Tests use the size in their sums: the centre is pixel (80, 60), and sprite widths follow from
// the 120 rows.
constexpr int kWidth = 160, kHeight = 120;

struct TPixel {
  int x, y;
};

// Draws scenes into a render target of their own and reads it back.
class SceneDrawTest : public RenderTest {
 protected:
  // The base class is set up first, since the target is made in the pool straight after. Ids start
  // at 0; a negative one means that no texture was made.
  void SetUp() override {
    RenderTest::SetUp();
    Target = g_Pool->CreateTexture(kWidth, kHeight, D3DFMT_A8R8G8B8, false, true, false, 0);
    ASSERT_GE(Target, 0);
  }

  // ASSERT_TRUE can only stand in a function returning void, and on failure it leaves this helper,
  // not the test that called it.
  void Load(const TSceneFile& file) {
    SaveScene("draw.scn", file);
    ASSERT_TRUE(Scene.Load("draw.scn")) << Log();
    Scene.SetTime(0.0f);
  }

  // Depth is cleared to 1, the far end of its range, so that whatever lies in view passes the
  // depth test. The pixels are read after EndScene, when the drawing has been handed over.
  std::vector<D3DCOLOR> Render(D3DCOLOR background = 0xFF102030) {
    g_Renderer.BeginScene();
    g_Renderer.SetRenderTarget(Target);
    g_Renderer.Clear(true, true, background, 1.0f);
    Scene.Draw(&g_Renderer);
    g_Renderer.EndScene();
    return ReadPixels(g_Pool->GetTexture(Target)->Surface, kWidth, kHeight);
  }

  // Where a point of the world lands in the target, through the matrices of the last draw.
  TPixel Project(const TVector3& p) const {
    D3DXVECTOR4 clip;
    const D3DXVECTOR3 point(p.x, p.y, p.z);
    D3DXVec3Transform(&clip, &point, &Scene.ViewProjection);
    return {static_cast<int>((clip.x / clip.w + 1.0f) * 0.5f * kWidth),
            static_cast<int>((1.0f - clip.y / clip.w) * 0.5f * kHeight)};
  }

  // Pixels lie row by row, so (80, 60) is element 60 x 160 + 80 = 9680. The point is not checked
  // against the picture's bounds.
  static D3DCOLOR At(const std::vector<D3DCOLOR>& pixels, TPixel p) { return pixels[p.y * kWidth + p.x]; }

  int32_t Target = -1;
  CScene Scene;
};

int Channel(D3DCOLOR c, int shift) { return (c >> shift) & 0xFF; }

// Each channel is compared by itself; as whole numbers, 0x00FF and 0x0100 would differ by one
// though two channels differ widely.
void ExpectColorNear(D3DCOLOR actual, D3DCOLOR expected, int tolerance, const std::string& what) {
  for (int shift : {0, 8, 16, 24})
    EXPECT_NEAR(Channel(actual, shift), Channel(expected, shift), tolerance)
        << what << std::hex << ": 0x" << actual << " expected 0x" << expected;
}

} // namespace

TEST_F(SceneDrawTest, ALitCubeShowsItsLitFaceBrighterThanItsSideOverTheClearColour) {
  SavePicture("white.png", 0xFFFFFFFF);
  // SplitCube gives every side its own corners, so the front's normals are not averaged with those
  // of its neighbours. From (3, 2, -6) both the front and the side at x = 1 are in view.
  TSceneFile file = SceneWith({"white.png"}, {SplitCube()}, StillCamera({3, 2, -6}, {0, 0, 0}, 0.8f));
  file.Lights.push_back(WhiteLight({0, 0, -10}));
  Load(file);
  const std::vector<D3DCOLOR> pixels = Render();
  const D3DCOLOR front = At(pixels, Project({0, 0, -1})), side = At(pixels, Project({1, 0, 0}));
  // Lit at the corners, where N.L = 9 / sqrt(83), and interpolated.
  ExpectColorNear(front, 0xFFFCFCFC, 1, "the face towards the light");
  // The light at x = 0 lies behind the plane x = 1 of this side, so N.L is negative and the side
  // stays black.
  ExpectColorNear(side, 0xFF000000, 2, "the face the light grazes");
  EXPECT_EQ(pixels[0], 0xFF102030u) << "the background is the clear colour";
  EXPECT_EQ(pixels[kWidth * kHeight - 1], 0xFF102030u);
}

TEST_F(SceneDrawTest, FogRunsFromItsStartToItsEndDistance) {
  SavePicture("white.png", 0xFFFFFFFF);
  struct Case {
    float Distance;
    D3DCOLOR Expected;
  } cases[] = {
      {400, 0xFFFFFFFF}, // before the start (0.25 x 2000): no fog
      {750, 0xFFFF8080}, // half way
      {1100, 0xFFFF0000}, // past the end (0.5 x 2000): all fog
  };
  for (const Case& c : cases) {
    // The wall grows with its distance and so keeps its size in the picture, covering the centre
    // pixel in every case.
    Load(SceneWith({"white.png"}, {Square("Wall", c.Distance, c.Distance * 0.05f)},
                 StillCamera({0, 0, 0}, {0, 0, 1}, 0.8f)));
    Scene.FogEnable = true;
    // Red fog over a white wall leaves the red channel at 255, so only green and blue show the
    // amount: half fog gives 127.5, about 0x80.
    Scene.FogColor[0] = 1.0f;
    const std::vector<D3DCOLOR> pixels = Render();
    ExpectColorNear(At(pixels, {kWidth / 2, kHeight / 2}), c.Expected, 3, "at " + std::to_string(c.Distance));
  }
}

TEST_F(SceneDrawTest, SphereMapsFollowTheNormalsAsTheCameraSeesThem) {
  SavePicture("white.png", 0xFFFFFFFF);
  // A triangle in the plane x = 0 whose normal points along +x, the camera's x axis.
  TSceneFileObject facing = RigidObject("Facing", {{0, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {{{0, 2, 1}, 0}});
  Load(SceneWith({"white.png"}, {facing}, StillCamera({0, 0, -5}, {0, 0, 0}, 0.8f)));
  CSceneObject& object = Scene.Objects[0];
  ASSERT_NEAR(object.FaceNormals[0].x, 1.0f, 1e-6f);
  struct Case {
    int32_t RenderMode;
    const std::vector<TTexCoord>* Coords;
  } cases[] = {{1, &object.SphereTexCoords}, {2, &object.FlatSphereTexCoords}};
  for (const Case& c : cases) {
    object.RenderMode = c.RenderMode;
    // The coordinates depend on the camera and are worked out by the draw, for the current render
    // mode. A normal along the camera's x gives u = 0.5 + 0.5 x 1 = 1, and with no y part v = 0.5.
    Render();
    ASSERT_EQ(c.Coords->size(), 3u) << c.RenderMode;
    for (const TTexCoord& coord : *c.Coords) {
      EXPECT_NEAR(coord.u, 1.0f, 1e-6f) << c.RenderMode;
      EXPECT_NEAR(coord.v, 0.5f, 1e-6f) << c.RenderMode;
    }
  }
  // Turning the camera to look along -x turns the same normal towards it: the centre of the picture.
  object.RenderMode = 1;
  // The eye's track is replaced whole: made for one key, filled, then prepared. SetTime must
  // follow for the camera to take the new position before the draw.
  Scene.Cameras[0].EyeTrack.Create(KEY_VECTOR3, 1);
  Scene.Cameras[0].EyeTrack.AddKey(0.0f, TVector3{5, 0, 0});
  Scene.Cameras[0].EyeTrack.Prepare();
  Scene.SetTime(0.0f);
  Render();
  EXPECT_NEAR(object.SphereTexCoords[0].u, 0.5f, 1e-6f);
  EXPECT_NEAR(object.SphereTexCoords[0].v, 0.5f, 1e-6f);
}

TEST_F(SceneDrawTest, FartherObjectsAreDrawnFirst) {
  SavePicture("white.png", 0xFFFFFFFF);
  Load(SceneWith({"white.png"}, {Square("Near", 10, 1), Square("Far", 50, 1), Square("Middle", 30, 1)},
               StillCamera({0, 0, 0}, {0, 0, 1}, 0.8f)));
  Render();
  ASSERT_EQ(Scene.DrawOrder.size(), 3u);
  EXPECT_EQ(Scene.DrawOrder[0]->Name, "Far");
  EXPECT_EQ(Scene.DrawOrder[1]->Name, "Middle");
  EXPECT_EQ(Scene.DrawOrder[2]->Name, "Near");
  EXPECT_GT(Scene.DrawOrder[0]->Depth, Scene.DrawOrder[1]->Depth);
  // With the near plane at 1 and the far one at 2000, z = 10 gives (10 - 1) x 2000 / 1999, about
  // 9.0045.
  EXPECT_NEAR(Scene.DrawOrder[2]->Depth, 10.0f * 2000.0f / 1999.0f - 2000.0f / 1999.0f, 1e-3f)
      << "the clip-space z of the origin";
}

TEST_F(SceneDrawTest, AGroupWithoutFacesLeavesItsMaterialAlone) {
  SavePicture("red.png", 0xFFFF0000);
  SavePicture("green.png", 0xFF00FF00);
  // Every face uses the first material; the second has none and comes later in the group order.
  Load(SceneWith({"red.png", "green.png"}, {Square("Red", 10, 20)}, StillCamera({0, 0, 0}, {0, 0, 1}, 0.8f)));
  ASSERT_EQ(Scene.Objects[0].Groups.size(), 2u);
  ASSERT_TRUE(Scene.Objects[0].Groups[1].FaceIndices.empty());
  const std::vector<D3DCOLOR> pixels = Render();
  EXPECT_EQ(At(pixels, {kWidth / 2, kHeight / 2}), 0xFFFF0000u);
  // The device keeps the last texture bound to stage 0 after the draw, so red still being there
  // shows that green was not bound after it. GetTexture adds a reference, which the Release below
  // gives back.
  IDirect3DBaseTexture9* bound = nullptr;
  g_Renderer.Device->GetTexture(0, &bound);
  const CMaterial* red = g_Pool->GetMaterial<CMaterial>(Scene.MaterialIds[0]);
  EXPECT_EQ(bound, g_Pool->GetTexture(red->Textures[0])->Texture) << "the green material was never begun";
  if (bound) bound->Release();
}

TEST_F(SceneDrawTest, AMissingMaterialLeavesItsFacesOutAndTheRestDraws) {
  SavePicture("red.png", 0xFFFF0000);
  TSceneFileObject halves = RigidObject("Halves", {{-20, -20, 10}, {-20, 20, 10}, {0, 20, 10}, {0, -20, 10},
                                                   {20, 20, 10}, {20, -20, 10}},
                                        {{{0, 2, 1}, 0}, {{0, 3, 2}, 0}, {{3, 4, 2}, 1}, {{3, 5, 4}, 1}});
  Load(SceneWith({"red.png", "missing.png"}, {halves}, StillCamera({0, 0, 0}, {0, 0, 1}, 0.8f)));
  EXPECT_NE(Log().find("ERR: Can't load material missing.png\n"), std::string::npos) << Log();
  const std::vector<D3DCOLOR> pixels = Render();
  // The halves meet at x = 0, the middle of the picture, so columns 40 and 120 fall well inside
  // the left and right half.
  EXPECT_EQ(At(pixels, {kWidth / 4, kHeight / 2}), 0xFFFF0000u);
  EXPECT_EQ(At(pixels, {3 * kWidth / 4, kHeight / 2}), 0xFF102030u);
}

TEST_F(SceneDrawTest, TheLightDirectionConstantFollowsLightZeroOrElseTheCamera) {
  SavePicture("white.png", 0xFFFFFFFF);
  TSceneFile file = SceneWith({"white.png"}, {Square("Wall", 10, 1)}, StillCamera({0, 0, -4}, {0, 0, 1}, 0.8f));
  Load(file);
  Render();
  float direction[3];
  GetShaderConstant(SC_DIRECTION, direction);
  // Without a light the vector runs from the eye to the origin, (0,0,-4) to (0,0,1). With one it
  // runs the other way, from the origin to the light, (0,10,0) to (0,1,0).
  EXPECT_FLOAT_EQ(direction[2], 1.0f) << "no light: towards the origin from the eye";
  float eye[3];
  GetShaderConstant(SC_CAMERAPOSITION, eye);
  EXPECT_FLOAT_EQ(eye[2], -4.0f);
  // Starts as TRUE so that a query that writes nothing cannot pass for FALSE.
  DWORD lighting = TRUE;
  g_Renderer.Device->GetRenderState(D3DRS_LIGHTING, &lighting);
  EXPECT_EQ(lighting, DWORD{FALSE});

  file.Lights.push_back(WhiteLight({0, 10, 0}));
  Load(file);
  Render();
  GetShaderConstant(SC_DIRECTION, direction);
  EXPECT_FLOAT_EQ(direction[0], 0.0f);
  EXPECT_FLOAT_EQ(direction[1], 1.0f);
  EXPECT_FLOAT_EQ(direction[2], 0.0f);
  D3DXMATRIX world;
  GetShaderConstant(SC_WORLD, &world);
  // D3D matrices keep the translation in the fourth row, so _43 is the wall's z.
  EXPECT_FLOAT_EQ(world._43, 10.0f);
}

TEST_F(SceneDrawTest, PointSpritesShrinkWithDistance) {
  SavePicture("white.png", 0xFFFFFFFF);
  struct Case {
    float Distance;
    int Width; // 120 rows x 64 / distance
  } cases[] = {{240, 32}, {480, 16}};
  for (const Case& c : cases) {
    // Three corners in one point make a triangle without area, so any white on the row comes from
    // the sprites of render mode 3, which lie on top of each other.
    TSceneFileObject point = RigidObject("Point", {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}, {{{0, 1, 2}, 0}});
    point.PositionKeys = {{0}, {{0, 0, c.Distance}}};
    Load(SceneWith({"white.png"}, {point}, StillCamera({0, 0, 0}, {0, 0, 1}, 0.8f)));
    Scene.Objects[0].RenderMode = 3;
    const std::vector<D3DCOLOR> pixels = Render();
    int lit = 0;
    for (int x = 0; x < kWidth; ++x) lit += pixels[(kHeight / 2) * kWidth + x] == 0xFFFFFFFF ? 1 : 0;
    EXPECT_NEAR(lit, c.Width, 1) << c.Distance;
  }
}

// An object that neither morphs nor deforms is drawn from a buffer of its own, written once: the very pixels of
// streaming it, without touching the vertex ring. A deformer switched on streams again; switched off, the object's
// vertices as the deformer left them (here its turned normals) are written afresh, not the ones kept from before.
TEST_F(SceneDrawTest, StillObjectsAreDrawnFromTheirOwnBufferWithTheSamePixels) {
  SavePicture("white.png", 0xFFFFFFFF);
  TSceneFile file = SceneWith({"white.png"}, {SplitCube()}, StillCamera({3, 2, -6}, {0, 0, 0}, 0.8f));
  file.Lights.push_back(WhiteLight({0, 0, -10}));
  Load(file);
  // Draws the same state twice, first with the savings on and then with all of them off, and
  // demands equal pixels. The ring position is compared before the second draw, which would
  // otherwise count as streaming too. The savings are switched on again for the next call.
  const auto renderBothWays = [this](const char* what) {
    const uint32_t ringBefore = g_Renderer.Buffers[VF_MESH].Position;
    const std::vector<D3DCOLOR> saved = Render();
    const bool streamed = g_Renderer.Buffers[VF_MESH].Position != ringBefore;
    g_SkipUnneededWork.SetAll(false);
    const std::vector<D3DCOLOR> everything = Render();
    g_SkipUnneededWork.SetAll(true);
    EXPECT_TRUE(saved == everything) << what;
    return std::make_pair(everything, streamed);
  };
  const auto [still, firstStreamed] = renderBothWays("still");
  EXPECT_FALSE(firstStreamed) << "a still object does not use the ring";
  EXPECT_FALSE(renderBothWays("still, drawn again").second);

  const int morphY = MORPH_Y, none = MORPH_NONE;
  Scene.SetVar(SCENE_OBJECTS, 0, OBJ_MORPH_MODE, &morphY);
  Scene.SetTime(2.0f);
  const auto [turned, turnedStreamed] = renderBothWays("turned by MorphY");
  EXPECT_TRUE(turnedStreamed) << "a deformed object is streamed";
  EXPECT_FALSE(turned == still);
  Scene.SetVar(SCENE_OBJECTS, 0, OBJ_MORPH_MODE, &none);
  Scene.SetTime(3.0f);
  const auto [after, afterStreamed] = renderBothWays("MorphY switched off");
  EXPECT_FALSE(afterStreamed);
  EXPECT_FALSE(after == still) << "the normals MorphY turned stay turned";

  // The same between two draws of the still object, with no streamed frame in between.
  Scene.SetVar(SCENE_OBJECTS, 0, OBJ_MORPH_MODE, &morphY);
  Scene.SetTime(5.0f);
  Scene.SetVar(SCENE_OBJECTS, 0, OBJ_MORPH_MODE, &none);
  Scene.SetTime(6.0f);
  const auto [later, laterStreamed] = renderBothWays("MorphY on and off between two draws");
  EXPECT_FALSE(laterStreamed);
  EXPECT_FALSE(later == after) << "turned further at frame 150 than at frame 60";
}
