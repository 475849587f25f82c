/*
 * Turns Lua argument lists into timeline events and checks how they are parsed, sorted and fired.
 * The first tests look at single events fresh from CreateEvent; the next two look only at the
 * order that Start() leaves in Timeline. The rest load an effect, add events, call Start() and
 * then step Update() through chosen show times in seconds, reading the result from the effect and
 * the layer stack. Through these steps NextEvent tells how many events have fired, and
 * ActiveEvents holds the ramps still running.
 */
#include <lua.hpp>

#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "core/event.h"
#include "core/timeline.h"
#include "fx/fx.h"
#include "fx/fx_color.h"
#include "fx/fx_image.h"
#include "layer_fixture.h"
#include "postfx/filter.h"

namespace {

class TimelineTest : public LayerTest {
 protected:
  // The event CAddEvent would make from these Lua arguments.
  std::unique_ptr<TEvent> Event(const std::string& args, CFX* fx = nullptr) {
    lua_State* L = luaL_newstate();
    // Running "return ..." leaves the arguments on the Lua stack in order from index 1, as a
    // function called from a script would find them.
    EXPECT_EQ(luaL_dostring(L, ("return " + args).c_str()), 0) << args;
    std::unique_ptr<TEvent> event(CreateEvent(L, fx));
    // The state closes before the event is used, so an event must hold its own copy of any text it
    // keeps; a pointer into Lua's strings would dangle here.
    lua_close(L);
    return event;
  }

  // The event is created against effect 0 whenever one is loaded, whichever effect the arguments
  // name. Kind 8 resolves its names against that effect, so a test must call Load before Add. The
  // timeline takes a raw pointer, hence the release.
  void Add(const std::string& args) { Events.Add(Event(args, Layers.FindFX(0) ? FX(0) : nullptr).release()); }

  CTimeline Events;
};

} // namespace

