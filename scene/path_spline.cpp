/*
 * Turns position keys into a smooth path. Create sizes the key array, AddKey fills it, and Prepare
 * derives the tangents from the finished set, so it has to run after the last AddKey and before
 * GetValue. GetValue takes the current segment from the base class, eases the fraction inside it
 * and blends the two end keys. Count tells how many entries of Keys are in use.
 */
#include "scene/path_spline.h"

#include <cmath>

#include "base/log.h"

namespace {

TVector3 Difference(const TVector3& a, const TVector3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }

} // namespace

bool PathSpline::Create(int keyType, int capacity) {
  KeyTrack::Create(keyType, capacity);
  Keys.clear();
  if (KeyType == KEY_VECTOR3)
    Keys.resize(Capacity);
  else if (KeyType >= KEY_VECTOR1 && KeyType <= KEY_VECTOR4)
    LogPrint("Warning: TVector%d keys not supported on PathSpline\n", KeyType);
  return IsCreated();
}

void PathSpline::Destroy() {
  Keys.clear();
  KeyTrack::Destroy();
}

void PathSpline::AddKey(float time, const TVector3& v) {
  if (KeyType != KEY_VECTOR3 || !TakeKeyTime(time)) return;
  // The tangents stay zero until Prepare. The index relies on TakeKeyTime refusing a key when
  // there is no room.
  Keys[Count] = {v, {0, 0, 0}, {0, 0, 0}, 0.2f, 0.2f, 0.3f, 0.0f, 0.0f, time};
  ++Count;
}

void PathSpline::Prepare() {
  const int n = Count;
  if (n < 2) return;
  if (n == 2) {
    TSplineKey& k0 = Keys[0];
    TSplineKey& k1 = Keys[1];
    const TVector3 d = Difference(k1.Position, k0.Position);
    // Both tangents follow the straight chord: with tension 0.2 and keys 10 apart on x they are 8.
    const float out0 = 1.0f - k0.Tension, in1 = 1.0f - k1.Tension;
    k0.InTangent = {0, 0, 0};
    k0.OutTangent = {out0 * d.x, out0 * d.y, out0 * d.z};
    k1.InTangent = {in1 * d.x, in1 * d.y, in1 * d.z};
    k1.OutTangent = {0, 0, 0};
    return;
  }
  for (int k = 0; k < n; ++k) {
    const TSplineKey& p = Keys[k == 0 ? n - 1 : k - 1];
    const TSplineKey& q = Keys[k == n - 1 ? 0 : k + 1];
    // Only tangents are written and only positions and times are read from neighbours, so the keys
    // can be updated in place.
    TSplineKey& key = Keys[k];
    // The wrapped neighbour of the first and last key brings its own time, no period added, so the span is
    // negative there. A span of zero (neighbours at one time) weighs both sides evenly.
    const float span = q.Time - p.Time;
    // Uneven spacing rescales the tangents: at times 0, 10 and 40 the middle key gets h = 0.5 and
    // o = 1.5, which continuity 0.2 pulls to hc = 0.6 and oc = 1.4.
    const float h = span != 0.0f ? 2.0f * (key.Time - p.Time) / span : 1.0f;
    const float o = span != 0.0f ? 2.0f * (q.Time - key.Time) / span : 1.0f;
    const float c = std::fabs(key.Continuity);
    const float hc = c + h * (1.0f - c);
    const float oc = c + o * (1.0f - c);
    const float a = (1.0f - key.Tension) / 2.0f;
    const float C = key.Continuity, B = key.Bias;
    const TVector3 before = Difference(key.Position, p.Position);
    const TVector3 after = Difference(q.Position, key.Position);
    const float inBefore = a * (1.0f - C) * (1.0f + B), inAfter = a * (1.0f + C) * (1.0f - B);
    const float outBefore = a * (1.0f + C) * (1.0f + B), outAfter = a * (1.0f - C) * (1.0f - B);
    key.InTangent = {hc * (inBefore * before.x + inAfter * after.x), hc * (inBefore * before.y + inAfter * after.y),
                     hc * (inBefore * before.z + inAfter * after.z)};
    key.OutTangent = {oc * (outBefore * before.x + outAfter * after.x),
                      oc * (outBefore * before.y + outAfter * after.y),
                      oc * (outBefore * before.z + outAfter * after.z)};
  }
}

float Ease(float u, float a, float b) {
  const float e = a + b;
  if (e == 0.0f) return u;
  // Overlapping parts are shrunk to a sum of 1: 0.9 and 0.6 become 0.6 and 0.4.
  if (e > 1.0f) {
    a = a / e;
    b = b / e;
  }
  // k makes the three pieces meet: with a = 0.2 and b = 0.3 it is 2/3, and they join at 0.133 for
  // u = 0.2 and at 0.8 for u = 0.7.
  const float k = 1.0f / (2.0f - a - b);
  if (u < a) return (k / a) * u * u;
  // Without an ease-to part the middle piece runs to u = 1 (the last piece would divide by b = 0).
  if (u < 1.0f - b || b == 0.0f) return k * (2.0f * u - a);
  return 1.0f - (k / b) * (1.0f - u) * (1.0f - u);
}

void PathSpline::GetValue(TVector3& out) const {
  // Without keys, out keeps the caller's value.
  if (Count == 0) return;
  if (!Moves()) {
    out = Keys[0].Position;
    return;
  }
  int i, j;
  float u;
  CurrentSegment(&i, &j, &u);
  const TSplineKey& a = Keys[i];
  const TSplineKey& b = Keys[j];
  const float s = Ease(u, a.EaseFrom, b.EaseTo);
  const float s2 = s * s, s3 = s2 * s;
  // At s = 0 only a's position counts, at s = 1 only b's; halfway the four weights are 0.5, 0.5,
  // 0.125 and -0.125.
  const float h1 = 2.0f * s3 - 3.0f * s2 + 1.0f;
  const float h2 = 3.0f * s2 - 2.0f * s3;
  const float h3 = s3 - 2.0f * s2 + s;
  const float h4 = s3 - s2;
  out.x = h1 * a.Position.x + h2 * b.Position.x + h3 * a.OutTangent.x + h4 * b.InTangent.x;
  out.y = h1 * a.Position.y + h2 * b.Position.y + h3 * a.OutTangent.y + h4 * b.InTangent.y;
  out.z = h1 * a.Position.z + h2 * b.Position.z + h3 * a.OutTangent.z + h4 * b.InTangent.z;
}
