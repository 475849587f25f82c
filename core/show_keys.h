#pragma once
// The authoring keys of a show in a window: pause, seek, a loop between two marks, the on-screen messages.
class CDemo;

class CShowKeys {
 public:
  // Acts on the keys the window collected since the last call.
  void Handle(CDemo& demo);
  // One key: Space, Left/Right (Shift: 10 s), Home, L, M, O; other keys do nothing.
  void Press(CDemo& demo, int key, bool shift);

  bool MarkSet = false; // L was pressed once: the loop starts at Mark
  float Mark = 0;
};

// A seek that stays within the show: not before its start; at its end the show waits there, paused, rather
// than ending under the author's hands. Logs where it went.
void SeekWithinShow(CDemo& demo, float t);
