/*
 * Parses a scene file held in memory into records. ReadSceneFile walks the bytes once from front
 * to back: header with counts, material names, then objects, cameras and lights, each by its own
 * helper. They share one ByteReader whose position advances with each successful take, so the
 * order of the calls is the file layout, and swapping two of different size would misread what
 * follows. The takes are chained with &&, so the first failure ends the reading.
 */
#include "scene/scene_file.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "scene files are read by copying little-endian bytes");
// Padding inside one of these types would make the copied arrays drift from the file's layout.
static_assert(sizeof(TFace) == 8 && sizeof(TTexCoord) == 8 && sizeof(TVector3) == 12 && sizeof(TVector4) == 16,
              "file elements are copied as they are stored");

namespace {

// A bounded view of the file's bytes. Every take first checks that the bytes are there; the first failure
// is kept as the reason and every later take fails too.
class ByteReader {
 public:
  ByteReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}

  bool Take(void* dst, size_t bytes, const std::string& what) {
    if (!error_.empty()) return false;
    // pos_ never exceeds size_, so the subtraction cannot wrap, whereas pos_ + bytes could.
    if (bytes > size_ - pos_) {
      error_ = what + ": " + std::to_string(bytes) + " bytes needed, " + std::to_string(size_ - pos_) + " left";
      return false;
    }
    // An empty array may hand over a null pointer, which memcpy must not get even for zero bytes.
    if (bytes) std::memcpy(dst, data_ + pos_, bytes);
    pos_ += bytes;
    return true;
  }

  template <typename T>
  bool Value(T* dst, const std::string& what) {
    return Take(dst, sizeof(T), what);
  }

  template <typename T>
  bool Array(std::vector<T>* dst, size_t count, const std::string& what) {
    static_assert(std::is_trivially_copyable_v<T>, "array elements are copied as stored");
    // The size is checked before anything is allocated, so an absurd count costs nothing.
    if (!error_.empty() || count * sizeof(T) > size_ - pos_) return Take(nullptr, count * sizeof(T), what);
    dst->resize(count);
    return Take(dst->data(), count * sizeof(T), what);
  }

  template <typename T>
  bool Keys(TKeyList<T>* keys, size_t count, const std::string& what) {
    return Array(&keys->Times, count, what + " times") && Array(&keys->Values, count, what + " values");
  }

  const std::string& Error() const { return error_; }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
  std::string error_;
};

// Filled by a single 8-byte take, so the fields must keep the file's order and width.
struct TCounts {
  uint16_t Materials, Objects, Cameras, Lights;
};

bool ReadObject(ByteReader& in, int index, TSceneFileObject* object) {
  std::string what = "object " + std::to_string(index + 1);
  uint16_t faces = 0, texCoords = 0, frames = 0, positionKeys = 0, rotationKeys = 0, scaleKeys = 0;
  // The name is taken first so that later messages can quote it: a failure here says object 2, one
  // further on says object 2 "Box".
  if (!in.Take(object->Name, kObjectNameSize, what + " header")) return false;
  what += " \"" + FixedName(object->Name, kObjectNameSize) + "\"";
  if (!(in.Value(&faces, what + " header") && in.Value(&texCoords, what + " header") &&
        in.Value(&object->VertexCount, what + " header") && in.Value(&frames, what + " header") &&
        in.Value(&positionKeys, what + " header") && in.Value(&rotationKeys, what + " header") &&
        in.Value(&scaleKeys, what + " header") && in.Take(object->Unused, sizeof object->Unused, what + " header")))
    return false;
  // The number of positions is not stored but derived: 3 frames of 100 vertices take 300 x 12 =
  // 3600 bytes.
  return in.Array(&object->Faces, faces, what + " faces") &&
         in.Array(&object->TexCoords, texCoords, what + " texture coordinates") &&
         in.Array(&object->FrameTimes, frames, what + " morph frame times") &&
         in.Array(&object->Positions, size_t{frames} * object->VertexCount, what + " vertex positions") &&
         in.Keys(&object->PositionKeys, positionKeys, what + " position keys") &&
         in.Keys(&object->RotationKeys, rotationKeys, what + " rotation keys") &&
         in.Keys(&object->ScaleKeys, scaleKeys, what + " scale keys");
}