// Arguments run kind, start, effect, then values that depend on the kind; a ramp reads value A,
// value B and duration. So "4, 5, 0, 0, 1, 2" starts at 5 s on effect 0 and goes from 0 to 1 in 2
// s. Whole numbers are cut towards zero: 3.9 gives 3, -6.5 gives -6, and kind -3.7 becomes -3.
TEST_F(TimelineTest, EventsReadTheirArgumentsByKind) {
  struct Case {
    const char* Args;
    int32_t Kind, FX;
    float Start, Duration;
    int32_t Int;   // ValueA as int32 for kinds 0 and 5
    float A, B;    // ValueA and ValueB as floats for the ramp kinds
  } cases[] = {
      {"0, 1.5, 2, 3.9", 0, 2, 1.5f, 0, 3, 0, 0},
      {"5, 2, 1, -6.5", 5, 1, 2.0f, 0, -6, 0, 0},
      {"4, 5, 0, 0, 1, 2", 4, 0, 5.0f, 2.0f, 0, 0.0f, 1.0f},
      {"3, 5, 0, 2, 9, 0", 3, 0, 5.0f, 0.0f, 0, 2.0f, 0.0f}, // no duration: value B is not read
      {"6, 1, 3, 0.5, 0.75, 0.5", 6, 3, 1.0f, 0.5f, 0, 0.5f, 0.75f},
      {"1, 4", 1, 0, 4.0f, 0, 0, 0, 0},
      {"-3.7, 1, 2", -3, 2, 1.0f, 0, 0, 0, 0},
      {"12, 1, 2, 'kept, never acts'", 12, 2, 1.0f, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    std::unique_ptr<TEvent> e = Event(c.Args);
    ASSERT_NE(e, nullptr) << c.Args;
    EXPECT_EQ(e->Kind, c.Kind) << c.Args;
    EXPECT_EQ(e->FX, c.FX) << c.Args;
    EXPECT_FLOAT_EQ(e->Start, c.Start) << c.Args;
    EXPECT_FLOAT_EQ(e->Duration, c.Duration) << c.Args;
    // ValueA is compared only through the member its kind uses; in the other rows that column is a
    // filler.
    if (c.Kind == EVENT_SHOW || c.Kind == EVENT_BLEND) {
      EXPECT_EQ(e->ValueA.Int, c.Int) << c.Args;
    }
    if (c.Kind == EVENT_SPEED || c.Kind == EVENT_ALPHA || c.Kind == EVENT_TIME) {
      EXPECT_FLOAT_EQ(e->ValueA.Float, c.A) << c.Args;
      EXPECT_FLOAT_EQ(e->ValueB, c.B) << c.Args;
    }
  }
  EXPECT_NE(Log().find("Event Duration 2.000000\nEvent Duration 0.000000\nEvent Duration 0.500000\n"),
            std::string::npos)
      << Log();
}

// Kind 9 reads kind, start, effect, value kind, variable name, value A, value B and duration. The
// value kind picks the member of ValueA: 2.9 as an integer is stored as 2.
TEST_F(TimelineTest, FilterEventsKeepTheirNamesAndOnlyFloatsRamp) {
  std::unique_ptr<TEvent> filter = Event("7, 1, 0, 'glow.xml'");
  EXPECT_EQ(filter->Filter, "glow.xml");

  struct Case {
    const char* Args;
    int32_t ValueKind;
    float Duration;
    float Float;
    int32_t Int;
    uint8_t Bool;
  } cases[] = {
      {"9, 1, 0, 1, 'Intensity', 0.25, 0.75, 2", VALUE_FLOAT, 2.0f, 0.25f, 0, 0},
      {"9, 1, 0, 0, 'Type', 2.9", VALUE_INT, 0, 0, 2, 0},
      {"9, 1, 0, 2, 'On', true", VALUE_BOOL, 0, 0, 0, 1},
      {"9, 1, 0, 2, 'On', 0", VALUE_BOOL, 0, 0, 0, 1}, // Lua's truth: 0 is true
      {"9, 1, 0, 2, 'On'", VALUE_BOOL, 0, 0, 0, 0},
      {"9, 1, 0, 0, 'Type', 3, 5, 2", VALUE_INT, 0, 0, 3, 0}, // an integer cannot ramp: set at once
  };
  for (const Case& c : cases) {
    std::unique_ptr<TEvent> e = Event(c.Args);
    ASSERT_NE(e, nullptr) << c.Args;
    EXPECT_EQ(e->ValueKind, c.ValueKind) << c.Args;
    EXPECT_FLOAT_EQ(e->Duration, c.Duration) << c.Args;
    if (c.ValueKind == VALUE_FLOAT) {
      EXPECT_FLOAT_EQ(e->ValueA.Float, c.Float) << c.Args;
    }
    if (c.ValueKind == VALUE_INT) {
      EXPECT_EQ(e->ValueA.Int, c.Int) << c.Args;
    }
    if (c.ValueKind == VALUE_BOOL) {
      EXPECT_EQ(e->ValueA.Bool, c.Bool) << c.Args;
    }
  }
  EXPECT_EQ(Event("9, 1, 0, 1, 'Intensity', 0.25, 0.75, 2")->VarName, "Intensity");
  EXPECT_NE(Log().find("WAR: Event 9 at 1.000000 ramps a value that is not a float; it is set at once\n"),
            std::string::npos)
      << Log();

  // Without a name the event is refused: the caller gets null, and the log gives the kind and
  // start so the line can be found in the script.
  EXPECT_EQ(Event("7, 1, 0"), nullptr);
  EXPECT_EQ(Event("9, 3, 0, 1, nil, 1"), nullptr);
  EXPECT_NE(Log().find("ERR: CAddEvent kind 7 at 1.000000 needs a filter name, ignored\n"
                       "ERR: CAddEvent kind 9 at 3.000000 needs a variable name, ignored\n"),
            std::string::npos)
      << Log();
}

// Kind 8 carries a scope, an object and a variable name, looked up without regard to case and kept
// as indices, with -1 for a name not found. In the first row 'B.PNG' is the second line of
// two.nil, so Object is 1. An unknown object leaves scope and variable resolved, while an unknown
// scope or a null effect leaves all three at -1.
TEST_F(TimelineTest, FXVariableEventsResolveNamesWhenCreated) {
  WriteFile("two.nil", "a.png\nb.png\n");
  int32_t image = Load("fxclass=\"FXImage\"", "<fxfile>../two.nil</fxfile>");
  int32_t color = Load("fxclass=\"FXColor\"");
  ASSERT_GE(image, 0);
  struct Case {
    const char* Args;
    CFX* Object;
    int32_t Scope, ObjectIndex, Var;
  } cases[] = {
      {"8, 1, 0, 1, 'image', 'B.PNG', 'speedx', 2.5, 4, 3", FX(image), 0, 1, 3},
      {"8, 1, 0, 1, 'Image', 'c.png', 'PosIniY', 1", FX(image), 0, -1, 2},
      {"8, 1, 0, 1, 'Camera', 'a.png', 'SpeedX', 1", FX(image), -1, -1, -1},
      {"8, 1, 1, 1, nil, nil, 'green', 0.5", FX(color), -1, -1, 1},
      {"8, 1, 7, 1, 'Image', 'a.png', 'green', 0.5", nullptr, -1, -1, -1},
  };
  for (const Case& c : cases) {
    std::unique_ptr<TEvent> e = Event(c.Args, c.Object);
    EXPECT_EQ(e->Scope, c.Scope) << c.Args;
    EXPECT_EQ(e->Object, c.ObjectIndex) << c.Args;
    EXPECT_EQ(e->Var, c.Var) << c.Args;
  }
  std::unique_ptr<TEvent> ramp = Event(cases[0].Args, FX(image));
  EXPECT_FLOAT_EQ(ramp->Duration, 3.0f);
  EXPECT_FLOAT_EQ(ramp->ValueA.Float, 2.5f);
  EXPECT_FLOAT_EQ(ramp->ValueB, 4.0f);
}

// The effect number serves as a tag for creation order. The starts 3, 1, 3, 0, 1 and not-a-number
// (Lua's 0/0) sort to tags 3, then 1 and 4, then 0 and 2, then 5.
TEST_F(TimelineTest, EqualStartsKeepTheirCreationOrder) {
  for (const char* args : {"4, 3, 0, 0", "4, 1, 1, 0", "4, 3, 2, 0", "4, 0, 3, 0", "4, 1, 4, 0", "4, 0/0, 5, 0"})
    Events.Add(Event(args).release());
  Events.Start();
  std::vector<int32_t> order;
  for (const auto& e : Events.Timeline) order.push_back(e->FX);
  EXPECT_EQ(order, (std::vector<int32_t>{3, 1, 4, 0, 2, 5}));
  // Start() moves the events out of PendingEvents into Timeline.
  EXPECT_TRUE(Events.PendingEvents.empty());
  EXPECT_EQ(Events.NextEvent, 0u);
}

TEST_F(TimelineTest, TheSortKeepsTheOrderOfSelectingTheFirstSmallestStart) {
  // Starts with ties, infinities and not-a-numbers anywhere, including first; the reference is the selection
  // of the first strictly smallest start among those left, which the show format has always used.
  const float nan = std::nanf(""), inf = INFINITY;
  const std::vector<std::vector<float>> tables = {
      {nan, 3, 1, nan, 1, -inf, 2, nan},
      {2, 2, nan, 0, inf, 0, nan, nan, 1, -1},
      {nan, nan, 5, 4, 3, 2, 1, 0},
  };
  for (const std::vector<float>& starts : tables) {
    CTimeline timeline;
    std::vector<std::pair<float, size_t>> left;
    for (size_t i = 0; i < starts.size(); ++i) {
      auto event = std::make_unique<TEvent>();
      event->Start = starts[i];
      event->FX = static_cast<int32_t>(i);
      timeline.Add(event.release());
      left.push_back({starts[i], i});
    }
    std::vector<int32_t> expected;
    // Every comparison with a not-a-number is false, so one at the front is picked at once and one
    // further back waits until it is the front. The first table gives 0, 5, 2, 4, 6, 1, 3, 7. A
    // plain sort by < has no valid ordering for such values.
    while (!left.empty()) {
      size_t first = 0;
      for (size_t i = 1; i < left.size(); ++i)
        if (left[i].first < left[first].first) first = i;
      expected.push_back(static_cast<int32_t>(left[first].second));
      // Erasing keeps the rest in creation order, which both ties and not-a-numbers depend on;
      // swapping in the last element would change the expected result.
      left.erase(left.begin() + static_cast<std::ptrdiff_t>(first));
    }
    timeline.Start();
    std::vector<int32_t> order;
    for (const auto& e : timeline.Timeline) order.push_back(e->FX);
    EXPECT_EQ(order, expected);
  }
}

// An event fires only when the time is strictly past its start: at 2.0 the two events for second 2
// still wait, and at 2.5 both fire in one update. Going back to 1.0 neither undoes nor repeats
// anything.
TEST_F(TimelineTest, EventsFireOnceTheShowTimeHasPassedThem) {
  ASSERT_EQ(Load("fxclass=\"FXColor\""), 0);
  Add("4, 0, 0, 0.1");
  Add("4, 2, 0, 0.2");
  Add("5, 2, 0, 6");
  Events.Start();
  struct Step {
    float T;
    float Alpha;
    size_t Fired;
  } steps[] = {{0.0f, 1.0f, 0}, {0.01f, 0.1f, 1}, {2.0f, 0.1f, 1}, {2.5f, 0.2f, 3}, {1.0f, 0.2f, 3}};
  for (const Step& s : steps) {
    Events.Update(s.T, Layers);
    EXPECT_FLOAT_EQ(FX(0)->Alpha, s.Alpha) << "t " << s.T;
    EXPECT_EQ(Events.NextEvent, s.Fired) << "t " << s.T;
  }
  EXPECT_EQ(FX(0)->Blend, 6);
}

// Sorted, the starts are -2, -1, 1 and 2. The event at -2 never fires, and since events fire
// strictly in order the three behind it wait too, even at time 100.
TEST_F(TimelineTest, ANegativeStartBlocksEverythingBehindIt) {
  ASSERT_EQ(Load("fxclass=\"FXColor\""), 0);
  Add("4, 1, 0, 0.3");
  Add("4, -1, 0, 0.9");
  Add("1, 2, 0");
  Add("4, -2, 0, 0.8");
  Events.Start();
  Events.Update(100.0f, Layers);
  EXPECT_FLOAT_EQ(FX(0)->Alpha, 1.0f);
  EXPECT_EQ(Events.NextEvent, 0u);
  // Only the first negative start holds anything back: the log names it, and counts what it holds back.
  const std::string warning = "WAR: Event 4 at -2.000000 has a negative start: it never fires, and holds back the 3 "
                              "events after it\n";
  EXPECT_NE(Log().find(warning), std::string::npos) << Log();
  // The search resumes just past the first warning, so the event at -1 must not add one of its
  // own.
  EXPECT_EQ(Log().find("WAR: ", Log().find(warning) + 1), std::string::npos) << "one line: " << Log();
}

// Creation order would leave alpha at 0.3; start order fires 3 and then 7, leaving 0.7, while the
// event at 12 still waits.
TEST_F(TimelineTest, AtALaterStartEveryEarlierEventFiresInTheFirstFrameInOrder) {
  ASSERT_EQ(Load("fxclass=\"FXColor\""), 0);
  Add("4, 7, 0, 0.7");
  Add("4, 3, 0, 0.3");
  Add("4, 12, 0, 0.12");
  Events.Start();
  Events.Update(10.0f, Layers);
  EXPECT_FLOAT_EQ(FX(0)->Alpha, 0.7f);
  EXPECT_EQ(Events.NextEvent, 2u);
}

// Alpha climbs from 0 to 1 over 2 s from second 5, so 5.5 gives 0.5 / 2 = 0.25; red falls from 1
// to 0 over 1 s, giving 0.5. A ramp is still active exactly at its end (red at 6.0, alpha at 7.0)
// and is dropped by the first update after it.
TEST_F(TimelineTest, RampsRunLinearlyAndRetireAfterTheirEnd) {
  ASSERT_EQ(Load("fxclass=\"FXColor\""), 0);
  Add("4, 5, 0, 0, 1, 2");
  Add("8, 5, 0, 1, nil, nil, 'Red', 1, 0, 1");
  Add("3, 1, 0, 0, 4, 1"); // over before the first frame: jumps to its end and retires at once
  Events.Start();
  struct Step {
    float T, Alpha, Red;
    size_t Active;
  } steps[] = {
      {4.9f, 1.0f, 1.0f, 0}, {5.5f, 0.25f, 0.5f, 2}, {6.0f, 0.5f, 0.0f, 2},
      {7.0f, 1.0f, 0.0f, 1}, {7.1f, 1.0f, 0.0f, 0},  {9.0f, 1.0f, 0.0f, 0},
  };
  for (const Step& s : steps) {
    FX(0)->Alpha = 1.0f; // a retired ramp sets nothing more
    Events.Update(s.T, Layers);
    EXPECT_NEAR(FX(0)->Alpha, s.Alpha, 1e-6) << "t " << s.T;
    EXPECT_NEAR(static_cast<CFXColor*>(FX(0))->Red, s.Red, 1e-6) << "t " << s.T;
    EXPECT_EQ(Events.ActiveEvents.size(), s.Active) << "t " << s.T;
  }
  EXPECT_FLOAT_EQ(FX(0)->Speed, 4.0f);
}

// The events start one second apart and each update lands half a second after one, so every step
// sees the effect of a single event.
TEST_F(TimelineTest, InstantEventsActThroughTheLayerStack) {
  WriteFile("filters/soft.xml", "<filter filterclass=\"FilterBasic\"/>");
  ASSERT_EQ(Load("fxclass=\"FXColor\""), 0);
  Add("0, 1, 0, 3");
  Add("6, 2, 0, 0.5");
  Add("7, 3, 0, 'soft.xml'");
  Add("9, 4, 0, 1, 'Intensity', 0.5");
  Add("8, 5, 0, 1, nil, nil, 'Blue', 0.25");
  Add("2, 6, 0");
  Add("1, 7, 0");
  Add("0, 8, 0, 12");
  Events.Start();

  Events.Update(1.5f, Layers);
  EXPECT_EQ(Layers.Layers[3].Current, Layers.FindFX(0));
  Events.Update(2.5f, Layers);
  EXPECT_FLOAT_EQ(FX(0)->Time, 0.5f);
  Events.Update(3.5f, Layers);
  EXPECT_EQ(Layers.FindFX(0)->Filter->Name, "soft.xml");
  Events.Update(4.5f, Layers); // the basic filter has no "Intensity": nothing to set
  // Starts rise in creation order, so index 3 is the kind 9 event. Its filter is put on by the
  // event before it, so the name could not be resolved at creation as kind 8 names are.
  EXPECT_EQ(Events.Timeline[3]->Var, -1);
  Events.Update(5.5f, Layers);
  EXPECT_FLOAT_EQ(static_cast<CFXColor*>(FX(0))->Blue, 0.25f);
  Events.Update(6.5f, Layers);
  // Time was set to 0.5 by the kind 6 event, so the zero here shows the reset by kind 2.
  EXPECT_FLOAT_EQ(FX(0)->Time, 0.0f);
  Events.Update(7.5f, Layers);
  EXPECT_EQ(Layers.Layers[3].Current, nullptr);
  // Hiding an effect hands it from Current to Leaving rather than dropping it at once.
  EXPECT_EQ(Layers.Layers[3].Leaving, Layers.FindFX(0));
  Events.Update(8.5f, Layers); // no layer 12
  for (const TLayer& layer : Layers.Layers) EXPECT_EQ(layer.Current, nullptr);
}

// Values arrive as a float, as an integer and as a ramp, and all must read back as numbers. The
// ramp runs from 0 to 100 over 1 s from second 3, so 3.25 gives 25.
TEST_F(TimelineTest, NumbersReachEditBoxVariablesAsText) {
  WriteFile("one.png", "not an image");
  int32_t image = Load("fxclass=\"FXImage\"", "<fxfile>../one.png</fxfile>");
  ASSERT_EQ(image, 0);
  Add("8, 1, 0, 1, 'Image', '../one.png', 'SpeedX', 10.5");
  Add("8, 2, 0, 0, 'Image', '../one.png', 'SpeedY', -3");
  Add("8, 3, 0, 1, 'Image', '../one.png', 'PosIniX', 0, 100, 1");
  Events.Start();
  Events.Update(2.5f, Layers);
  // This reference is read again after the next update, so it relies on Images not being resized
  // meanwhile.
  const TImageEntry& entry = static_cast<CFXImage*>(FX(0))->Images[0];
  EXPECT_FLOAT_EQ(entry.SpeedX, 10.5f);
  EXPECT_FLOAT_EQ(entry.SpeedY, -3.0f);
  Events.Update(3.25f, Layers);
  EXPECT_FLOAT_EQ(entry.PosIniX, 25.0f);
}
