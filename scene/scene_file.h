#pragma once
// The binary scene file, record by record as it is laid out. Little-endian, no signature, no version:
//   header (40 bytes): start frame, end frame (float), 8 unused bytes, frames per second (float), 12 unused
//     bytes, then the material, object, camera and light counts (uint16)
//   material names: 16 bytes each, NUL-terminated and zero-padded
//   objects: a 36-byte header (18-byte name, face, texture-coordinate, vertex, morph-frame, position-key,
//     rotation-key and scale-key counts as uint16, 4 unused bytes), then the faces (three uint16 corners and
//     a uint16 material index), the texture coordinates (float u, v; three per face), the morph frame times
//     (uint32), frames x vertices positions (float x, y, z; frame after frame), and the position, rotation
//     and scale keys, each as all their uint32 times followed by all their values
//   cameras: a 16-byte header (2 unused bytes, field-of-view, eye and target key counts, 8 unused bytes),
//     then the eye keys, the target keys and the field-of-view keys (float radians)
//   lights: a 24-byte header (2 unused bytes, position key count, red, green, blue, 4 unused bytes, range),
//     then the position keys
// ReadSceneFile and WriteSceneFile are exact inverses: unused bytes are kept as they were.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "scene/track.h"

struct TFace {
  uint16_t Corner[3];
  uint16_t Material; // position in the scene's material name list
};

struct TTexCoord {
  float u, v;
};

template <typename T>
struct TKeyList {
  std::vector<uint32_t> Times;
  std::vector<T> Values;
};

constexpr int kObjectNameSize = 18;
constexpr int kMaterialNameSize = 16;

struct TSceneFileObject {
  char Name[kObjectNameSize] = {}; // as stored: a damaged file may fill it without a NUL
  uint16_t VertexCount = 0;
  uint8_t Unused[4] = {};
  std::vector<TFace> Faces;
  std::vector<TTexCoord> TexCoords; // three per face, corner by corner
  std::vector<uint32_t> FrameTimes; // one per morph frame
  std::vector<TVector3> Positions;  // FrameTimes.size() x VertexCount, frame after frame
  TKeyList<TVector3> PositionKeys;
  TKeyList<TVector4> RotationKeys;
  TKeyList<TVector3> ScaleKeys;
};

struct TSceneFileCamera {
  uint16_t Unused0 = 0;
  uint8_t Unused1[8] = {};
  TKeyList<TVector3> EyeKeys;
  TKeyList<TVector3> TargetKeys;
  TKeyList<TVector1> FovKeys; // vertical field of view, radians
};

struct TSceneFileLight {
  uint16_t Unused0 = 0;
  float Red = 0, Green = 0, Blue = 0;
  uint8_t Unused1[4] = {};
  float Range = 0;
  TKeyList<TVector3> PositionKeys;
};

struct TSceneFile {
  float StartFrame = 0, EndFrame = 0;
  uint8_t Unused0[8] = {};
  float FramesPerSecond = 0;
  uint8_t Unused1[12] = {};
  std::vector<std::array<char, kMaterialNameSize>> MaterialNames;
  std::vector<TSceneFileObject> Objects;
  std::vector<TSceneFileCamera> Cameras;
  std::vector<TSceneFileLight> Lights;
};

// Reads the whole file from bytes. Every count is checked against what is left before anything is taken, so
// a truncated or damaged file fails with a reason ("object 2 \"Box\" morph frames: 9600 bytes needed, 512
// left") instead of reading past the end. Counts are only checked against the bytes; whether they agree
// with each other is the loader's business.
bool ReadSceneFile(const uint8_t* data, size_t size, TSceneFile* scene, std::string* error);

// Lays the records out as the file format does. Fails with a reason when a count does not fit 16 bits or
// the arrays disagree with each other (keys without values, positions that are not frames x vertices).
bool WriteSceneFile(const TSceneFile& scene, std::vector<uint8_t>* bytes, std::string* error);

// Copies text into a fixed-size name field, cut to leave room for the NUL, and zero-pads it.
void SetFixedName(char* field, size_t size, const std::string& text);
// The text of a fixed-size name field up to its first NUL, or all of it when it has none.
std::string FixedName(const char* field, size_t size);