bool ReadCamera(ByteReader& in, int index, TSceneFileCamera* camera) {
  const std::string what = "camera " + std::to_string(index + 1);
  uint16_t fovKeys = 0, eyeKeys = 0, targetKeys = 0;
  // The header lists the field-of-view count first, but the field-of-view keys come last in the
  // data.
  return in.Value(&camera->Unused0, what + " header") && in.Value(&fovKeys, what + " header") &&
         in.Value(&eyeKeys, what + " header") && in.Value(&targetKeys, what + " header") &&
         in.Take(camera->Unused1, sizeof camera->Unused1, what + " header") &&
         in.Keys(&camera->EyeKeys, eyeKeys, what + " eye keys") &&
         in.Keys(&camera->TargetKeys, targetKeys, what + " target keys") &&
         in.Keys(&camera->FovKeys, fovKeys, what + " field-of-view keys");
}

bool ReadLight(ByteReader& in, int index, TSceneFileLight* light) {
  const std::string what = "light " + std::to_string(index + 1);
  uint16_t positionKeys = 0;
  // Fields are taken one by one, since the key count sits among them in the file but has no place
  // in the struct.
  return in.Value(&light->Unused0, what + " header") && in.Value(&positionKeys, what + " header") &&
         in.Value(&light->Red, what + " header") && in.Value(&light->Green, what + " header") &&
         in.Value(&light->Blue, what + " header") && in.Take(light->Unused1, sizeof light->Unused1, what + " header") &&
         in.Value(&light->Range, what + " header") &&
         in.Keys(&light->PositionKeys, positionKeys, what + " position keys");
}

} // namespace

// After a failure scene keeps the records completed up to then, so callers have to go by the
// result. Bytes left over after the last light are ignored.
bool ReadSceneFile(const uint8_t* data, size_t size, TSceneFile* scene, std::string* error) {
  *scene = TSceneFile();
  ByteReader in(data, size);
  TCounts counts{};
  // The takes add up to the 40-byte header: 4 + 4 + 8 + 4 + 12, then 8 for the four counts.
  const bool header = in.Value(&scene->StartFrame, "header") && in.Value(&scene->EndFrame, "header") &&
                      in.Take(scene->Unused0, sizeof scene->Unused0, "header") &&
                      in.Value(&scene->FramesPerSecond, "header") &&
                      in.Take(scene->Unused1, sizeof scene->Unused1, "header") && in.Value(&counts, "header");
  bool ok = header && in.Array(&scene->MaterialNames, counts.Materials, "material names");
  // Records are appended as they are read, so a failure part-way never leaves default-made records behind.
  for (int i = 0; ok && i < counts.Objects; ++i) {
    TSceneFileObject object;
    ok = ReadObject(in, i, &object);
    if (ok) scene->Objects.push_back(std::move(object));
  }
  for (int i = 0; ok && i < counts.Cameras; ++i) {
    TSceneFileCamera camera;
    ok = ReadCamera(in, i, &camera);
    if (ok) scene->Cameras.push_back(std::move(camera));
  }
  for (int i = 0; ok && i < counts.Lights; ++i) {
    TSceneFileLight light;
    ok = ReadLight(in, i, &light);
    if (ok) scene->Lights.push_back(std::move(light));
  }
  if (!ok && error) *error = "truncated in " + in.Error();
  return ok;
}

void SetFixedName(char* field, size_t size, const std::string& text) {
  std::memset(field, 0, size);
  // size must be at least 1, or size - 1 wraps. In a 16-byte field a 20-character text keeps its
  // first 15 characters.
  std::memcpy(field, text.data(), std::min(text.size(), size - 1));
}

std::string FixedName(const char* field, size_t size) {
  // The search stops at the field's end, so a name that fills it without a NUL is read no further.
  const void* end = std::memchr(field, 0, size);
  return std::string(field, end ? static_cast<const char*>(end) - field : size);
}
