/*
 * Feeds OSC messages into a running show from two sources, a UDP receiver and a recorded file, and
 * writes those that took effect to a recording. Open sets up what g_Run names, and ApplyDue,
 * called once a frame, pushes both sources through Apply, which hands each message to Messages.
 * Problems met on the way go through Warn, which limits how often they reach the log.
 */
#include "core/osc_control.h"

#include "base/log.h"
#include "core/demo.h"
#include "core/run_options.h"
#include "core/screen_messages.h"
#include "platform/osc/osc_receiver.h"

namespace {

constexpr auto kWarningInterval = std::chrono::seconds(1);

// The message as the on-screen line shows it: the address and the arguments, as a recording writes them.
std::string Spelled(const OscMessage& message) {
  // Frame and Time stay 0, so the formatted line is for example "0 0 /vexa/pause ," and cutting
  // after the second space leaves "/vexa/pause ,".
  TOscRecord record;
  record.Message = message;
  const std::string line = FormatOscRecord(record);
  return line.substr(line.find(' ', line.find(' ') + 1) + 1); // without the frame and the time
}

} // namespace

COscControl::COscControl() = default;
COscControl::~COscControl() { Close(); }

void COscControl::Open() {
  Close();
  if (g_Run.OscPort >= 0) {
    std::string error;
    Receiver = OscReceiver::Open(g_Run.OscHost, g_Run.OscPort, error);
    if (Receiver) {
      const std::string& host = Receiver->BoundAddress();
      ListenAddress = (host.find(':') != std::string::npos ? "[" + host + "]" : host) + ":" +
                      std::to_string(Receiver->Port());
      LogPrint("Listening for OSC on %s\n", ListenAddress.c_str());
    } else {
      LogPrint("ERR: Can't listen for OSC: %s\n", error.c_str());
    }
  }
  // Opening the recording truncates it, which would empty the replay before its first line is
  // read. The replay still runs.
  if (!g_Run.OscRecord.empty() && g_Run.OscRecord == g_Run.OscReplay) {
    LogPrint("ERR: Can't record OSC into %s: it is the recording being replayed\n", g_Run.OscRecord.c_str());
  } else if (!g_Run.OscRecord.empty()) {
    Recording.open(g_Run.OscRecord, std::ios::out | std::ios::trunc);
    if (Recording)
      Recording << FormatOscRecordingHeader(g_Run.Fps) << "\n" << std::flush;
    else
      LogPrint("ERR: Can't write the OSC recording %s\n", g_Run.OscRecord.c_str());
  }
  if (!g_Run.OscReplay.empty()) {
    Replay.open(g_Run.OscReplay);
    if (!Replay) LogPrint("ERR: Can't read the OSC recording %s\n", g_Run.OscReplay.c_str());
    ReplayPending = Replay && ReadReplay();
  }
}

void COscControl::Close() {
  Receiver.reset();
  if (HeldBack > 0) LogPrint("WAR: OSC: %lld more problems\n", static_cast<long long>(HeldBack));
  HeldBack = 0;
  Warned = false;
  // Closing a stream without an open file sets its fail bit, so after Open the tests of Recording
  // are false when no file was asked for.
  Recording.close();
  Replay.close();
  ReplayPending = false;
  ReplayLine = 0;
  Frame = 0;
  AppliedCount = 0;
  ListenAddress.clear();
}

int COscControl::Port() const { return Receiver ? Receiver->Port() : -1; }

bool COscControl::ReadReplay() {
  for (std::string line; std::getline(Replay, line);) {
    ++ReplayLine;
    double fps = 0;
    if (ParseOscRecordingHeader(line, fps)) {
      // Frame numbers only match at the same rate: frame 12 is 0.4 s at 30 fps but 0.2 s at 60, so
      // any other rate, or the real-time clock, goes by show time.
      ReplayByFrame = fps > 0 && fps == g_Run.Fps;
      continue;
    }
    std::string reason;
    if (ParseOscRecord(line, NextReplay, reason)) return true;
    if (!reason.empty())
      Warn(g_Run.OscReplay + " line " + std::to_string(ReplayLine) + ": " + reason + ", skipped");
  }
  return false;
}

bool COscControl::ReplayDue(int64_t frame, float time) const {
  return ReplayByFrame ? NextReplay.Frame <= frame : NextReplay.Time <= time;
}

void COscControl::ApplyDue(CDemo& demo) {
  const int64_t frame = Frame++;
  // Read once, so a seek applied in this frame does not change which records are due or the time
  // written for the rest.
  const float time = demo.ShowTime();
  while (ReplayPending && ReplayDue(frame, time)) {
    Apply(demo, NextReplay.Message, frame, time);
    ReplayPending = ReadReplay();
  }
  if (Receiver) {
    for (const OscMessage& message : Receiver->Take(kMostPerFrame)) Apply(demo, message, frame, time);
    ReportTrouble();
  }
  if (Recording) Recording.flush();
}

void COscControl::Apply(CDemo& demo, const OscMessage& message, int64_t frame, float time) {
  std::string problem;
  // A refused message is neither counted nor recorded, so the recording holds only what acted on
  // the show.
  if (!Messages.Apply(demo, message, problem)) {
    Warn(message.Address + ": " + problem + ", ignored");
    return;
  }
  ++AppliedCount;
  if (Recording) Recording << FormatOscRecord(TOscRecord{frame, time, message}) << "\n";
  if (Receiver) g_ScreenMessages.ShowStatus("OSC " + ListenAddress + "  " + Spelled(message));
}

void COscControl::ReportTrouble() {
  const OscTrouble trouble = Receiver->TakeTrouble();
  if (trouble.Malformed > 0)
    Warn(std::to_string(trouble.Malformed) + " datagram(s) that are not OSC (" + trouble.LastReason + "), ignored");
  if (trouble.Dropped > 0)
    Warn(std::to_string(trouble.Dropped) + " message(s) dropped: more than " +
         std::to_string(OscReceiver::kQueueLimit) + " were waiting");
}

void COscControl::Warn(const std::string& problem) {
  const TClock::time_point now = TClock::now();
  // Of 500 problems within a second the first is written and 499 are counted; the next line after
  // the interval reports them, or Close does.
  if (Warned && now - LastWarning < kWarningInterval) {
    ++HeldBack;
    return;
  }
  if (HeldBack > 0)
    LogPrint("WAR: OSC %s (and %lld more problems since the last line)\n", problem.c_str(),
             static_cast<long long>(HeldBack));
  else
    LogPrint("WAR: OSC %s\n", problem.c_str());
  Warned = true;
  LastWarning = now;
  HeldBack = 0;
}
