// Seeking: the show put at a time is what playing it from its start gives there, whichever way it got there.
#include <cstdio>
#include <map>
#include <string>

#include "core/layer_manager.h"
#include "core/screen_messages.h"
#include "core/show_keys.h"
#include "demo_fixture.h"
#include "fx/fx.h"
#include "postfx/filter.h"

namespace {

class SeekTest : public DemoTest {
 protected:
  void SetUp() override {
    DemoTest::SetUp();
    g_Run.Fps = 30;
    WriteFile("Layouts/red.xml", "<layer><effect fxclass=\"FXColor\"><vars><effect><var><value>200</value></var>"
                                 "<var><value>0</value></var><var><value>0</value></var></effect></vars></effect>"
                                 "</layer>");
    WriteFile("Layouts/blue.xml", "<layer><effect fxclass=\"FXColor\"><vars><effect><var><value>0</value></var>"
                                  "<var><value>0</value></var><var><value>200</value></var></effect></vars>"
                                  "</effect></layer>");
    WriteFile("filters/plain.xml", "<filter filterclass=\"FilterBasic\"/>");
    // Ramps, a cross-fade, a variable and a filter changed by events: a seek back must undo them.
    Run("CInit(10, 0, 2)\n"
        "local red = CLoadFX('red.xml')\n"
        "local blue = CLoadFX('blue.xml')\n"
        "CAddEvent(0, 0, red, 0)\n"
        "CAddEvent(3, 0.5, red, 1, 3, 1)\n"
        "CAddEvent(4, 0.2, red, 1, 0.4, 1)\n"
        "CAddEvent(0, 1.2, blue, 0)\n"
        "CAddEvent(0, 2.2, red, 3)\n"
        "CAddEvent(8, 2.0, blue, 1, nil, nil, 'Green', 1)\n"
        "CAddEvent(7, 2.5, blue, 'plain.xml')\n");
    Demo.Start();
  }

  // Everything about the layers and their FX that the next frames depend on, as text.
  std::string State() {
    std::string text;
    char line[256];
    for (size_t i = 0; i < Demo.Layers->Layers.size(); ++i)
      for (const TFXEntry* entry : {Demo.Layers->Layers[i].Current, Demo.Layers->Layers[i].Leaving}) {
        if (!entry) continue;
        CFX* fx = entry->FX;
        const float* rgb[3];
        for (int k = 0; k < 3; ++k) rgb[k] = static_cast<const float*>(fx->GetVar(-1, 0, k));
        std::snprintf(line, sizeof line,
                      "layer %zu %s FX %d: fade %.9g time %.9g speed %.9g alpha %.9g blend %d filter %s "
                      "rgb %.9g %.9g %.9g\n",
                      i, entry == Demo.Layers->Layers[i].Current ? "current" : "leaving", entry->Id, entry->Fade,
                      fx->Time, fx->Speed, fx->Alpha, fx->Blend, entry->Filter->Name.c_str(), *rgb[0], *rgb[1],
                      *rgb[2]);
        text += line;
      }
    return text;
  }

  // One frame as the main loop plays it; the state after its update and the colour in the middle.
  std::string Frame(D3DCOLOR& middle) {
    Demo.Update();
    const std::string state = State();
    Demo.Render();
    middle = BackBufferPixel(320, 240);
    return state;
  }
};

} // namespace

TEST_F(SeekTest, SeekingBackAndForthGivesWhatPlayingFromTheStartGivesThere) {
  // Frames 36, 40, 66 and 80: the cross-fade's first frame and its middle, after the variable change, after the
  // filter change.
  struct Seen {
    std::string State;
    D3DCOLOR Middle;
  };
  std::map<int, Seen> played;
  for (int frame = 0; frame <= 80; ++frame) {
    Seen seen;
    seen.State = Frame(seen.Middle);
    if (frame == 36 || frame == 40 || frame == 66 || frame == 80) played[frame] = seen;
  }
  ASSERT_NE(played[40].State.find("leaving"), std::string::npos) << played[40].State;
  ASSERT_NE(played[80].State.find("filter plain.xml"), std::string::npos) << played[80].State;

  for (int frame : {80, 36, 66, 40, 80, 36}) {
    Demo.Seek(frame / 30.0f);
    Seen seen;
    seen.State = Frame(seen.Middle);
    EXPECT_EQ(seen.State, played[frame].State) << "at frame " << frame;
    EXPECT_EQ(seen.Middle, played[frame].Middle) << "at frame " << frame;
  }
}

TEST_F(SeekTest, APausedShowStandsStillAndSeeksWhilePaused) {
  D3DCOLOR middle;
  for (int frame = 0; frame < 10; ++frame) Frame(middle);
  Demo.SetPaused(true);
  const float held = Demo.ShowTime();
  const std::string state = Frame(middle);
  for (int frame = 0; frame < 5; ++frame) EXPECT_EQ(Frame(middle), state);
  EXPECT_FLOAT_EQ(Demo.ShowTime(), held);
  Demo.Seek(2.0f);
  EXPECT_FLOAT_EQ(Demo.ShowTime(), 2.0f);
  Frame(middle);
  EXPECT_FLOAT_EQ(Demo.ShowTime(), 2.0f) << "still paused after the seek";
  Demo.SetPaused(false);
  Frame(middle);
  EXPECT_NEAR(Demo.ShowTime(), 2.0f + 1 / 30.0f, 1e-5);
}

