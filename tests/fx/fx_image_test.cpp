/*
 * Checks CFXImage from its file list to its drawn pixels. Image builds an effect from a
 * one-element XML text and runs Init, so each test starts from a loaded list and then changes it
 * through Command, SetVar or the fields. The pixel tests call Start, then Draw, and then read the
 * texture that the effect's Target index names in the pool. Names that have no image file keep
 * their slot, which lets most tests list PNGs they don't write. STB_IMAGE_WRITE_STATIC keeps the
 * PNG writer's functions local here, so another copy in the program can't clash at link time.
 */
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include <memory>

#include "base/xml_document.h"
#include "fx/fx_image.h"
#include "render/renderer.h"
#include "render/resource_pool.h"
#include "render/texture.h"
#include "render_fixture.h"

namespace {

class FXImageTest : public RenderTest {
 protected:
  // A solid image file of the given size and colour (0xAARRGGBB).
  void WriteImage(const std::string& name, int width, int height, uint32_t argb) {
    std::vector<uint8_t> rgba;
    // The PNG writer wants bytes in R, G, B, A order, so 0xFFFF0000 goes in as FF 00 00 FF.
    for (int i = 0; i < width * height; ++i)
      rgba.insert(rgba.end(), {uint8_t(argb >> 16), uint8_t(argb >> 8), uint8_t(argb), uint8_t(argb >> 24)});
    // A failed ASSERT returns from this helper only; the calling test goes on.
    ASSERT_TRUE(stbi_write_png((Root / name).c_str(), width, height, 4, rgba.data(), width * 4));
  }

  // An image FX as Init leaves it; null when Init failed.
  std::unique_ptr<CFXImage> Image(const std::string& fxfile) {
    XmlDocument doc;
    // The name goes into the XML unescaped, so it must not contain characters such as & or <.
    doc.ParseText(("<effect fxclass=\"FXImage\"><fxfile>" + fxfile + "</fxfile></effect>").c_str());
    std::unique_ptr<CFXImage> fx(new CFXImage());
    if (!fx->Init(doc.RootElement())) fx.reset();
    return fx;
  }

  void Draw(CFX& fx) {
    g_Renderer.BeginScene();
    fx.Draw(&g_Renderer);
    g_Renderer.EndScene();
  }

  D3DCOLOR TargetPixel(const CFX& fx, int x, int y) {
    // Target is a pool index, looked up anew on every call.
    const CTexture* target = g_Pool->GetTexture(fx.Target);
    return ReadPixels(target->Surface, target->Width, target->Height)[y * target->Width + x];
  }

  void Command(CFX& fx, const char* keyword) {
    TCommand command;
    command.Keyword = keyword;
    fx.Command(&command);
  }
};

} // namespace

TEST_F(FXImageTest, FxfileNamesOneImageOrAListOfThem) {
  WriteFile("pics.nil", "a.png\n\nb.png\n");
  // It is asked for below as X.NIL, so the suffix check must ignore case, and so must the lookup
  // on a case-sensitive file system.
  WriteFile("x.nil", "c.png\r\n");
  // The file exists, yet a name that is nothing but the suffix counts as an image name.
  WriteFile(".nil", "not read as a list");
  // An overlong line is cut, not dropped: 300 characters come back as names of 259 and 41.
  WriteFile("long.nil", std::string(300, 'x') + "\n");
  struct Case {
    const char* Fxfile;
    std::vector<std::string> Names;
  } cases[] = {
      {"pics.nil", {"a.png", "b.png"}},
      {"X.NIL", {"c.png"}},
      {"logo.png", {"logo.png"}},
      {".nil", {".nil"}},
      {"long.nil", {std::string(259, 'x'), std::string(41, 'x')}},
  };
  for (const Case& c : cases) {
    std::unique_ptr<CFXImage> fx = Image(c.Fxfile);
    // None of the listed PNGs is written here, so Init must succeed on names alone.
    ASSERT_NE(fx, nullptr) << c.Fxfile;
    EXPECT_EQ(fx->ImageNames, c.Names) << c.Fxfile;
    EXPECT_EQ(fx->ImageCount(), static_cast<int32_t>(c.Names.size()));
    EXPECT_EQ(fx->CurrentImage, 0);
  }
}

