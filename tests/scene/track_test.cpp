/*
 * Checks how key tracks turn a time into an interpolated value, for linear tracks and for spline
 * paths with tangents. A track is created with a key type and a capacity, then filled with keys;
 * the spline tests also call Prepare once the keys are in, before tangents or values are read.
 * SetTime wraps the time into the keys' range and selects Segment, and GetValue then interpolates
 * at that stored state. Expected numbers are worked by hand, except in the seek test, which
 * compares against a newly built track.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "scene/linear_track.h"
#include "scene/path_spline.h"
#include "scene_fixture.h"

namespace {

// Failures are reported at the lines in here, not at the caller's, so a test with several calls
// has to be identified by the values printed.
void ExpectNear(const TVector3& v, float x, float y, float z, float tolerance = 1e-5f) {
  EXPECT_NEAR(v.x, x, tolerance);
  EXPECT_NEAR(v.y, y, tolerance);
  EXPECT_NEAR(v.z, z, tolerance);
}

// The two segments have different slopes, 1 and then 3 per time unit, so interpolating in the
// wrong segment shows in the value: time 15 gives 10 + 0.5 * 30 = 25.
LinearTrack ScalarTrack() {
  LinearTrack track;
  track.Create(KEY_VECTOR1, 3);
  track.AddKey(0.0f, TVector1{0});
  track.AddKey(10.0f, TVector1{10});
  track.AddKey(20.0f, TVector1{40});
  return track;
}

} // namespace

// The range is 20 long, so 25 wraps to 5, -5 to 15 and -40 to 0. The end itself stays put: 20
// reads the last key's 40 and does not fall back to 0.
TEST(LinearTrackTest, ValuesAtKeysBetweenKeysAndAfterWrapping) {
  struct {
    float Time, WrappedTime, Value;
  } cases[] = {
      {15, 15, 25}, {25, 5, 5}, {-5, 15, 25}, {20, 20, 40}, {0, 0, 0}, {10, 10, 10}, {45, 5, 5}, {-40, 0, 0},
  };
  LinearTrack track = ScalarTrack();
  for (const auto& c : cases) {
    track.SetTime(c.Time);
    // No case expects -1, so a GetValue that writes nothing fails.
    TVector1 value = {-1};
    track.GetValue(value);
    EXPECT_FLOAT_EQ(track.GetTime(), c.WrappedTime) << "time " << c.Time;
    EXPECT_FLOAT_EQ(value.x, c.Value) << "time " << c.Time;
  }
  track.SetTime(5.0f);
  track.AddTime(17.0f);
  EXPECT_FLOAT_EQ(track.GetTime(), 2.0f) << "AddTime wraps like SetTime";
}

// Segment k runs from key k to key k + 1. Time 10 belongs to both 0 and 1, and the lower one is
// expected.
TEST(LinearTrackTest, AnExactKeyTimeEndsTheSegmentBeforeIt) {
  LinearTrack track = ScalarTrack();
  track.SetTime(10.0f);
  EXPECT_EQ(track.Segment, 0);
  track.SetTime(20.0f);
  EXPECT_EQ(track.Segment, 1);
}

// A segment encloses a time when its start key is at or before it and its end key at or after it.
// In {0, 10, 5, 20}, time 7 lies in segments 0 and 2, so 0 wins; 15 lies in 2 alone, since segment
// 1 runs backwards from 10 to 5. In {0, 5, 5, 10}, 5.5 skips the empty segment 1.
TEST(LinearTrackTest, TheFirstEnclosingSegmentWinsWithRepeatedAndUnorderedKeys) {
  struct {
    std::vector<float> Keys;
    float Time;
    int Segment;
  } cases[] = {
      {{0, 5, 5, 10}, 5, 0},     {{0, 5, 5, 10}, 5.5f, 2}, {{0, 5, 5, 10}, 10, 2},  {{0, 5, 5, 10}, 0, 0},
      {{0, 0, 0, 10}, 0, 0},     {{0, 0, 0, 10}, 3, 2},    {{0, 10, 10, 10}, 10, 0}, {{0, 1, 2, 3, 4}, 3.5f, 3},
      {{0, 10, 5, 20}, 7, 0},    {{0, 10, 5, 20}, 15, 2},  {{0, 10, 5, 20}, 4, 0},   {{20, 0, 10}, 5, 1},
  };
  for (const auto& c : cases) {
    LinearTrack track;
    track.Create(KEY_VECTOR1, static_cast<int>(c.Keys.size()));
    for (float key : c.Keys) track.AddKey(key, TVector1{key});
    track.SetTime(c.Time);
    EXPECT_EQ(track.Segment, c.Segment) << "time " << c.Time << " in keys starting " << c.Keys[0] << ", "
                                        << c.Keys[1] << ", " << c.Keys[2];
  }
}

// Scenes are seeked back and forth and played forward from anywhere: a track's value at a time must not depend on
// the times it was set to before.
TEST(KeyTrackTest, ASeekBackAndForthGivesTheValuesOfAFreshTrack) {
  constexpr int kKeys = 5000;
  LinearTrack line;
  line.Create(KEY_VECTOR3, kKeys);
  PathSpline path;
  path.Create(KEY_VECTOR3, kKeys);
  for (int k = 0; k < kKeys; ++k) {
    // Integer division makes the times 0, 1, 3, 4, 6, 7 and so on up to 7498, so segment lengths
    // alternate between 1 and 2 and an index cannot be had by scaling the time.
    const float time = static_cast<float>(k / 2 * 3 + k % 2); // pairs of keys 1 apart, pairs 3 apart
    const TVector3 v = {static_cast<float>(k % 7), static_cast<float>(k % 11) * 0.5f, static_cast<float>(k)};
    line.AddKey(time, v);
    path.AddKey(time, v);
  }
  path.Prepare();
  // The order mixes long jumps, small steps back and times outside the range: 7499.5 wraps to 1.5
  // and -12.5 to 7485.5.
  const float times[] = {0, 7499.5f, 3.0f, 2.5f, 1234.25f, 1233.9f, 7497.0f, 40000.0f, -12.5f, 4.0f, 6000.75f, 1.0f};
  for (KeyTrack* track : {static_cast<KeyTrack*>(&line), static_cast<KeyTrack*>(&path)}) {
    for (float t : times) {
      track->SetTime(t);
      TVector3 seeked = {};
      track->GetValue(seeked);
      LinearTrack freshLine;
      PathSpline freshPath;
      KeyTrack* fresh = track == &line ? static_cast<KeyTrack*>(&freshLine) : static_cast<KeyTrack*>(&freshPath);
      fresh->Create(KEY_VECTOR3, kKeys);
      for (int k = 0; k < kKeys; ++k)
        fresh->AddKey(static_cast<float>(k / 2 * 3 + k % 2),
                      TVector3{static_cast<float>(k % 7), static_cast<float>(k % 11) * 0.5f, static_cast<float>(k)});
      // The fresh linear track is prepared while the reused one is not, so the comparison also
      // requires Prepare to leave linear results unchanged.
      fresh->Prepare();
      fresh->SetTime(t);
      TVector3 expected = {};
      fresh->GetValue(expected);
      EXPECT_EQ(track->Segment, fresh->Segment) << t;
      // Exact equality is intended: the same keys, segment and time must go through the same
      // arithmetic, whatever was set before.
      EXPECT_EQ(seeked.x, expected.x) << t;
      EXPECT_EQ(seeked.y, expected.y) << t;
      EXPECT_EQ(seeked.z, expected.z) << t;
    }
  }
  // Between the keys at 1233 and 1234 (keys 822 and 823) the line runs straight from one to the other.
  line.SetTime(1233.25f);
  TVector3 v = {};
  line.GetValue(v);
  EXPECT_EQ(line.Segment, 822);
  EXPECT_NEAR(v.z, 822.25f, 1e-3f);
}

TEST(LinearTrackTest, TimeFollowsTheSmallestKeyAndASingleKeyNeverMoves) {
  LinearTrack track;
  track.Create(KEY_VECTOR3, 4);
  track.AddKey(7.0f, TVector3{1, 2, 3});
  EXPECT_FLOAT_EQ(track.GetTime(), 7.0f);
  track.AddTime(3.0f);
  track.SetTime(100.0f);
  EXPECT_FLOAT_EQ(track.GetTime(), 7.0f) << "a single key neither moves nor interpolates";
  TVector3 value = {};
  track.GetValue(value);
  ExpectNear(value, 1, 2, 3);
  // This key is earlier than the one already stored, so the current time has to move back from 7
  // to 3.
  track.AddKey(3.0f, TVector3{0, 0, 0});
  EXPECT_FLOAT_EQ(track.GetTime(), 3.0f) << "Time is the smallest key time so far";
}

// The fifth key, at time 4, must not extend EndTime either, or times would wrap over a range that
// no stored key covers.
TEST(LinearTrackTest, KeysBeyondTheCapacityAreDropped) {
  LinearTrack track;
  track.Create(KEY_VECTOR1, 4);
  for (int k = 0; k < 5; ++k) track.AddKey(static_cast<float>(k), TVector1{static_cast<float>(k)});
  EXPECT_EQ(track.GetKeyCount(), 4);
  EXPECT_FLOAT_EQ(track.EndTime, 3.0f);
}

// Components are x, y, z, w. Time 2.5 is a quarter of the half turn, 45 degrees, giving sin 22.5 =
// 0.3827 and cos 22.5 = 0.9239. A normalised straight blend would give 0.316 and 0.949 there, yet
// agree at time 5, so the quarter case is the one that proves the slerp.
TEST(LinearTrackTest, QuaternionKeysAreNormalisedAndSlerped) {
  LinearTrack track;
  track.Create(KEY_VECTOR4, 2);
  track.AddKey(0.0f, TVector4{0, 0, 0, 2});
  track.AddKey(10.0f, TVector4{0, 1, 0, 0}); // a half turn about y
  EXPECT_FLOAT_EQ(track.Values[3], 1.0f) << "(0, 0, 0, 2) is stored as (0, 0, 0, 1)";
  struct {
    float Time, Y, W;
  } cases[] = {{0, 0, 1}, {5, 0.70710677f, 0.70710677f}, {10, 1, 0}, {2.5f, 0.38268343f, 0.92387953f}};
  for (const auto& c : cases) {
    track.SetTime(c.Time);
    TVector4 q = {};
    track.GetValue(q);
    EXPECT_NEAR(q.x, 0, 1e-6) << c.Time;
    EXPECT_NEAR(q.y, c.Y, 1e-6) << c.Time;
    EXPECT_NEAR(q.z, 0, 1e-6) << c.Time;
    EXPECT_NEAR(q.w, c.W, 1e-6) << c.Time;
  }
}

TEST(LinearTrackTest, TimeOnlyKeysBlendWholeVertexArrays) {
  LinearTrack track;
  track.Create(KEY_TIME_ONLY, 2);
  track.AddTimeKey(0.0f);
  track.AddTimeKey(8.0f);
  // Two vertices for each key, one key's array after the other. Time 2 of 8 weighs the second
  // array by 0.25: vertex 0 gets x = 0.25 * 8 = 2, and vertex 1 gets y = 1 + 0.25 * 8 = 3.
  const TVector3 frames[4] = {{0, 0, 0}, {1, 1, 1}, {8, 0, 0}, {1, 9, 1}};
  TVector3 out[2];
  track.SetTime(2.0f);
  track.GetValues(frames, out, 2);
  ExpectNear(out[0], 2, 0, 0);
  ExpectNear(out[1], 1, 3, 1);
}

TEST(LinearTrackTest, DegenerateTimesNeitherHangNorDivideByZero) {
  LinearTrack track;
  track.Create(KEY_VECTOR1, 3);
  track.AddKey(0.0f, TVector1{1});
  track.AddKey(10.0f, TVector1{2});
  // Repeating the last time makes a segment of zero length at the very end of the range, where
  // dividing by the segment's length would fail.
  track.AddKey(10.0f, TVector1{3});
  for (float t : {1e30f, -1e30f, INFINITY, NAN, 10.0f}) {
    track.SetTime(t);
    TVector1 v = {0};
    track.GetValue(v);
    EXPECT_TRUE(std::isfinite(v.x)) << t;
    // Comparisons with NaN are false, so these bounds also reject a NaN that survives in the
    // stored time.
    EXPECT_GE(track.GetTime(), 0.0f);
    EXPECT_LE(track.GetTime(), 10.0f);
  }
  // Without keys there is nothing to read, and the caller's value must stay as it was.
  LinearTrack empty;
  empty.Create(KEY_VECTOR3, 0);
  TVector3 untouched = {4, 5, 6};
  empty.SetTime(3.0f);
  empty.GetValue(untouched);
  ExpectNear(untouched, 4, 5, 6);
}

TEST(PathSplineTest, TwoKeysGetTangentsFromTheTension) {
  PathSpline path;
  path.Create(KEY_VECTOR3, 2);
  path.AddKey(0.0f, TVector3{0, 0, 0});
  path.AddKey(10.0f, TVector3{10, 10, 10});
  path.Prepare();
  // With tension 0.2 the tangent is (1 - 0.2) * 10 = 8 on the sides facing the segment, and zero
  // on the outer sides.
  ExpectNear(path.Keys[0].OutTangent, 8, 8, 8);
  ExpectNear(path.Keys[0].InTangent, 0, 0, 0);
  ExpectNear(path.Keys[1].InTangent, 8, 8, 8);
  ExpectNear(path.Keys[1].OutTangent, 0, 0, 0);
  // Ease is the identity with the default ease values, so the path meets its keys at their times.
  for (float t : {0.0f, 10.0f}) {
    path.SetTime(t);
    TVector3 p = {};
    path.GetValue(p);
    ExpectNear(p, t, t, t);
  }
}

// Keys (0,0,0) at 0, (10,0,0) at 10, (10,10,0) at 20 with the keys' tension 0.2, continuity 0.2 and bias 0.3.
// Key 1: h = o = 1, a = 0.4: in = 0.416 (10,0,0) + 0.336 (0,10,0); out = 0.624 (10,0,0) + 0.224 (0,10,0).
// Key 0 (closed path: its neighbours are key 2 at time 20 and key 1 at 10, span -10): h = 4, o = -2,
// h' = 3.4, o' = -1.4: in = 3.4 (0.416 (-10,-10,0) + 0.336 (10,0,0)), out = -1.4 (0.624 (-10,-10,0) + 0.224 (10,0,0)).
// At time 5 (s = 0.5): h1 = h2 = 0.5, h3 = 0.125, h4 = -0.125.
TEST(PathSplineTest, KochanekBartelsTangentsAndHermiteValuesMatchHandWorkedNumbers) {
  PathSpline path;
  path.Create(KEY_VECTOR3, 3);
  path.AddKey(0.0f, TVector3{0, 0, 0});
  path.AddKey(10.0f, TVector3{10, 0, 0});
  path.AddKey(20.0f, TVector3{10, 10, 0});
  path.Prepare();
  ExpectNear(path.Keys[1].InTangent, 4.16f, 3.36f, 0);
  ExpectNear(path.Keys[1].OutTangent, 6.24f, 2.24f, 0);
  ExpectNear(path.Keys[0].InTangent, -2.72f, -14.144f, 0, 1e-4f);
  ExpectNear(path.Keys[0].OutTangent, 5.6f, 8.736f, 0, 1e-4f);
  path.SetTime(5.0f);
  TVector3 p = {};
  path.GetValue(p);
  // Uses key 0's out tangent and key 1's in tangent: x = 0.5 * 10 + 0.125 * 5.6 - 0.125 * 4.16 =
  // 5.18, y = 0.125 * 8.736 - 0.125 * 3.36 = 0.672.
  ExpectNear(p, 5.18f, 0.672f, 0, 1e-4f);
  path.SetTime(30.0f); // wraps to 10
  path.GetValue(p);
  ExpectNear(p, 10, 0, 0);
}

using PathSplineLogTest = SceneTest;

// Create still succeeds for these types, so the warning and the key count of zero are what reveal
// that the keys were refused.
TEST_F(PathSplineLogTest, OtherKeyTypesWarnAndHoldNoKeys) {
  struct {
    int Type;
    const char* Line;
  } cases[] = {{KEY_VECTOR1, "Warning: TVector1 keys not supported on PathSpline\n"},
               {KEY_VECTOR2, "Warning: TVector2 keys not supported on PathSpline\n"},
               {KEY_VECTOR4, "Warning: TVector4 keys not supported on PathSpline\n"}};
  for (const auto& c : cases) {
    PathSpline path;
    EXPECT_TRUE(path.Create(c.Type, 2)) << "stays created";
    path.AddKey(0.0f, TVector3{1, 1, 1});
    path.AddKey(0.0f, TVector4{1, 1, 1, 1});
    EXPECT_EQ(path.GetKeyCount(), 0);
    EXPECT_NE(Log().find(c.Line), std::string::npos) << Log();
  }
  PathSpline timeOnly;
  timeOnly.Create(KEY_TIME_ONLY, 2);
  EXPECT_EQ(Log().find("TVector0"), std::string::npos) << "type 0 makes no warning";
}

TEST(PathSplineTest, EaseShapesTheSegment) {
  EXPECT_FLOAT_EQ(Ease(0.3f, 0, 0), 0.3f);
  // a = b = 0.5: k = 1, first half (k / a) u^2, second half mirrored.
  EXPECT_FLOAT_EQ(Ease(0.25f, 0.5f, 0.5f), 0.125f);
  // Mirrored from the end: 1 - 2 * 0.25 * 0.25 = 0.875.
  EXPECT_FLOAT_EQ(Ease(0.75f, 0.5f, 0.5f), 0.875f);
  // a + b > 1 is scaled back to 1.
  EXPECT_FLOAT_EQ(Ease(0.25f, 1.0f, 1.0f), 0.125f);
  EXPECT_FLOAT_EQ(Ease(1.0f, 0.5f, 0.0f), 1.0f) << "no ease-to part: the middle piece runs to the end";
}
