#pragma once
// Keyframe tracks: ordered keys (a frame number and a value) and a current time. Every track loops: a time
// outside its keys is wrapped back into their range.
#include <cstdint>

struct TVector1 {
  float x;
};
struct TVector2 {
  float x, y;
};
struct TVector3 {
  float x, y, z;
};
struct TVector4 {
  float x, y, z, w;
};

// Key types; the code of a value type is also its number of components.
enum KeyTypeCode { KEY_TIME_ONLY = 0, KEY_VECTOR1 = 1, KEY_VECTOR2 = 2, KEY_VECTOR3 = 3, KEY_VECTOR4 = 4 };

class KeyTrack {
 public:
  virtual ~KeyTrack() = default;

  // Starts over with room for capacity keys; keys beyond it are dropped.
  virtual bool Create(int keyType, int capacity);
  virtual void Destroy();
  bool IsCreated() const { return Created; }

  // Keys are added in ascending time order. Each overload stores only on a track of its own type.
  virtual void AddKey(float time, const TVector4& v) = 0;
  virtual void AddKey(float time, const TVector3& v) = 0;
  virtual void AddKey(float time, const TVector2& v) = 0;
  virtual void AddKey(float time, TVector1 v) = 0;
  virtual void AddTimeKey(float time) = 0;
  virtual void Prepare() = 0;

  // Wraps t into [StartTime, EndTime] and finds the segment holding it. A track with fewer than two keys or
  // no time range stays where it is.
  void SetTime(float t);
  void AddTime(float dt) { SetTime(Time + dt); }
  float GetTime() const { return Time; }
  int GetKeyCount() const { return Count; }
  int GetCapacity() const { return Capacity; }

  // A track without keys leaves out as it was.
  virtual void GetValue(TVector4& out) const = 0;
  virtual void GetValue(TVector3& out) const = 0;
  virtual void GetValue(TVector2& out) const = 0;
  virtual void GetValue(TVector1& out) const = 0;
  // frames holds one array of n vectors per key; out gets their blend at the current time.
  virtual void GetValues(const TVector3* frames, TVector3* out, int n) const = 0;

  bool Created = false;
  int32_t KeyType = KEY_TIME_ONLY;
  int32_t Capacity = 0;
  int32_t Count = 0;
  float Time = 0.0f;
  float StartTime = 999999.0f;
  float EndTime = -999999.0f;
  int32_t Segment = 0;
  // Whether every key came at or after the one before it, so a segment can be found by bisection.
  bool KeysAscending = true;

 protected:
  // Whether the track interpolates at all: two keys or more over a time range.
  bool Moves() const { return Count >= 2 && EndTime > StartTime; }
  // Books a key's time; false when the track is full and the key must be dropped.
  bool TakeKeyTime(float time);
  virtual float KeyTime(int key) const = 0;
  // The keys around Time and how far Time has gone from the first to the second (0 to 1).
  void CurrentSegment(int* from, int* to, float* fraction) const;
};