TEST_F(FXImageTest, MissingImagesAreLoggedAndKeepTheirPlace) {
  WriteImage("b.png", 4, 4, 0xFF00FF00);
  WriteFile("pics.nil", "a.png\nb.png\n");
  std::unique_ptr<CFXImage> fx = Image("pics.nil");
  ASSERT_NE(fx, nullptr);
  // The failed image holds slot 0 with texture -1, so b.png stays at index 1 as in the list.
  EXPECT_EQ(fx->Images[0].Texture, -1);
  EXPECT_GE(fx->Images[1].Texture, 0);
  EXPECT_NE(Log().find("ERR: Can't load image file a.png\n"), std::string::npos) << Log();

  struct Case {
    const char* Fxfile;
    std::string Log;
  } failures[] = {
      {"missing.nil", "ERR: Can't open file missing.nil\n  looked for " +
                          (std::filesystem::current_path() / "missing.nil").string() +
                          "\nERR: Can't open image list missing.nil\nERR: No images found for an FXImage\n"},
      {"", "ERR: No images found for an FXImage\n"},
  };
  for (const Case& c : failures) {
    // The log keeps growing, so only the part added by this case is compared. An empty name tries
    // no file and logs just the last message.
    size_t before = Log().size();
    EXPECT_EQ(Image(c.Fxfile), nullptr) << c.Fxfile;
    EXPECT_EQ(Log().substr(before), c.Log);
  }
}

TEST_F(FXImageTest, CommandsStepThroughTheListAndAskForARedraw) {
  WriteFile("three.nil", "a.png\nb.png\nc.png\n");
  std::unique_ptr<CFXImage> fx = Image("three.nil");
  ASSERT_NE(fx, nullptr);
  struct Step {
    const char* Keyword;
    int32_t From, To;
  } steps[] = {
      {"SetNextImage", 2, 0}, {"setnextimage", 0, 1}, {"SetPrevImage", 0, 2}, {"SETPREVIMAGE", 2, 1},
      {"Unknown", 1, 1},
  };
  for (const Step& s : steps) {
    fx->CurrentImage = s.From;
    fx->Redraw = false;
    Command(*fx, s.Keyword);
    EXPECT_EQ(fx->CurrentImage, s.To) << s.Keyword << " from " << s.From;
    // A redraw is due only when the index changed; an unknown keyword leaves both fields alone.
    EXPECT_EQ(fx->Redraw, s.From != s.To) << s.Keyword;
  }
  // A plain pick from three images would pass 20 rounds without a repeat only about 3 times in
  // 10,000.
  for (int i = 0; i < 20; ++i) {
    int32_t before = fx->CurrentImage;
    Command(*fx, "SetRandImage");
    EXPECT_NE(fx->CurrentImage, before);
    EXPECT_GE(fx->CurrentImage, 0);
    EXPECT_LT(fx->CurrentImage, 3);
  }

  std::unique_ptr<CFXImage> single = Image("one.png");
  ASSERT_NE(single, nullptr);
  // With one image there is no other index to pick, so the command has to give up instead of
  // searching for one.
  Command(*single, "SetRandImage");
  EXPECT_EQ(single->CurrentImage, 0) << "a single image stays";

  single->Images[0].PosIniX = 7;
  single->Images[0].PosX = 30;
  Command(*single, "Reset");
  EXPECT_FLOAT_EQ(single->Images[0].PosX, 7.0f);
}

