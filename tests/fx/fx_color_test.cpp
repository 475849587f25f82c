/*
 * Drives the solid colour effect through its variables and checks the pixel it draws and the
 * variable table it offers. Both tests initialise it from an element without children, so it
 * begins with its defaults; drawing also needs Start, which makes the target.
 */
#include "base/xml_document.h"

#include "fx/fx_color.h"
#include "render/renderer.h"
#include "render/resource_pool.h"
#include "render/texture.h"
#include "render_fixture.h"

using FXColorTest = RenderTest;

TEST_F(FXColorTest, ClearsItsTargetToTheOpaqueTruncatedColour) {
  // The last row shows the wrap: 2.0 * 255 = 510 is 0x1FE, which keeps 0xFE, and -0.5 * 255
  // truncates to -127, whose low byte is 0x81.
  struct Case {
    float Red, Green, Blue;
    D3DCOLOR Expected;
  } cases[] = {
      {1.0f, 1.0f, 1.0f, 0xFFFFFFFF},
      {1.0f, 0.5f, 0.0f, 0xFFFF7F00}, // 127.5 truncates to 127
      {0.2f, 0.4f, 0.6f, 0xFF336699},
      {2.0f, -0.5f, 0.0f, 0xFFFE8100}, // beyond 0..1 the low byte of the product is kept
  };
  XmlDocument doc;
  CFXColor fx;
  ASSERT_TRUE(fx.Init(doc.NewElement("effect")));
  fx.Start();
  ASSERT_GE(fx.Target, 0);
  const CTexture* target = g_Pool->GetTexture(fx.Target);
  for (const Case& c : cases) {
    const float channels[3] = {c.Red, c.Green, c.Blue};
    for (int32_t var = 0; var < 3; ++var) fx.SetVar(-1, 0, var, &channels[var]);
    g_Renderer.BeginScene();
    fx.Draw(&g_Renderer);
    g_Renderer.EndScene();
    EXPECT_EQ(ReadPixels(target->Surface, target->Width, target->Height)[123 * target->Width + 456], c.Expected);
  }
}

TEST_F(FXColorTest, EveryGroupReachesTheThreeSliders) {
  XmlDocument doc;
  CFXColor fx;
  fx.Init(doc.NewElement("effect"));
  ASSERT_EQ(fx.GetVars(0), fx.GetVars(-1));
  const TVar* vars = fx.GetVars(5);
  EXPECT_STREQ(vars[2].Name, "Blue");
  EXPECT_EQ(vars[2].Class, VAR_SLIDER);
  EXPECT_EQ(vars[3].Class, VAR_END);

  const float half = 0.5f;
  // Group 7 and object 3 are ignored; the variable index alone picks the slider.
  fx.SetVar(7, 3, 1, &half);
  EXPECT_FLOAT_EQ(fx.Green, 0.5f);
  EXPECT_EQ(fx.GetVar(-1, 0, 1), &fx.Green);
  EXPECT_EQ(fx.GetVar(-1, 0, 3), nullptr);
  fx.SetVar(-1, 0, 3, &half); // no such variable: nothing changes
  EXPECT_FLOAT_EQ(fx.Red, 1.0f);
  EXPECT_FLOAT_EQ(fx.Blue, 1.0f);
}
