// An image under a glow or blur whose picture, filter variables and target have not changed is not drawn and
// filtered again: the filter's last result stands. Each case plays the same frames with that saving and with every
// saving off; every frame must be the same bytes, and the result must stand exactly where nothing it reads moved.
#include <stb/stb_image_write.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <vector>

#include "fx/fx.h"
#include "layer_fixture.h"
#include "render/renderer.h"
#include "render/unneeded_work.h"

namespace {

constexpr int kSize = 64;
// Eight frames leave room for a change in the middle and for still frames on both sides of it. The
// glow type case, for example, changes at frames 0, 3 and 6, and frame 7 still follows the last
// change with nothing moved.
constexpr int kFrames = 8;

// What happens before frame `frame` is drawn, to the image's FX `id`.
using TAction = std::function<void(CLayerManager& layers, int32_t id, int frame)>;

// One scenario, played twice by Play. Before may be null, which means that nothing is touched
// between frames.
struct TCase {
  const char* Name;
  const char* Filter; // a file in "filters"
  TAction Before;
  bool Stands; // whether the filtered picture stands in some frame
};

class KeptFilterTest : public LayerTest {
 protected:
  void SetUp() override {
    LayerTest::SetUp();
    // The folder has to exist before the plug-in is copied into it, because copy_file does not
    // create directories.
    std::filesystem::create_directories(Root / "filters");
    // A bright square on a dark ground, with a transparent corner: glows and blurs change it visibly.
    std::vector<uint8_t> rgba;
    for (int y = 0; y < kSize; ++y)
      for (int x = 0; x < kSize; ++x) {
        // Both bounds are exclusive, so the square covers pixels 17 to 47 in each direction. The
        // transparent corner is the 8 by 8 block at the origin.
        const bool bright = x > 16 && x < 48 && y > 16 && y < 48;
        const uint8_t alpha = x < 8 && y < 8 ? 0 : 255;
        rgba.insert(rgba.end(), {static_cast<uint8_t>(bright ? 250 : 30), static_cast<uint8_t>(bright ? 240 : 40),
                                 static_cast<uint8_t>(bright ? 90 : 60), alpha});
      }
    ASSERT_TRUE(stbi_write_png((Root / "effects" / "square.png").c_str(), kSize, kSize, 4, rgba.data(), kSize * 4));
    WriteFile("filters/glow.xml", "<filter filterclass=\"FilterGlow\"/>");
    WriteFile("filters/box.xml", "<filter filterclass=\"FilterBlur\"/>");
    WriteFile("filters/rgb.xml", "<filter filterclass=\"FilterRGB\"/>");
    WriteFile("filters/freeframe.xml",
              "<filter filterclass=\"FilterFreeframe\"><plugin>ff_invert.dll</plugin></filter>");
    // The definition above names ff_invert.dll, while the file placed beside it is the .so from
    // the test plug-in folder. With skip_existing, a copy that is already there is kept and does
    // not raise an error.
    std::filesystem::copy_file(std::string(TEST_PLUGIN_DIR) + "/ff_invert.so", Root / "filters" / "ff_invert.so",
                               std::filesystem::copy_options::skip_existing);
    WriteFile("filters/wave.xml", "<filter filterclass=\"FilterShader\"><shader>wave.fx</shader></filter>");
    // Level scales the whole colour, so a change of the band behind WAVEFREQ1 shows in every pixel
    // that is not black. The case that uses this filter moves Bands[1].
    WriteFile("filters/wave.fx", "float Level : WAVEFREQ1;\n"
                                 "sampler2D Layer : register(s0);\n"
                                 "float4 Wave(float2 uv : TEXCOORD0) : COLOR0 {\n"
                                 "  float4 c = tex2D(Layer, uv);\n"
                                 "  return float4(c.rgb * Level, 1);\n"
                                 "}\n"
                                 "technique Wave { pass P { PixelShader = compile ps_2_0 Wave(); } }\n");
  }

  // The case's frames, each the whole back buffer; stood counts the frames whose filtered picture stood.
  std::vector<std::vector<D3DCOLOR>> Play(const TCase& c, bool savings, int* stood) {
    // The switch is global and outlives the call, so it is turned on again before returning.
    g_SkipUnneededWork.SetAll(savings);
    // Both plays of a case must start from the same state, or their bytes could differ for reasons
    // unrelated to the saving. That covers the loaded FX, the last frame time, the random seed and
    // the music bands. The seed matters for the RGB filter, which draws on the random sequence.
    Layers.RemoveAllFX();
    Layers.LastTime = 0;
    std::srand(7);
    for (float& band : Layers.Bands) band = 0;
    const int32_t id = Load("fxclass=\"FXImage\"", "<fxfile>square.png</fxfile>");
    Layers.ShowFX(id, 1);
    // An EXPECT is used because the ASSERT macros return without a value and so cannot stand in a
    // function that returns the frames.
    EXPECT_TRUE(Layers.SetFXFilter(id, c.Filter)) << c.Name;
    std::vector<std::vector<D3DCOLOR>> frames;
    *stood = 0;
    for (int frame = 0; frame < kFrames; ++frame) {
      // The action runs before the draw, so a change made at frame 4 is already visible in the
      // picture stored as frame 4. Calling an empty std::function would throw, hence the test.
      if (c.Before) c.Before(Layers, id, frame);
      // Times run from 1/30 to 8/30 of a second, so the first frame already lies after the
      // LastTime of 0 set above.
      Frame(static_cast<float>(frame + 1) / 30.0f);
      *stood += Layers.FindFX(id)->KeepsFiltered;
      frames.push_back(ReadPixels(g_Renderer.BackBuffer, g_Renderer.ScreenWidth, g_Renderer.ScreenHeight));
    }
    g_SkipUnneededWork.SetAll(true);
    return frames;
  }
};

// The variable is handed over as an untyped address, so the helper chosen must match the type the
// filter expects: this one for an intensity, the next for a type number.
void SetFilterFloat(CLayerManager& layers, int32_t id, int32_t var, float value) { layers.SetFilterVar(id, var, &value); }
void SetFilterInt(CLayerManager& layers, int32_t id, int32_t var, int32_t value) { layers.SetFilterVar(id, var, &value); }

} // namespace

