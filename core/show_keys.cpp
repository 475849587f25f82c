/*
 * Turns the key presses queued by the window into pausing, seeking, looping and message display,
 * logging each playback change.
 */
#include "core/show_keys.h"

#include <algorithm>
#include <vector>

#include "base/log.h"
#include "core/demo.h"
#include "core/screen_messages.h"
#include "core/window.h"

namespace {

// These match the Windows virtual-key codes, in which a letter key is its ASCII capital.
constexpr int kSpace = 32, kHome = 36, kLeft = 37, kRight = 39;

} // namespace

void SeekWithinShow(CDemo& demo, float t) {
  const bool end = t >= demo.EndTime;
  if (end) demo.SetPaused(true);
  // Only the start is clamped here: stepping back 1 s from 0.4 s past StartTime lands on
  // StartTime.
  demo.Seek(std::max(t, demo.StartTime));
  LogPrint(end ? "Seek to %.2f, the end: paused\n" : "Seek to %.2f\n", demo.ShowTime());
}

void CShowKeys::Handle(CDemo& demo) {
  std::vector<TKeyPress> keys;
  // Swapping empties the shared queue before any key acts, so no press is handled twice.
  keys.swap(CWindow::KeyPresses);
  for (const TKeyPress& key : keys) Press(demo, key.Key, key.Shift);
}

void CShowKeys::Press(CDemo& demo, int key, bool shift) {
  const float step = shift ? 10.0f : 1.0f;
  switch (key) {
    case kSpace:
      demo.SetPaused(!demo.Paused());
      LogPrint(demo.Paused() ? "Paused at %.2f\n" : "Playing from %.2f\n", demo.ShowTime());
      break;
    case kLeft: SeekWithinShow(demo, demo.ShowTime() - step); break;
    case kRight: SeekWithinShow(demo, demo.ShowTime() + step); break;
    case kHome: SeekWithinShow(demo, demo.StartTime); break;
    case 'L':
      if (demo.Looping) {
        demo.ClearLoop();
        // Any leftover mark goes too, so the next L sets a fresh first mark.
        MarkSet = false;
        LogPrint("Loop off\n");
      } else if (!MarkSet) {
        Mark = demo.ShowTime();
        MarkSet = true;
        LogPrint("Loop from %.2f\n", Mark);
      } else {
        const float now = demo.ShowTime();
        // The second mark may precede the first after seeking back: marks at 12 and 8 loop from 8
        // to 12.
        demo.SetLoop(std::min(Mark, now), std::max(Mark, now));
        MarkSet = false;
        if (demo.Looping)
          LogPrint("Loop from %.2f to %.2f\n", demo.LoopFrom, demo.LoopTo);
        else
          LogPrint("Loop off: both marks at %.2f\n", now);
      }
      break;
    case 'M': g_ScreenMessages.Visible = !g_ScreenMessages.Visible; break;
    case 'O': g_ScreenMessages.StatusVisible = !g_ScreenMessages.StatusVisible; break;
    default: break;
  }
}
