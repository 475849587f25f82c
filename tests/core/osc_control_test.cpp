// OSC messages from a real peer (liblo in the test) drive a playing show: each one changes the picture exactly
// as the timeline event it stands for, and bad ones are lines in the log, never a crash.
#include <lo/lo.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <cstdlib>
#include <functional>
#include <thread>
#include <vector>

#include "demo_fixture.h"
#include "core/screen_messages.h"
#include "postfx/filter.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kWidth = 128, kHeight = 96;
constexpr int kSendAfter = 6;  // frames played before the message is sent
constexpr int kComparedAt = 9; // frames after the one the message was applied in

// A white square of 16 x 16 pixels, as a TGA file (uncompressed, top row first).
std::string WhiteSquareTga() {
  std::string tga(18, '\0');
  tga[2] = 2;
  tga[12] = 16;
  tga[14] = 16;
  tga[16] = 24;
  tga[17] = 0x20;
  return tga + std::string(16 * 16 * 3, '\xff');
}

// The base show: a red layer under a white square as high as the screen, coming in from the left at 120 pixels
// a second and put back where it started at 0.7 s of its own time (so that its speed and time show).
const char* const kBaseScript = "CInit(10, 0, 2, false)\n"
                                "spot = CLoadFX('spot.xml')\n"
                                "red = CLoadFX('red.xml')\n"
                                "CAddEvent(8, 0, spot, 1, 'Image', 'spot.tga', 'PosIniX', -90)\n"
                                "CAddEvent(8, 0, spot, 1, 'Image', 'spot.tga', 'SpeedX', 120)\n"
                                "CAddEvent(0, 0, red, 0)\n"
                                "CAddEvent(0, 0, spot, 1)\n";

class OscControlTest : public DemoTest {
 protected:
  void SetUp() override {
    DemoTest::SetUp();
    WriteFile("effects/pictures/spot.tga", WhiteSquareTga());
    WriteFile("Layouts/spot.xml", "<layer><effect fxclass=\"FXImage\"><fxdir>pictures</fxdir>"
                                  "<fxfile>spot.tga</fxfile><vars><objvars><objvar scope=\"0\" obj=\"0\">"
                                  "<var><value>2</value></var></objvar></objvars></vars><commands><command><name>back</name>"
                                  "<command>Reset</command><time>0.7</time></command></commands></effect></layer>");
    WriteFile("Layouts/red.xml", "<layer><effect fxclass=\"FXColor\"><vars><effect><var><value>200</value></var>"
                                 "<var><value>0</value></var><var><value>0</value></var></effect></vars>"
                                 "</effect></layer>");
    WriteFile("filters/pixelate.xml", "<filter filterclass=\"FilterPixelate\"/>");
  }
  void TearDown() override {
    if (Peer) lo_address_free(Peer);
    DemoTest::TearDown();
  }

  // Starts the show with the script, listening for OSC on a port the system picks.
  void StartShow(const std::string& script, bool listen = true) {
    Demo.Shutdown();
    g_Run = RunOptions();
    g_Run.Headless = true;
    g_Run.ModeGiven = true;
    g_Run.Width = kWidth;
    g_Run.Height = kHeight;
    g_Run.Fps = 30;
    g_Run.OscPort = listen ? 0 : -1;
    Run(script);
    Demo.Start();
    if (!listen) return;
    ASSERT_TRUE(Demo.Osc.Listening()) << Log();
    if (Peer) lo_address_free(Peer);
    Peer = lo_address_new("127.0.0.1", std::to_string(Demo.Osc.Port()).c_str());
  }

  void Step() {
    Demo.Update();
    Demo.Render();
  }

