/*
 * Lays a scene out as bytes in the order the reader takes them: header, counts and material names,
 * then objects, cameras and lights, each by its own helper. The helpers share one ByteWriter,
 * which appends to the caller's vector and keeps the first error. An error does not stop the
 * writing; WriteSceneFile looks for one at the end and then throws the bytes away.
 */
#include "scene/scene_file.h"

#include <limits>

namespace {

// Appends records in file order; the first count that does not fit the format is kept as the reason.
class ByteWriter {
 public:
  explicit ByteWriter(std::vector<uint8_t>* bytes) : bytes_(bytes) {}

  void Put(const void* src, size_t size) {
    const auto* p = static_cast<const uint8_t*>(src);
    bytes_->insert(bytes_->end(), p, p + size);
  }

  template <typename T>
  void Value(const T& value) {
    // The argument's type decides the width in the file: a uint16_t takes two bytes, an int would
    // take four.
    Put(&value, sizeof value);
  }

  template <typename T>
  void Array(const std::vector<T>& values) {
    // No length is written here; the reader knows it from the counts that went out earlier.
    Put(values.data(), values.size() * sizeof(T));
  }

  template <typename T>
  void Keys(const TKeyList<T>& keys) {
    Array(keys.Times);
    Array(keys.Values);
  }

  // The count as the format's uint16; records a reason when it does not fit.
  uint16_t Count(size_t count, const std::string& what) {
    if (count > std::numeric_limits<uint16_t>::max() && error_.empty())
      error_ = what + ": " + std::to_string(count) + " is more than a scene file can hold (65535)";
    // A count that is too large is cut, 65536 to 0, but the recorded error keeps those bytes from
    // reaching the caller.
    return static_cast<uint16_t>(count);
  }

  template <typename T>
  uint16_t KeyCount(const TKeyList<T>& keys, const std::string& what) {
    // Only the number of times is stored, so lists of unequal length would shift everything that
    // follows.
    if (keys.Times.size() != keys.Values.size() && error_.empty())
      error_ = what + ": " + std::to_string(keys.Times.size()) + " times but " + std::to_string(keys.Values.size()) +
               " values";
    return Count(keys.Times.size(), what);
  }

  void Fail(const std::string& reason) {
    if (error_.empty()) error_ = reason;
  }
  const std::string& Error() const { return error_; }

 private:
  std::vector<uint8_t>* bytes_;
  std::string error_;
};

void WriteObject(ByteWriter& out, int index, const TSceneFileObject& object) {
  const std::string what =
      "object " + std::to_string(index + 1) + " \"" + FixedName(object.Name, kObjectNameSize) + "\"";
  // The file stores no position count and the reader takes frames x vertices, so 2 frames of 8
  // vertices must come with exactly 16 positions.
  if (object.Positions.size() != object.FrameTimes.size() * object.VertexCount)
    out.Fail(what + ": " + std::to_string(object.Positions.size()) + " positions are not " +
             std::to_string(object.FrameTimes.size()) + " frames of " + std::to_string(object.VertexCount) +
             " vertices");
  // All 18 bytes go out as they are, so a name without a NUL survives a round trip.
  out.Put(object.Name, kObjectNameSize);
  out.Value(out.Count(object.Faces.size(), what + " faces"));
  // This count is not compared with the faces; three per face is up to the caller.
  out.Value(out.Count(object.TexCoords.size(), what + " texture coordinates"));
  out.Value(object.VertexCount);
  out.Value(out.Count(object.FrameTimes.size(), what + " morph frames"));
  out.Value(out.KeyCount(object.PositionKeys, what + " position keys"));
  out.Value(out.KeyCount(object.RotationKeys, what + " rotation keys"));
  out.Value(out.KeyCount(object.ScaleKeys, what + " scale keys"));
  out.Put(object.Unused, sizeof object.Unused);
  out.Array(object.Faces);
  out.Array(object.TexCoords);
  out.Array(object.FrameTimes);
  out.Array(object.Positions);
  out.Keys(object.PositionKeys);
  out.Keys(object.RotationKeys);
  out.Keys(object.ScaleKeys);
}

void WriteCamera(ByteWriter& out, int index, const TSceneFileCamera& camera) {
  const std::string what = "camera " + std::to_string(index + 1);
  out.Value(camera.Unused0);
  // The field-of-view count goes first and its keys last, as ReadCamera expects.
  out.Value(out.KeyCount(camera.FovKeys, what + " field-of-view keys"));
  out.Value(out.KeyCount(camera.EyeKeys, what + " eye keys"));
  out.Value(out.KeyCount(camera.TargetKeys, what + " target keys"));
  out.Put(camera.Unused1, sizeof camera.Unused1);
  out.Keys(camera.EyeKeys);
  out.Keys(camera.TargetKeys);
  out.Keys(camera.FovKeys);
}

void WriteLight(ByteWriter& out, int index, const TSceneFileLight& light) {
  out.Value(light.Unused0);
  // The key count sits between two members that are neighbours in the struct, so the light cannot
  // be put as one block.
  out.Value(out.KeyCount(light.PositionKeys, "light " + std::to_string(index + 1) + " position keys"));
  out.Value(light.Red);
  out.Value(light.Green);
  out.Value(light.Blue);
  out.Put(light.Unused1, sizeof light.Unused1);
  out.Value(light.Range);
  out.Keys(light.PositionKeys);
}

} // namespace

bool WriteSceneFile(const TSceneFile& scene, std::vector<uint8_t>* bytes, std::string* error) {
  bytes->clear();
  ByteWriter out(bytes);
  out.Value(scene.StartFrame);
  out.Value(scene.EndFrame);
  out.Put(scene.Unused0, sizeof scene.Unused0);
  out.Value(scene.FramesPerSecond);
  out.Put(scene.Unused1, sizeof scene.Unused1);
  // These four must match TCounts in the reader, in order and in width.
  out.Value(out.Count(scene.MaterialNames.size(), "material names"));
  out.Value(out.Count(scene.Objects.size(), "objects"));
  out.Value(out.Count(scene.Cameras.size(), "cameras"));
  out.Value(out.Count(scene.Lights.size(), "lights"));
  out.Array(scene.MaterialNames);
  for (size_t i = 0; i < scene.Objects.size(); ++i) WriteObject(out, static_cast<int>(i), scene.Objects[i]);
  for (size_t i = 0; i < scene.Cameras.size(); ++i) WriteCamera(out, static_cast<int>(i), scene.Cameras[i]);
  for (size_t i = 0; i < scene.Lights.size(); ++i) WriteLight(out, static_cast<int>(i), scene.Lights[i]);
  if (out.Error().empty()) return true;
  // error is written only on failure and may be null. Clearing the bytes afterwards keeps a caller
  // from saving a file whose counts and arrays disagree.
  if (error) *error = out.Error();
  bytes->clear();
  return false;
}
