/*
 * Keeps key times and values in two parallel arrays that fill up through Store, the one place
 * where keys are written. Reading asks the base class for the current segment, two key indices and
 * a fraction, and blends the values at those keys. Create must size the arrays before the first
 * key is added.
 */
#include "scene/linear_track.h"

#include <cstring>

#include "platform/d3dx9/d3dx9math.h"

bool LinearTrack::Create(int keyType, int capacity) {
  KeyTrack::Create(keyType, capacity);
  Times.assign(Capacity, 0.0f);
  // The key type doubles as the number of floats per key, so ten KEY_VECTOR3 keys take 30 floats.
  if (KeyType >= KEY_VECTOR1 && KeyType <= KEY_VECTOR4) Values.assign(static_cast<size_t>(Capacity) * KeyType, 0.0f);
  return IsCreated();
}

void LinearTrack::Destroy() {
  Times.clear();
  Values.clear();
  KeyTrack::Destroy();
}

void LinearTrack::Store(float time, const float* components, int componentCount) {
  // An overload of another type has no array to go to on this track.
  if (componentCount != KeyType || !TakeKeyTime(time)) return;
  Times[Count] = time;
  if (componentCount > 0)
    std::memcpy(&Values[static_cast<size_t>(Count) * componentCount], components, componentCount * sizeof(float));
  // Counted last, because both writes above use Count as the index of the new key.
  ++Count;
}

void LinearTrack::AddKey(float time, const TVector4& v) {
  D3DXQUATERNION q(v.x, v.y, v.z, v.w);
  // Done once here because the slerp in GetValue expects unit quaternions.
  D3DXQuaternionNormalize(&q, &q);
  const float components[4] = {q.x, q.y, q.z, q.w};
  Store(time, components, KEY_VECTOR4);
}

void LinearTrack::AddKey(float time, const TVector3& v) {
  const float components[3] = {v.x, v.y, v.z};
  Store(time, components, KEY_VECTOR3);
}

void LinearTrack::AddKey(float time, const TVector2& v) {
  const float components[2] = {v.x, v.y};
  Store(time, components, KEY_VECTOR2);
}

void LinearTrack::AddKey(float time, TVector1 v) { Store(time, &v.x, KEY_VECTOR1); }

void LinearTrack::AddTimeKey(float time) { Store(time, nullptr, KEY_TIME_ONLY); }

// Leaves out untouched when the track is empty or holds another type.
void LinearTrack::Interpolate(float* out, int componentCount) const {
  if (Count == 0 || componentCount != KeyType) return;
  if (!Moves()) {
    std::memcpy(out, &Values[0], componentCount * sizeof(float));
    return;
  }
  int i, j;
  float f;
  CurrentSegment(&i, &j, &f);
  const float* a = &Values[static_cast<size_t>(i) * componentCount];
  const float* b = &Values[static_cast<size_t>(j) * componentCount];
  // For example, a = 2, b = 6 and f = 0.25 give 2 + 0.25 x 4 = 3.
  for (int c = 0; c < componentCount; ++c) out[c] = a[c] + f * (b[c] - a[c]);
}

void LinearTrack::GetValue(TVector4& out) const {
  if (Count == 0 || KeyType != KEY_VECTOR4) return;
  const float* first = &Values[0];
  if (!Moves()) {
    out = {first[0], first[1], first[2], first[3]};
    return;
  }
  int i, j;
  float f;
  CurrentSegment(&i, &j, &f);
  const D3DXQUATERNION a(&Values[static_cast<size_t>(i) * 4]);
  const D3DXQUATERNION b(&Values[static_cast<size_t>(j) * 4]);
  D3DXQUATERNION q;
  D3DXQuaternionSlerp(&q, &a, &b, f);
  out = {q.x, q.y, q.z, q.w};
}

void LinearTrack::GetValue(TVector3& out) const {
  // Starts from the caller's value, so that it survives when Interpolate writes nothing.
  float v[3] = {out.x, out.y, out.z};
  Interpolate(v, KEY_VECTOR3);
  out = {v[0], v[1], v[2]};
}

void LinearTrack::GetValue(TVector2& out) const {
  float v[2] = {out.x, out.y};
  Interpolate(v, KEY_VECTOR2);
  out = {v[0], v[1]};
}

void LinearTrack::GetValue(TVector1& out) const { Interpolate(&out.x, KEY_VECTOR1); }

// The frames lie one after another, n vectors per key: with n = 100, key 2 starts at element 200.
// The caller must supply a frame for each key.
void LinearTrack::GetValues(const TVector3* frames, TVector3* out, int n) const {
  if (Count == 0 || n <= 0) return;
  if (!Moves()) {
    std::memcpy(out, frames, n * sizeof(TVector3));
    return;
  }
  int i, j;
  float f;
  CurrentSegment(&i, &j, &f);
  const TVector3* a = frames + static_cast<size_t>(i) * n;
  const TVector3* b = frames + static_cast<size_t>(j) * n;
  for (int m = 0; m < n; ++m) {
    out[m].x = a[m].x + f * (b[m].x - a[m].x);
    out[m].y = a[m].y + f * (b[m].y - a[m].y);
    out[m].z = a[m].z + f * (b[m].z - a[m].z);
  }
}