  // Plays frames until the show has applied `count` messages in all; false if they do not come (a guard against
  // hanging, not a timing requirement). The show time of the frame the last one was applied in goes to `time`.
  bool StepUntilApplied(int64_t count, float* time = nullptr) {
    const Clock::time_point give_up = Clock::now() + std::chrono::seconds(20);
    while (Clock::now() < give_up) {
      const float before = Demo.ShowTime();
      Step();
      if (Demo.Osc.Applied() >= count) {
        if (time) *time = before;
        return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
  }

  std::vector<D3DCOLOR> Picture() { return ReadPixels(g_Renderer.BackBuffer, kWidth, kHeight); }

  lo_address Peer = nullptr;
};

struct TMessageCase {
  const char* Name;
  const char* Common;    // script lines both runs have
  const char* Event;     // the timeline event, with S for its start
  std::function<lo_message()> Message;
  const char* Address;
};

lo_message Args(const std::function<void(lo_message)>& add) {
  lo_message m = lo_message_new();
  add(m);
  return m;
}

const TMessageCase kCases[] = {
    {"ShowInAnotherLayer", "", "CAddEvent(0, S, red, 2)",
     [] { return Args([](lo_message m) { lo_message_add_int32(m, 2); }); }, "/vexa/fx/red/show"},
    {"Hide", "", "CAddEvent(1, S, spot)", [] { return Args([](lo_message) {}); }, "/vexa/fx/spot/hide"},
    {"Restart", "", "CAddEvent(2, S, spot)", [] { return Args([](lo_message) {}); }, "/vexa/fx/spot/restart"},
    {"Speed", "", "CAddEvent(3, S, spot, 3, 0, 0)",
     [] { return Args([](lo_message m) { lo_message_add_float(m, 3); }); }, "/vexa/fx/spot/speed"},
    {"SpeedRamp", "", "CAddEvent(3, S, spot, 0, 4, 0.2)", [] {
       return Args([](lo_message m) {
         lo_message_add_float(m, 0);
         lo_message_add_float(m, 4);
         lo_message_add_float(m, 0.2f);
       });
     },
     "/vexa/fx/spot/speed"},
    {"AlphaOfAnFXById", "", "CAddEvent(4, S, red, 0.5, 0, 0)",
     [] { return Args([](lo_message m) { lo_message_add_float(m, 0.5f); }); }, "/vexa/fx/1/alpha"},
    {"Blend", "", "CAddEvent(5, S, spot, 6)", [] { return Args([](lo_message m) { lo_message_add_int32(m, 6); }); },
     "/vexa/fx/spot/blend"},
    {"Time", "", "CAddEvent(6, S, spot, 0.65, 0, 0)",
     [] { return Args([](lo_message m) { lo_message_add_double(m, 0.65); }); }, "/vexa/fx/spot/time"},
    {"Filter", "", "CAddEvent(7, S, spot, 'pixelate.xml')",
     [] { return Args([](lo_message m) { lo_message_add_string(m, "pixelate.xml"); }); }, "/vexa/fx/spot/filter"},
    {"FXVariableRamp", "", "CAddEvent(8, S, red, 1, '', '', 'Green', 0, 1, 0.2)", [] {
       return Args([](lo_message m) {
         lo_message_add_int32(m, 1);
         lo_message_add_string(m, "");
         lo_message_add_string(m, "");
         lo_message_add_string(m, "Green");
         lo_message_add_float(m, 0);
         lo_message_add_float(m, 1);
         lo_message_add_float(m, 0.2f);
       });
     },
     "/vexa/fx/RED.XML/var"},
    {"FilterVariable", "CAddEvent(7, 0, spot, 'pixelate.xml')\n", "CAddEvent(9, S, spot, 1, 'Intens', 0.95, 0, 0)", [] {
       return Args([](lo_message m) {
         lo_message_add_int32(m, 1);
         lo_message_add_string(m, "Intens");
         lo_message_add_float(m, 0.95f);
       });
     },
     "/vexa/fx/spot/filtervar"},
    {"EventWithCAddEventsArguments", "", "CAddEvent(4, S, red, 0.25, 0, 0)", [] {
       return Args([](lo_message m) {
         lo_message_add_int32(m, 4);
         lo_message_add_string(m, "red");
         lo_message_add_float(m, 0.25f);
       });
     },
     "/vexa/event"},
};

TEST_F(OscControlTest, EachMessageChangesThePictureAsItsTimelineEventDoes) {
  for (const TMessageCase& c : kCases) {
    SCOPED_TRACE(c.Name);
    // Played live: the message is sent while the show plays, and applied at the start of some frame.
    StartShow(std::string(kBaseScript) + c.Common);
    for (int i = 0; i < kSendAfter; ++i) Step();
    lo_message message = c.Message();
    ASSERT_EQ(lo_send_message(Peer, c.Address, message), static_cast<int>(lo_message_length(message, c.Address)));
    lo_message_free(message);
    float appliedAt = 0;
    ASSERT_TRUE(StepUntilApplied(1, &appliedAt)) << Log();
    const int64_t frames = static_cast<int64_t>(std::lround(appliedAt * 30)) + 1;
    for (int i = 0; i < kComparedAt; ++i) Step();
    const std::vector<D3DCOLOR> live = Picture();
    EXPECT_EQ(Log().find("WAR: "), std::string::npos) << Log();

    // The same show with the event in its timeline, due just before that frame; and without it.
    std::string event = c.Event;
    event.replace(event.find('S'), 1, std::to_string(appliedAt - 1e-4f));
    std::vector<D3DCOLOR> scripted, untouched;
    for (const std::string& extra : {event, std::string()}) {
      StartShow(std::string(kBaseScript) + c.Common + extra + "\n", false);
      for (int64_t i = 0; i < frames + kComparedAt; ++i) Step();
      (extra.empty() ? untouched : scripted) = Picture();
    }
    ASSERT_EQ(live.size(), static_cast<size_t>(kWidth * kHeight));
    ASSERT_EQ(scripted.size(), live.size());
    int differing = 0;
    for (size_t i = 0; i < live.size(); ++i) {
      for (int shift = 0; shift < 24; shift += 8)
        if (std::abs(int(live[i] >> shift & 0xFF) - int(scripted[i] >> shift & 0xFF)) > 1) {
          ++differing;
          break;
        }
    }
    EXPECT_EQ(differing, 0) << "pixels that differ from the scripted event's picture";
    EXPECT_NE(scripted, untouched) << "the event changes the picture";
  }
}

// Sends raw bytes to the show's port, as a broken or hostile peer would.
void SendDatagram(int port, const std::string& bytes) {
  const int fd = socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(static_cast<uint16_t>(port));
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  sendto(fd, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
  close(fd);
}

size_t Count(const std::string& text, const std::string& what) {
  size_t count = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
  return count;
}

TEST_F(OscControlTest, BadMessagesAreWarnedAtMostOnceASecondAndChangeNothing) {
  StartShow(kBaseScript);
  const CFilter* filter = Demo.Layers->FindFX(0)->Filter;
  SendDatagram(Demo.Osc.Port(), "not OSC at all");
  // A bundle whose element claims more bytes than the datagram has.
  SendDatagram(Demo.Osc.Port(), std::string("#bundle\0\0\0\0\0\0\0\0\1\0\0\1\0", 20));
  lo_send(Peer, "/somewhere/else", "");
  lo_send(Peer, "/vexa/fx/spot/alpha", "s", "half");   // a text where a number belongs
  lo_send(Peer, "/vexa/fx/spot/speed", "ff", 1.0, 2.0); // neither a value nor a whole ramp
  lo_send(Peer, "/vexa/fx/nothing/hide", "");
  lo_send(Peer, "/vexa/event", "is", 12, "spot");        // no such kind
  lo_send(Peer, "/vexa/seek", "");
  lo_send(Peer, "/vexa/fx/red/var", "isssfff", 0, "", "", "Green", 0.0, 1.0, 2.0); // an integer cannot ramp
  lo_send(Peer, "/vexa/fx/red/var", "isssf", 7, "", "", "Green", 1.0);             // no value kind 7
  // Filters are files of the show's own filters folder: no message reaches beyond it.
  WriteFile("secret.xml", "<filter filterclass=\"FilterPixelate\"/>");
  lo_send(Peer, "/vexa/fx/spot/filter", "s", "../secret.xml");
  lo_send(Peer, "/vexa/fx/spot/filter", "s", (Root / "secret.xml").c_str());
  lo_send(Peer, "/vexa/fx/spot/alpha", "f", 0.5f); // the one good message, after the others
  ASSERT_TRUE(StepUntilApplied(1)) << Log();
  Step();
  EXPECT_EQ(Demo.Osc.Applied(), 1);
  EXPECT_EQ(Demo.Layers->FindFX(0)->Filter, filter) << "the filter was kept";
  const std::string log = Log();
  EXPECT_LE(Count(log, "WAR: OSC"), 2u) << log;
  EXPECT_EQ(log.find("ERR: "), std::string::npos) << log;
  EXPECT_EQ(log.find("WAR: Event"), std::string::npos) << "every problem goes through the rate-limited line";
  Demo.Shutdown();
  // What was held back is counted when the show ends.
  const std::string all = Log();
  EXPECT_NE(all.find("WAR: OSC"), std::string::npos) << all;
  EXPECT_TRUE(all.find("more problems") != std::string::npos) << all;
}

TEST_F(OscControlTest, TenThousandMessagesAtOnceAreAppliedInBoundedBatchesAFrame) {
  StartShow(kBaseScript);
  for (int i = 0; i < 10000; ++i) lo_send(Peer, "/vexa/fx/spot/alpha", "f", (i % 100) / 100.0f);
  lo_send(Peer, "/vexa/fx/spot/alpha", "f", 0.25f);
  // The kernel may drop some of a burst this size; what arrives is applied in order, a bounded number a frame.
  int64_t before = 0;
  int quietFrames = 0;
  for (int frame = 0; frame < 2000 && quietFrames < 50; ++frame) {
    Step();
    const int64_t applied = Demo.Osc.Applied();
    EXPECT_LE(applied - before, static_cast<int64_t>(COscControl::kMostPerFrame));
    quietFrames = applied == before ? quietFrames + 1 : 0;
    before = applied;
    if (quietFrames > 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  EXPECT_GT(Demo.Osc.Applied(), 1000) << Log();
  EXPECT_EQ(Log().find("ERR: "), std::string::npos) << Log();
}

TEST_F(OscControlTest, ABundleIsAppliedWhenItsTimeTagComes) {
  StartShow(kBaseScript);
  lo_timetag now;
  lo_timetag_now(&now);
  constexpr double kAhead = 1.5;
  // In units of 2^-32 seconds, so that the fraction carries into the seconds.
  const uint64_t tag = (uint64_t{now.sec} << 32 | now.frac) + static_cast<uint64_t>(kAhead * 4294967296.0);
  lo_timetag due{static_cast<uint32_t>(tag >> 32), static_cast<uint32_t>(tag)};
  const Clock::time_point sent = Clock::now();
  lo_bundle bundle = lo_bundle_new(due);
  lo_message later = lo_message_new();
  lo_message_add_float(later, 0.5f);
  lo_bundle_add_message(bundle, "/vexa/fx/spot/alpha", later);
  ASSERT_GT(lo_send_bundle(Peer, bundle), 0);
  lo_bundle_free_recursive(bundle);
  lo_send(Peer, "/vexa/fx/spot/hide", "");
  ASSERT_TRUE(StepUntilApplied(1));
  EXPECT_LT(Clock::now() - sent, std::chrono::duration<double>(kAhead)) << "the plain message came first";
  ASSERT_TRUE(StepUntilApplied(2));
  EXPECT_GE(Clock::now() - sent, std::chrono::duration<double>(kAhead - 0.05)) << "the bundle waited for its time";
}

TEST_F(OscControlTest, TheListenerIsBoundToTheLoopbackAddressOnly) {
  StartShow(kBaseScript);
  const int port = Demo.Osc.Port();
  EXPECT_EQ(Demo.Osc.Address(), "127.0.0.1:" + std::to_string(port));
  // Another address of the machine (127.0.0.2 is one on every Linux) is free on the same port, which it would not
  // be with the show listening on all addresses; what is sent there does not reach the show.
  const int fd = socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in other{};
  other.sin_family = AF_INET;
  other.sin_port = htons(static_cast<uint16_t>(port));
  inet_pton(AF_INET, "127.0.0.2", &other.sin_addr);
  ASSERT_EQ(bind(fd, reinterpret_cast<const sockaddr*>(&other), sizeof other), 0) << std::strerror(errno);
  lo_address elsewhere = lo_address_new("127.0.0.2", std::to_string(port).c_str());
  lo_send(elsewhere, "/vexa/fx/spot/hide", "");
  lo_address_free(elsewhere);
  char received[256];
  EXPECT_GT(recv(fd, received, sizeof received, 0), 0) << "the message went to the other socket";
  close(fd);
  lo_send(Peer, "/vexa/fx/spot/alpha", "f", 0.5f);
  ASSERT_TRUE(StepUntilApplied(1));
  EXPECT_EQ(Demo.Osc.Applied(), 1) << "only the message sent to 127.0.0.1";
}

// In a window a line over the picture names the port and the last message; a capture never shows it.
TEST_F(OscControlTest, TheStatusLineIsDrawnOnlyWhenSwitchedOn) {
  const std::string redOnly = "CInit(10, 0, 2, false)\nred = CLoadFX('red.xml')\nCAddEvent(0, 0, red, 0)\n";
  for (const bool shown : {false, true}) {
    SCOPED_TRACE(shown ? "switched on" : "headless: off");
    StartShow(redOnly);
    EXPECT_FALSE(g_ScreenMessages.StatusVisible) << "headless runs start with it off";
    g_ScreenMessages.StatusVisible = shown;
    for (int i = 0; i < 15; ++i) Step(); // the red layer has faded in
    const std::vector<D3DCOLOR> before = Picture();
    lo_send(Peer, "/vexa/fx/red/speed", "f", 2.0f); // changes nothing a picture of one colour shows
    ASSERT_TRUE(StepUntilApplied(1));
    EXPECT_EQ(Picture() != before, shown);
    g_ScreenMessages.StatusVisible = false;
  }
}

} // namespace
