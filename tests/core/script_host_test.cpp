/*
 * Runs short Lua scripts through a whole Demo and checks what their CInit, CLoadFX, CLoadMusic and
 * CAddEvent calls leave behind: times, effects, queued events, the progress bar, the music stream
 * and the log. Each script is passed to Run, and the test then reads the Demo's state. Asserts
 * inside a script are checks as well, since a failing one raises a Lua error, and an error leaves
 * Script->Open false. A test that plays several shows calls Shutdown before starting the next.
 */
#include <cmath>

#include "core/demo.h"
#include "core/layer_manager.h"
#include "base/log.h"
#include "core/run_options.h"
#include "core/script_host.h"
#include "platform/audio/bass.h"
#include "render/renderer.h"
#include "audio_fixtures.h"
#include "demo_fixture.h"

using ScriptHostTest = DemoTest;

TEST_F(ScriptHostTest, CInitDeclaresTheShowAndEachLoadAdvancesTheBar) {
  // CInit takes the end time before the start time, then the number of effects and the showInfo
  // flag. A failed load returns -1 to the script instead of stopping it, so the lines after it
  // still run.
  Run("CInit(30, 10, 2, true)\n"
      "local a = CLoadFX('color.xml')\n"
      "local b = CLoadFX('missing.xml')\n"
      "CAddEvent(0, 12, a, 1)\n"
      "CAddEvent(4, 13, b, 0.5)\n"
      "assert(a == 0 and b == -1)\n");
  EXPECT_TRUE(Demo.Script->Open) << Log();
  EXPECT_FLOAT_EQ(Demo.EndTime, 30.0f);
  EXPECT_FLOAT_EQ(Demo.StartTime, 10.0f);
  EXPECT_EQ(Demo.FXTable.size(), 8u);
  // The number CLoadFX returned to the script finds the same FX object in the table and in the
  // layer manager.
  EXPECT_EQ(Demo.FXTable[0], Demo.Layers->FindFX(0)->FX);
  EXPECT_TRUE(Demo.Layers->ShowInfo);
  ASSERT_NE(Demo.Progress, nullptr);
  EXPECT_EQ(Demo.Progress->Max, 4);
  EXPECT_EQ(Demo.Progress->Current, 2) << "a load that failed still counts";
  // The event for b is queued too, although its load returned -1.
  EXPECT_EQ(Demo.Events.PendingEvents.size(), 2u);
  EXPECT_NE(Log().find("ERR: Can't load FX Layouts\\missing.xml\n"), std::string::npos) << Log();

  // The last bar drawn: 2/4 of 116 pixels of orange fill inside a black gap and an orange frame.
  const int x0 = 640 - 126, y0 = 480 - 12;
  EXPECT_EQ(BackBufferPixel(x0, y0), 0xFFA800u);
  EXPECT_EQ(BackBufferPixel(x0 + 1, y0 + 1), 0x000000u);
  EXPECT_EQ(BackBufferPixel(x0 + 2, y0 + 2), 0xFFA800u);
  // Two of four steps fill 58 of the 116 pixels. The fill starts at x 516, so 573 is its last
  // orange pixel and 574 is black again.
  EXPECT_EQ(BackBufferPixel(x0 + 2 + 57, y0 + 3), 0xFFA800u);
  EXPECT_EQ(BackBufferPixel(x0 + 2 + 58, y0 + 3), 0x000000u);
  // One pixel left of the frame, to show that the bar does not reach further.
  EXPECT_EQ(BackBufferPixel(x0 - 1, y0), 0x000000u);
}