TEST_F(FXImageTest, ImageVariablesLiveInGroupZero) {
  WriteFile("two.nil", "a.png\nb.png\n");
  std::unique_ptr<CFXImage> fx = Image("two.nil");
  ASSERT_NE(fx, nullptr);
  EXPECT_EQ(fx->GetVars(-1), nullptr);
  EXPECT_EQ(fx->GetVars(1), nullptr);
  ASSERT_NE(fx->GetVars(0), nullptr);
  EXPECT_STREQ(fx->GetVars(0)[3].Name, "SpeedX");
  EXPECT_STREQ(fx->GetObjGroupName(0), "Image");
  EXPECT_EQ(fx->GetObjGroupName(1), nullptr);
  EXPECT_STREQ(fx->GetObjName(0, 1), "b.png");
  EXPECT_EQ(fx->GetObjName(0, 2), nullptr);
  EXPECT_EQ(fx->GetObjName(-1, 0), nullptr);

  fx->SetVar(0, 0, 1, "12");
  // A float variable is set and read as text, with six decimals.
  EXPECT_STREQ(static_cast<const char*>(fx->GetVar(0, 0, 1)), "12.000000");
  fx->SetVar(0, 0, 3, "10,5");
  fx->SetVar(0, 1, 4, "3");
  const int32_t toWidth = 1;
  // Variable 0 is an integer: SetVar takes a pointer to an int32_t here, not text.
  fx->SetVar(0, 0, 0, &toWidth);
  EXPECT_EQ(*static_cast<const int32_t*>(fx->GetVar(0, 0, 0)), 1);
  fx->SetVar(0, 2, 3, "99"); // no such image
  fx->SetVar(0, 0, 5, "99"); // no such variable
  EXPECT_EQ(fx->GetVar(0, 2, 1), nullptr);
  EXPECT_EQ(fx->GetVar(0, 0, 5), nullptr);

  fx->Speed = 0; // the image glides by real seconds, not by the FX's speed
  fx->Run(2.0f);
  // The decimal comma counts: 10.5 * 2 s = 21, where a parse stopping at the comma would give 20.
  // The start value 12 isn't in the sum, because setting it doesn't move the image until
  // ResetTime.
  EXPECT_FLOAT_EQ(fx->Images[0].PosX, 21.0f);
  EXPECT_FLOAT_EQ(fx->Images[1].PosY, 0.0f) << "only the current image moves";
  fx->ResetTime();
  EXPECT_FLOAT_EQ(fx->Images[0].PosX, 12.0f);
}

TEST_F(FXImageTest, StretchModesSizeThePictureFromTheTopLeft) {
  WriteImage("wide.png", 400, 200, 0xFFFF0000);
  struct Case {
    int32_t Mode;
    D3DCOLOR Inside, Below; // at (10, 300) and (10, 330)
  } cases[] = {{0, 0xFFFF0000, 0xFFFF0000}, {1, 0xFFFF0000, 0x00000000}, {2, 0xFFFF0000, 0xFFFF0000}};
  // On a target 640 wide, mode 1 keeps the 2:1 shape and covers 640 x 320, so y = 300 is inside
  // and y = 330 below. Modes 0 and 2 cover both points.
  for (const Case& c : cases) {
    std::unique_ptr<CFXImage> fx = Image("wide.png");
    ASSERT_NE(fx, nullptr);
    fx->SetVar(0, 0, 0, &c.Mode);
    fx->Start();
    Draw(*fx);
    EXPECT_FALSE(fx->Redraw);
    EXPECT_EQ(TargetPixel(*fx, 10, 300), c.Inside) << "mode " << c.Mode;
    EXPECT_EQ(TargetPixel(*fx, 10, 330), c.Below) << "mode " << c.Mode;
    EXPECT_EQ(TargetPixel(*fx, 630, 10), 0xFFFF0000u) << "mode " << c.Mode;
  }
}

TEST_F(FXImageTest, AnImageThatDidNotLoadIsSkippedAndStaysDue) {
  std::unique_ptr<CFXImage> fx = Image("absent.png");
  ASSERT_NE(fx, nullptr);
  fx->Start();
  Draw(*fx);
  // Draw clears Redraw only once a picture was drawn, as the stretch test shows, so a missing one
  // stays pending over a transparent target.
  EXPECT_TRUE(fx->Redraw);
  EXPECT_EQ(TargetPixel(*fx, 0, 0), 0x00000000u);
}
