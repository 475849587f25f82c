#pragma once
// A track that interpolates linearly between neighbouring keys (spherically for rotation quaternions), or
// blends whole vertex arrays for keys that carry only a time.
#include <vector>

#include "scene/track.h"

class LinearTrack : public KeyTrack {
 public:
  bool Create(int keyType, int capacity) override;
  void Destroy() override;

  // A quaternion key is stored normalised.
  void AddKey(float time, const TVector4& v) override;
  void AddKey(float time, const TVector3& v) override;
  void AddKey(float time, const TVector2& v) override;
  void AddKey(float time, TVector1 v) override;
  void AddTimeKey(float time) override;
  void Prepare() override {}

  void GetValue(TVector4& out) const override;
  void GetValue(TVector3& out) const override;
  void GetValue(TVector2& out) const override;
  void GetValue(TVector1& out) const override;
  void GetValues(const TVector3* frames, TVector3* out, int n) const override;

  std::vector<float> Times;
  // KeyType floats per key (the components of its value type); empty for time-only keys.
  std::vector<float> Values;

 protected:
  float KeyTime(int key) const override { return Times[key]; }

 private:
  void Store(float time, const float* components, int componentCount);
  // Linear interpolation of every component at the current time.
  void Interpolate(float* out, int componentCount) const;
};