// The error ends the script at its third line: the event at time 2 stays queued and the one at
// time 3 is never added.
TEST_F(ScriptHostTest, AFailingScriptKeepsWhatItDidBefore) {
  Run("CInit(5, 0, 1)\n"
      "CAddEvent(1, 2, 0)\n"
      "error('stopped here')\n"
      "CAddEvent(1, 3, 0)\n");
  EXPECT_FALSE(Demo.Script->Open);
  EXPECT_EQ(Demo.Events.PendingEvents.size(), 1u);
  EXPECT_FALSE(Demo.Layers->ShowInfo) << "an omitted showInfo reads as false";
  const std::string log = Log();
  const size_t error = log.find("ERR: Can't load LUA file\n");
  ASSERT_NE(error, std::string::npos) << log;
  // The search starts at the position of the general error, so the script's message has to come
  // after it.
  EXPECT_NE(log.find("stopped here", error), std::string::npos) << "the script's own message follows";
}

// The first three calls come before CInit; CInit then declares room for no effects at all, so even
// a valid layout name is refused. Only the last event is accepted.
TEST_F(ScriptHostTest, CallsThatCannotActAreLoggedAndIgnored) {
  Run("assert(CLoadFX('color.xml') == -1)\n"
      "CLoadMusic('song.ogg')\n"
      "CAddEvent(0, 1, 0, 1)\n"
      "CInit(10, 0, 0)\n"
      "assert(CLoadFX('color.xml') == -1)\n"
      "assert(CLoadFX() == -1)\n"
      "CLoadMusic()\n"
      "CAddEvent(7, 1, 0)\n"
      "CAddEvent(0, 1, 0, 1)\n");
  EXPECT_TRUE(Demo.Script->Open) << Log();
  EXPECT_EQ(Demo.Layers->Entries.size(), 0u);
  EXPECT_EQ(Demo.Events.PendingEvents.size(), 1u);
  // Refused calls do not move the bar, unlike a load that was tried and failed.
  EXPECT_EQ(Demo.Progress->Current, 0);
  // Searched for as one string, so the messages must be adjacent and in call order. CLoadFX
  // without a name reports the missing name although the table is full as well, so the name is
  // checked first.
  EXPECT_NE(Log().find("ERR: CLoadFX called before CInit, ignored\n"
                       "ERR: CLoadMusic called before CInit, ignored\n"
                       "ERR: CAddEvent called before CInit, ignored\n"
                       "ERR: CLoadFX color.xml: the FX table CInit declared is full, ignored\n"
                       "ERR: CLoadFX needs a layout name, ignored\n"
                       "ERR: CLoadMusic needs a file name, ignored\n"
                       "ERR: CAddEvent kind 7 at 1.000000 needs a filter name, ignored\n"),
            std::string::npos)
      << Log();
}

TEST_F(ScriptHostTest, TheScriptSeesTheStandardLibrariesButNotDebug) {
  // The library results become CInit's arguments: length 3 is the end time, 1.5 rounded down to 1
  // is the start time, and the table's 2 items are the number of effects.
  Run("assert(debug == nil)\n"
      "assert(io.open and os.time and coroutine.create and package.loadlib)\n"
      "CInit(string.len('abc'), math.floor(1.5), table.getn({1, 2}))\n");
  EXPECT_TRUE(Demo.Script->Open) << Log();
  EXPECT_FLOAT_EQ(Demo.EndTime, 3.0f);
  EXPECT_FLOAT_EQ(Demo.StartTime, 1.0f);
  EXPECT_EQ(Demo.FXTable.size(), 8u);
}

TEST_F(ScriptHostTest, WithoutAScriptTheShowRunsUntilStoppedAndOptionsOverrideTimes) {
  ASSERT_TRUE(Demo.Init(nullptr));
  EXPECT_NE(Log().find("ERR: Can't load LUA file\n"), std::string::npos);
  EXPECT_FLOAT_EQ(Demo.StartTime, 0.0f);
  // With no CInit to give an end time, the end is infinite rather than 0, which would stop the
  // show at once.
  EXPECT_TRUE(std::isinf(Demo.EndTime));
  EXPECT_TRUE(Demo.FXTable.empty());
  Demo.Shutdown();

  // Set before Run, so that they are in place when CInit asks for 10 to 30; the show gets 4 to 6
  // instead.
  g_Run.StartGiven = g_Run.EndGiven = true;
  g_Run.Start = 4;
  g_Run.End = 6;
  Run("CInit(30, 10, 1)\n");
  EXPECT_FLOAT_EQ(Demo.StartTime, 4.0f);
  EXPECT_FLOAT_EQ(Demo.EndTime, 6.0f);
}