TEST_F(SeekTest, ALoopSeeksBackToItsStartOnceItsEndIsReached) {
  Demo.SetLoop(1.0f, 1.5f);
  D3DCOLOR middle;
  std::string first;
  for (int frame = 0; frame < 45; ++frame) {
    const std::string state = Frame(middle);
    if (frame == 30) first = state;
  }
  EXPECT_EQ(Frame(middle), first) << "frame 45 would show 1.5 s: the loop starts again at 1 s";
  Demo.ClearLoop();
  for (int frame = 0; frame < 20; ++frame) Frame(middle);
  EXPECT_NEAR(Demo.ShowTime(), 1.7f, 1e-5);
}

TEST_F(SeekTest, TheAuthoringKeysPauseSeekWithinTheShowAndMarkALoop) {
  CShowKeys keys;
  D3DCOLOR middle;
  for (int frame = 0; frame < 30; ++frame) Frame(middle);
  const float now = Demo.ShowTime();
  struct Step {
    int Key;
    bool Shift;
    float Time; // the show time after the key
  } steps[] = {
      {' ', false, now},       {39, false, now + 1},     {39, true, 10},  // Right, Shift+Right stops at the end
      {37, false, 9},          {37, true, 0},            {39, false, 1},  // Left, Shift+Left stops at the start
      {36, false, 0},          {'X', false, 0},                           // Home; other keys do nothing
  };
  for (const Step& step : steps) {
    keys.Press(Demo, step.Key, step.Shift);
    EXPECT_NEAR(Demo.ShowTime(), step.Time, 1e-4) << "key " << step.Key << (step.Shift ? " with Shift" : "");
  }
  EXPECT_TRUE(Demo.Paused());
  keys.Press(Demo, ' ', false);
  EXPECT_FALSE(Demo.Paused());

  keys.Press(Demo, 'L', false);
  for (int frame = 0; frame < 15; ++frame) Frame(middle);
  keys.Press(Demo, 'L', false);
  EXPECT_TRUE(Demo.Looping);
  EXPECT_NEAR(Demo.LoopFrom, 0.0f, 1e-5);
  EXPECT_NEAR(Demo.LoopTo, 0.5f, 1e-5);
  keys.Press(Demo, 'L', false);
  EXPECT_FALSE(Demo.Looping);

  const bool shown = g_ScreenMessages.Visible;
  keys.Press(Demo, 'M', false);
  EXPECT_NE(g_ScreenMessages.Visible, shown);
  EXPECT_NE(Log().find("Loop from 0.00 to 0.50\n"), std::string::npos) << Log();
}

// The show's end time is 10 s. A key seek past it waits on the last frame, paused, instead of ending the show;
// a seek asked for past the end stands at the end.
TEST_F(SeekTest, SeekingPastTheEndStandsPausedOnTheLastFrame) {
  CShowKeys keys;
  D3DCOLOR middle;
  for (int frame = 0; frame < 10; ++frame) Frame(middle);
  keys.Press(Demo, 39, true);
  keys.Press(Demo, 39, true);
  EXPECT_TRUE(Demo.Paused());
  for (int frame = 0; frame < 5; ++frame) {
    EXPECT_TRUE(Demo.Update()) << "the show goes on at its end";
    Demo.Render();
  }
  EXPECT_FLOAT_EQ(Demo.ShowTime(), 10.0f);
  EXPECT_NE(Log().find("Seek to 10.00, the end: paused\n"), std::string::npos) << Log();

  Demo.EndTime = 9.995f; // between two frames: the frame before it
  Demo.Seek(1e9f);
  EXPECT_NEAR(Demo.ShowTime(), 299 / 30.0f, 1e-5);
  EXPECT_TRUE(Demo.Update());
}

// A loop is cut to the show (0 to 10 s): one past the end goes back at the end, one wholly outside is none.
TEST_F(SeekTest, ALoopIsCutToTheShow) {
  struct Case {
    float From, To;
    bool Looping;
    float LoopFrom, LoopTo;
  } cases[] = {
      {1, 2, true, 1, 2}, {-5, 2, true, 0, 2}, {9, 50, true, 9, 10}, {10, 20, false, 10, 10}, {-3, -1, false, 0, -1},
  };
  for (const Case& c : cases) {
    Demo.SetLoop(c.From, c.To);
    EXPECT_EQ(Demo.Looping, c.Looping) << c.From << " to " << c.To;
    if (c.Looping) {
      EXPECT_FLOAT_EQ(Demo.LoopFrom, c.LoopFrom) << c.From << " to " << c.To;
      EXPECT_FLOAT_EQ(Demo.LoopTo, c.LoopTo) << c.From << " to " << c.To;
    }
  }
  Demo.SetLoop(9.5f, 50);
  Demo.Seek(9.5f);
  for (int frame = 0; frame < 40; ++frame) {
    EXPECT_TRUE(Demo.Update()) << "frame " << frame << ": the loop goes back before the show would end";
    Demo.Render();
  }
  EXPECT_NEAR(Demo.ShowTime(), 9.5f + 10 / 30.0f, 1e-4) << "15 frames a pass: the 41st frame is 10 into its third";

  g_Run.LoopGiven = true;
  g_Run.LoopFrom = 20;
  g_Run.LoopTo = 30;
  Demo.Start();
  EXPECT_FALSE(Demo.Looping);
  EXPECT_NE(Log().find("WAR: The loop from 20.00 to 30.00 lies outside the show (0.00 to 10.00); the show plays on\n"),
            std::string::npos)
      << Log();
}
