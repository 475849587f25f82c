#pragma once
// The benchmark's scene: three rippling sheets of 16,928 triangles (an object holds at most 21,845), two
// materials in a checker pattern, morph frames and position, rotation and scale keys every 10 frames.
#include "scene/scene_file.h"

constexpr int kSheetGrid = 92; // 92 x 92 quads on 93 x 93 vertices per sheet
constexpr int kSheets = 3;     // 50,784 triangles

TSceneFile AnimatedScene();
// sheets of the same kind; without morphing they keep their shape (one morph frame) but still move.
TSceneFile SheetScene(int sheets, bool morphing);