TEST_F(ScriptHostTest, TheSoundOutputOpensOnlyForAShowWithMusicAndTheShowGetsItsStream) {
  Run("CInit(5, 0, 1)\n");
  EXPECT_EQ(BASS_GetOutputDriver(), nullptr) << "a show without music never opens the sound output";
  EXPECT_EQ(Demo.Music, 0u);
  Demo.Shutdown();

  // 44100 frames at 44100 Hz make one second of constant, non-silent sound. The wrapper is needed
  // because a fatal assertion inside a helper only leaves the helper, not the test.
  ASSERT_NO_FATAL_FAILURE(WriteSound((Root / "song.wav").string(), SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 2,
                                     44100, [](int64_t, int) { return 0.25f; }));
  // The effects loaded after the music change the current folder while the music opens.
  Run("CInit(5, 0, 2)\n"
      "CLoadMusic('song.wav')\n"
      "CLoadFX('color.xml')\n");
  EXPECT_NE(BASS_GetOutputDriver(), nullptr);
  ASSERT_NE(Demo.Music, 0u) << Log();
  EXPECT_NEAR(BASS_ChannelBytes2Seconds(Demo.Music, BASS_StreamGetLength(Demo.Music)), 1.0, 0.01);
  // Music advances the bar as an effect does: one step for each of the two loads.
  EXPECT_EQ(Demo.Progress->Current, 2);
  Demo.Shutdown();
  EXPECT_EQ(BASS_GetOutputDriver(), nullptr) << "closed with the window";

  // Music that cannot be played is logged as a warning, and the stream handle stays 0.
  Run("CInit(5, 0, 1)\nCLoadMusic('silence.ogg')\n");
  EXPECT_EQ(Demo.Music, 0u);
  EXPECT_NE(Log().find("WAR: Can't play music silence.ogg: "), std::string::npos) << Log();
}

// Music is a show file like any other: "\" separates folders and a name that does not exist with its exact case
// is matched without regard to case; a file that is not there is named with where it was looked for.
TEST_F(ScriptHostTest, CLoadMusicFindsItsFileTheWindowsWay) {
  std::filesystem::create_directories(Root / "Sound");
  ASSERT_NO_FATAL_FAILURE(WriteSound((Root / "Sound" / "music.wav").string(), SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100,
                                     2, 44100, [](int64_t, int) { return 0.25f; }));
  // The doubled escapes leave two backslashes in the script text, which Lua reads as one. The
  // second name matches the disk exactly; the others differ in case, in the folder as well as the
  // file.
  for (const char* name : {"sound\\\\Music.WAV", "Sound/music.wav", "SOUND\\\\MUSIC.wav"}) {
    Run(std::string("CInit(5, 0, 1)\nCLoadMusic('") + name + "')\n");
    EXPECT_NE(Demo.Music, 0u) << name << "\n" << Log();
    Demo.Shutdown();
  }
  Run("CInit(5, 0, 1)\nCLoadMusic('sound\\\\absent.ogg')\n");
  EXPECT_EQ(Demo.Music, 0u);
  // The folder appears as it is spelled on disk, "Sound", while the missing file keeps the
  // script's spelling. The start of the message still quotes the name just as the script gave it.
  const std::string looked = (std::filesystem::current_path() / "Sound" / "absent.ogg").string();
  EXPECT_NE(Log().find("WAR: Can't play music sound\\absent.ogg: no such file (looked for " + looked +
                       "); the show plays in silence\n"),
            std::string::npos)
      << Log();
}
