#pragma once
// A smooth path through positions: a Hermite spline whose tangents follow the Kochanek-Bartels rule
// (tension, continuity, bias). Only TVector3 keys exist on it; the other overloads do nothing.
#include <vector>

#include "scene/track.h"

struct TSplineKey {
  TVector3 Position;
  TVector3 InTangent;  // at the end of the segment arriving at the key
  TVector3 OutTangent; // at the start of the segment leaving it
  float Tension;
  float Continuity;
  float Bias;
  float EaseFrom; // eases the start of the leaving segment
  float EaseTo;   // eases the end of the arriving segment
  float Time;
};

class PathSpline : public KeyTrack {
 public:
  // Logs a warning for key types 1, 2 and 4 and then holds no keys.
  bool Create(int keyType, int capacity) override;
  void Destroy() override;

  void AddKey(float, const TVector4&) override {}
  void AddKey(float time, const TVector3& v) override;
  void AddKey(float, const TVector2&) override {}
  void AddKey(float, TVector1) override {}
  void AddTimeKey(float) override {}
  // Computes every key's tangents; the path is closed when it has three keys or more.
  void Prepare() override;

  void GetValue(TVector4&) const override {}
  void GetValue(TVector3& out) const override;
  void GetValue(TVector2&) const override {}
  void GetValue(TVector1&) const override {}
  void GetValues(const TVector3*, TVector3*, int) const override {}

  std::vector<TSplineKey> Keys;

 protected:
  float KeyTime(int key) const override { return Keys[key].Time; }
};

// Maps the segment fraction u through the ease-from value a of its first key and ease-to value b of its last.
float Ease(float u, float a, float b);
