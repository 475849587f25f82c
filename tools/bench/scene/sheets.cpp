/*
 * Generates the benchmark scene as records computed purely from grid indices, so every run gets
 * identical geometry. One builder makes a complete sheet, and the scene functions repeat it under
 * a 100-frame range that matches the last key and the second morph frame.
 */
#include "sheets.h"

#include <cmath>

namespace {

// A rippling sheet: two morph frames, and position, rotation and scale keys every 10 frames.
TSceneFileObject AnimatedSheet(bool morphing) {
  TSceneFileObject sheet;
  SetFixedName(sheet.Name, kObjectNameSize, "Sheet");
  const int side = kSheetGrid + 1;
  sheet.VertexCount = static_cast<uint16_t>(side * side);
  if (morphing)
    sheet.FrameTimes = {0, 100};
  else
    sheet.FrameTimes = {0};
  // Frames are stored back to back, row by row; frame 0 is flat because the sine is multiplied by
  // the frame index.
  for (int frame = 0; frame < static_cast<int>(sheet.FrameTimes.size()); ++frame)
    for (int y = 0; y < side; ++y)
      for (int x = 0; x < side; ++x)
        sheet.Positions.push_back({static_cast<float>(x), frame * std::sin(x * 0.2f) * 4.0f, static_cast<float>(y)});
  for (int y = 0; y < kSheetGrid; ++y) {
    for (int x = 0; x < kSheetGrid; ++x) {
      // For x = y = 0 with side 93, the corners are a = 0, b = 1, c = 93, d = 94.
      const uint16_t a = static_cast<uint16_t>(y * side + x), b = static_cast<uint16_t>(a + 1);
      const uint16_t c = static_cast<uint16_t>(a + side), d = static_cast<uint16_t>(c + 1);
      const uint16_t material = static_cast<uint16_t>((x + y) & 1);
      sheet.Faces.push_back({{a, b, d}, material});
      sheet.Faces.push_back({{a, d, c}, material});
      const float u0 = x / float(kSheetGrid), u1 = (x + 1) / float(kSheetGrid), v0 = y / float(kSheetGrid),
                  v1 = (y + 1) / float(kSheetGrid);
      // Six entries per quad, in the corner order of the two faces above, since corner k of face f
      // reads entry 3 * f + k.
      sheet.TexCoords.insert(sheet.TexCoords.end(), {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v0}, {u1, v1}, {u0, v1}});
    }
  }
  for (uint32_t t = 0; t <= 100; t += 10) {
    const float angle = t * 0.02f;
    sheet.PositionKeys.Times.push_back(t);
    sheet.PositionKeys.Values.push_back({static_cast<float>(t), 0, 0});
    sheet.RotationKeys.Times.push_back(t);
    // A quaternion about the y axis, hence the half angle; at t = 100 the turn is 2 radians.
    sheet.RotationKeys.Values.push_back({0, std::sin(angle / 2), 0, std::cos(angle / 2)});
    sheet.ScaleKeys.Times.push_back(t);
    sheet.ScaleKeys.Values.push_back({1, 1 + t * 0.01f, 1});
  }
  return sheet;
}

} // namespace

TSceneFile SheetScene(int sheets, bool morphing) {
  TSceneFile scene;
  scene.EndFrame = 100;
  scene.FramesPerSecond = 30;
  scene.MaterialNames.resize(2);
  for (int i = 0; i < sheets; ++i) scene.Objects.push_back(AnimatedSheet(morphing));
  return scene;
}

TSceneFile AnimatedScene() { return SheetScene(kSheets, true); }
