#pragma once
// OSC control of a playing show: messages received on --osc, replayed from --osc-replay, recorded to
// --osc-record. They are applied at the start of a frame, on the show's thread, in the order they came.
#include <chrono>
#include <cstdint>
#include <fstream>
#include <memory>
#include <string>

#include "core/osc_messages.h"
#include "core/osc_recording.h"

class CDemo;
class OscReceiver;

class COscControl {
 public:
  // Received messages applied in one frame at most; more wait for the next frames, in order, so that a flood
  // cannot stall a frame.
  static constexpr size_t kMostPerFrame = 1024;

  COscControl();
  ~COscControl();
  COscControl(const COscControl&) = delete;
  COscControl& operator=(const COscControl&) = delete;

  // Opens what the command line asks for; what cannot be opened is logged and left out.
  void Open();
  void Close();
  bool Listening() const { return Receiver != nullptr; }
  int Port() const;
  // HOST:PORT as bound, numerically ("127.0.0.1:9000"); empty when not listening.
  const std::string& Address() const { return ListenAddress; }
  // Messages applied since Open.
  int64_t Applied() const { return AppliedCount; }
  // The start of a frame: applies the messages due in it, replayed ones first, and records them.
  void ApplyDue(CDemo& demo);

 private:
  using TClock = std::chrono::steady_clock;
  void Apply(CDemo& demo, const OscMessage& message, int64_t frame, float time);
  // One "WAR: " line a second at most; the lines held back are counted in the next one.
  void Warn(const std::string& problem);
  void ReportTrouble();
  // The next record of the replay file, skipping (and reporting) lines that are none; false at its end.
  bool ReadReplay();
  // Whether the next record is due in this frame (its number, its show time at its start).
  bool ReplayDue(int64_t frame, float time) const;

  std::unique_ptr<OscReceiver> Receiver;
  std::string ListenAddress;  // as shown: HOST:PORT
  COscMessages Messages;
  std::ofstream Recording;
  std::ifstream Replay;
  int64_t ReplayLine = 0;
  bool ReplayByFrame = false; // the replay runs at the rate the recording was made at
  bool ReplayPending = false;
  TOscRecord NextReplay;
  int64_t Frame = 0;          // frames since the show started
  int64_t AppliedCount = 0;
  TClock::time_point LastWarning{};
  bool Warned = false;
  int64_t HeldBack = 0;       // problems not written since the last line
};