TEST_F(KeptFilterTest, TheFilteredPictureStandsExactlyWhileNothingItIsMadeFromChanges) {
  const TCase cases[] = {
      {"a glow over a still image", "glow.xml", nullptr, true},
      {"each glow type in turn", "glow.xml",
       [](CLayerManager& l, int32_t id, int frame) {
         // Types 0, 1 and 2 are set at frames 0, 3 and 6. The frames between them change nothing,
         // and there the result may stand.
         if (frame % 3 == 0) SetFilterInt(l, id, 0, frame / 3);
       },
       true},
      {"a glow whose intensity ramps", "glow.xml",
       [](CLayerManager& l, int32_t id, int frame) { SetFilterFloat(l, id, 1, 0.1f * static_cast<float>(frame)); },
       false},
      {"a box blur switched to the shader box blur", "box.xml",
       [](CLayerManager& l, int32_t id, int frame) {
         if (frame == 4) SetFilterInt(l, id, 0, 2);
       },
       true},
      {"a radial blur about a centre that follows time", "box.xml",
       [](CLayerManager& l, int32_t id, int frame) {
         // The type is set once and never touched again. The picture still may not stand, because
         // the blur's centre moves with the frame time.
         if (frame == 0) SetFilterInt(l, id, 0, 0);
       },
       false},
      {"RGB, which reads the random sequence", "rgb.xml", nullptr, false},
      {"a shader filter reading a music band", "wave.xml",
       [](CLayerManager& l, int32_t, int frame) { l.Bands[1] = 0.2f + 0.1f * static_cast<float>(frame); }, false},
      {"a FreeFrame plug-in counting its frames", "freeframe.xml", nullptr, false},
      {"the target made anew at the same size", "glow.xml",
       [](CLayerManager& l, int32_t id, int frame) {
         // The FX is sent its own current size, so comparing sizes alone would not reveal that the
         // target, and the filtered picture in it, has been replaced.
         const int32_t size[2] = {l.FindFX(id)->FX->TargetWidth, l.FindFX(id)->FX->TargetHeight};
         if (frame == 4) l.FindFX(id)->FX->SetParam(FXPARAM_RESIZE, size);
       },
       true},
      {"the image put back to its first place after its place changed", "glow.xml",
       [](CLayerManager& l, int32_t id, int frame) {
         // The image is displaced for frames 3 and 4, and from frame 5 its place is the first one
         // again. A result kept from the displaced frames would show up as a byte difference.
         if (frame == 3) l.SetFXVar(id, 0, 0, 1, "12");
         if (frame == 5) l.RestartFX(id);
       },
       true},
      {"the image shown in two layers, filtered twice", "glow.xml",
       [](CLayerManager& l, int32_t id, int frame) {
         // From frame 2 the image is in layers 1 and 3 together, so one FX is composed twice
         // within a frame.
         if (frame == 2) l.ShowFX(id, 3);
       },
       true},
      {"the image leaving its layer", "glow.xml",
       [](CLayerManager& l, int32_t id, int frame) {
         // The FX is hidden but stays loaded: Play goes on looking it up by id after every later
         // frame.
         if (frame == 4) l.HideFX(id);
       },
       true},
  };
  for (const TCase& c : cases) {
    int stoodSaving = 0, stoodEverything = 0;
    const auto saving = Play(c, true, &stoodSaving);
    const auto everything = Play(c, false, &stoodEverything);
    // With savings off no frame may reuse a result, otherwise the second play would be no
    // independent reference for the first.
    EXPECT_EQ(stoodEverything, 0) << c.Name;
    // One standing frame is enough for a case marked true, while a case marked false must have
    // none.
    EXPECT_EQ(stoodSaving > 0, c.Stands) << c.Name << ": stood in " << stoodSaving << " frames";
    for (int frame = 0; frame < kFrames; ++frame)
      EXPECT_TRUE(saving[frame] == everything[frame]) << c.Name << ": frame " << frame;
    // Guards the cases where nothing may stand: if their first and last frames were equal, the
    // byte comparison would prove little. The band case, for instance, goes from 0.2 at frame 0 to
    // 0.9 at frame 7. Cases marked true are exempt, since a still image may well end as it began.
    EXPECT_FALSE(saving.front() == saving.back() && !c.Stands) << c.Name << ": the picture was meant to change";
  }
}
