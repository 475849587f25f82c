#pragma once
// Converting a model that Assimp imports into a scene file, one material file per material and the
// pictures those need, all written into the folder of the output file.
#include <string>
#include <vector>

struct TConvertOptions {
  std::string Input;
  std::string Output;         // the scene file; materials and pictures go beside it
  float FramesPerSecond = 30; // the scene's frame rate; animation times are sampled at it
  int Animation = 0;          // which of the model's animations to take
  float LightRange = 0;       // Direct3D range of the point lights; 0: four times the model's radius
};

// What the conversion did, for the user: one line per fact, and the warnings about what had to be left out.
struct TConvertReport {
  std::vector<std::string> Lines;
  std::vector<std::string> Warnings;
};

// False with a reason in *error when the model cannot be read or the result cannot be written.
bool ConvertModel(const TConvertOptions& options, TConvertReport* report, std::string* error);
