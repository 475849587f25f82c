// Expected values are worked out by hand (or with exact fractions) from the D3DX definitions; the
// quaternion cases marked "native" are values measured on Windows.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/d3dx9/d3dx9math.h"

namespace {

// The sizes are those of 16, 3, 4 and 4 packed floats. An added member, a virtual function or
// padding would break this.
static_assert(sizeof(D3DXMATRIX) == 64 && sizeof(D3DXVECTOR3) == 12 && sizeof(D3DXQUATERNION) == 16 &&
                  sizeof(D3DXCOLOR) == 16,
              "D3DX types are read from binary files and passed to the device by their layout");
// Being trivial also means that a default-constructed matrix, vector or quaternion is not
// initialised. The tests below therefore use such variables only as outputs before reading them.
static_assert(std::is_trivial<D3DXMATRIX>::value && std::is_trivial<D3DXVECTOR3>::value &&
                  std::is_trivial<D3DXQUATERNION>::value,
              "D3DX types stay trivial so that arrays of them can be copied as bytes");

// As a float this is not exactly pi, so a cosine of kPi / 2 comes out as a tiny non-zero number.
// Expected zeros therefore need a tolerance.
constexpr float kPi = 3.14159265358979f;
constexpr float kHalfSqrt2 = 0.70710678f;

// Compares as many elements as expected has, so actual must point to at least that many floats.
// The matrix, vector, quaternion and colour types convert to a float pointer and can be passed
// directly.
void ExpectFloats(const float* actual, const std::vector<float>& expected, const std::string& name) {
  for (size_t i = 0; i < expected.size(); ++i) {
    // The tolerance is relative for large values and absolute below 1: an expected -162 may be off
    // by 0.00162, an expected 0 by 0.00001.
    const float tolerance = 1e-5f * std::max(1.0f, std::fabs(expected[i]));
    EXPECT_NEAR(actual[i], expected[i], tolerance) << name << ", element " << i;
  }
}

// The constructor reads 16 floats through the pointer, so values must hold at least 16, given row
// by row.
D3DXMATRIX Rows(const std::vector<float>& values) { return D3DXMATRIX(values.data()); }

// actual is held by value because the table entries are built from one shared output matrix. A
// pointer would leave the entries showing whatever was written there last.
struct MatrixCase {
  std::string name;
  D3DXMATRIX actual;
  std::vector<float> expected; // 16 values, row by row
};

TEST(D3DXMath, MatrixBuildersGiveTheDirect3DLayout) {
  D3DXMATRIX m;
  const D3DXVECTOR3 eye(0, 0, -5), origin(0, 0, 0), up(0, 1, 0);
  const D3DXVECTOR3 sideEye(2, 3, 0), sideTarget(3, 3, 0);
  const D3DXVECTOR3 zAxisLong(0, 0, 5), diagonal(1, 1, 1);
  // Components are in x, y, z, w order. The non-unit inputs pin down that the matrix formula does
  // not normalise: for (0, 0, 2, 0) the first element is 1 - 2 * (2 * 2) = -7, and for (1, -4, 7,
  // -11) it is 1 - 2 * (16 + 49) = -129.
  const D3DXQUATERNION native(1, -4, 7, -11), halfTurnY(0, kHalfSqrt2, 0, kHalfSqrt2), twiceHalfTurnZ(0, 0, 2, 0);
  // The first element of a * b is row 1 of a with column 1 of b: 1 * 2 + 2 * 1 + 3 * 0 + 4 * 4 =
  // 20. The determinant of a is 68, hence the fractions over 68, 34 and 17 in its inverse.
  const D3DXMATRIX a = Rows({1, 2, 3, 4, 0, 1, 4, 2, 5, 6, 0, 1, 1, 0, 1, 2});
  const D3DXMATRIX b = Rows({2, 0, 1, 0, 1, 3, 0, 1, 0, 1, 1, 2, 4, 0, 0, 1});
  D3DXMATRIX translate, scale;
  // Vectors are rows multiplied from the left, so the left matrix acts first. Translating and then
  // scaling by 2 leaves the offset 2, 4, 6, while the other order leaves 1, 2, 3.
  D3DXMatrixTranslation(&translate, 1, 2, 3);
  D3DXMatrixScaling(&scale, 2, 2, 2);

  // Builders return their output pointer, and each entry copies *m before the next entry
  // overwrites it, as a braced list is evaluated from left to right. In the perspective entry the
  // vertical scale is 1 / tan(45 degrees) = 1, the horizontal one 1 / 2 for the aspect ratio, and
  // the depth scale 101 / (101 - 1) = 1.01. The last entry cancels a and leaves 2 * b.
  const std::vector<MatrixCase> cases = {
      {"Identity", *D3DXMatrixIdentity(&m), {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
      {"Translation", *D3DXMatrixTranslation(&m, 1, 2, 3), {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1}},
      {"Scaling", *D3DXMatrixScaling(&m, 2, 3, 4), {2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 0, 0, 0, 1}},
      {"RotationX", *D3DXMatrixRotationX(&m, kPi / 2), {1, 0, 0, 0, 0, 0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1}},
      {"RotationY", *D3DXMatrixRotationY(&m, kPi / 2), {0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1}},
      {"RotationZ", *D3DXMatrixRotationZ(&m, kPi / 2), {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
      {"RotationAxis with a long axis is RotationZ",
       *D3DXMatrixRotationAxis(&m, &zAxisLong, kPi / 2),
       {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
      {"RotationAxis 120 degrees about the diagonal cycles x to y to z",
       *D3DXMatrixRotationAxis(&m, &diagonal, 2 * kPi / 3),
       {0, 1, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 1}},
      {"RotationQuaternion of a unit quaternion is RotationY",
       *D3DXMatrixRotationQuaternion(&m, &halfTurnY),
       {0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1}},
      {"RotationQuaternion of 2 x (half turn about z) scales x and y by -7",
       *D3DXMatrixRotationQuaternion(&m, &twiceHalfTurnZ),
       {-7, 0, 0, 0, 0, -7, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
      {"RotationQuaternion of a non-unit quaternion (native)",
       *D3DXMatrixRotationQuaternion(&m, &native),
       {-129, -162, -74, 0, 146, -99, -78, 0, 102, -34, -33, 0, 0, 0, 0, 1}},
      {"YawPitchRoll yaw only", *D3DXMatrixRotationYawPitchRoll(&m, kPi / 2, 0, 0),
       {0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1}},
      {"YawPitchRoll pitches before it yaws", *D3DXMatrixRotationYawPitchRoll(&m, kPi / 2, kPi / 2, 0),
       {0, 0, -1, 0, 1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 0, 1}},
      {"YawPitchRoll rolls before it pitches", *D3DXMatrixRotationYawPitchRoll(&m, 0, kPi / 2, kPi / 2),
       {0, 0, 1, 0, -1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 0, 1}},
      {"LookAtLH down +z", *D3DXMatrixLookAtLH(&m, &eye, &origin, &up),
       {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 5, 1}},
      {"LookAtLH down +x", *D3DXMatrixLookAtLH(&m, &sideEye, &sideTarget, &up),
       {0, 0, 1, 0, 0, 1, 0, 0, -1, 0, 0, 0, 0, -3, -2, 1}},
      {"PerspectiveFovLH", *D3DXMatrixPerspectiveFovLH(&m, kPi / 2, 2, 1, 101),
       {0.5f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1.01f, 1, 0, 0, -1.01f, 0}},
      {"OrthoLH", *D3DXMatrixOrthoLH(&m, 4, 2, 1, 3), {0.5f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0.5f, 0, 0, 0, -0.5f, 1}},
      {"OrthoOffCenterLH", *D3DXMatrixOrthoOffCenterLH(&m, 0, 4, 0, 2, 0, 1),
       {0.5f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -1, -1, 0, 1}},
      {"Multiply", *D3DXMatrixMultiply(&m, &a, &b), {20, 9, 4, 12, 9, 7, 4, 11, 20, 18, 5, 7, 10, 1, 2, 4}},
      {"Multiply translates, then scales", *D3DXMatrixMultiply(&m, &translate, &scale),
       {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 2, 4, 6, 1}},
      {"Multiply scales, then translates", *D3DXMatrixMultiply(&m, &scale, &translate),
       {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 1, 2, 3, 1}},
      {"Transpose", *D3DXMatrixTranspose(&m, &a), {1, 0, 5, 1, 2, 1, 6, 0, 3, 4, 0, 1, 4, 2, 1, 2}},
      {"Inverse", *D3DXMatrixInverse(&m, nullptr, &a),
       {-37 / 68.f, 7 / 34.f, 5 / 34.f, 55 / 68.f, 13 / 34.f, -2 / 17.f, 1 / 17.f, -23 / 34.f,
        -21 / 68.f, 15 / 34.f, 1 / 34.f, 11 / 68.f, 29 / 68.f, -11 / 34.f, -3 / 34.f, 1 / 68.f}},
      {"Operator * is Multiply", a * b, {20, 9, 4, 12, 9, 7, 4, 11, 20, 18, 5, 7, 10, 1, 2, 4}},
      {"Operators + - and scalar *", (a + b) * 2.0f - a / 0.5f,
       {4, 0, 2, 0, 2, 6, 0, 2, 0, 2, 2, 4, 8, 0, 0, 2}},
  };
  for (const MatrixCase& c : cases) ExpectFloats(c.actual, c.expected, c.name);
}

TEST(D3DXMath, InverseReportsTheDeterminantAndRejectsSingularMatrices) {
  const D3DXMATRIX a = Rows({1, 2, 3, 4, 0, 1, 4, 2, 5, 6, 0, 1, 1, 0, 1, 2});
  D3DXMATRIX inverse;
  float determinant = 0;
  // On success the function returns the output pointer, which lets calls be nested.
  EXPECT_EQ(D3DXMatrixInverse(&inverse, &determinant, &a), &inverse);
  EXPECT_NEAR(determinant, 68.0f, 1e-4f);
  EXPECT_NEAR(D3DXMatrixDeterminant(&a), 68.0f, 1e-4f);

  // The second row is twice the first, so the determinant is 0 and no inverse exists.
  const D3DXMATRIX singular = Rows({1, 2, 3, 4, 2, 4, 6, 8, 0, 1, 0, 0, 0, 0, 1, 0});
  D3DXMATRIX untouched;
  D3DXMatrixTranslation(&untouched, 7, 8, 9);
  D3DXMATRIX out = untouched;
  // Set to a value other than 0 so that the check below proves the call writes the determinant
  // even when it fails.
  determinant = 1;
  EXPECT_EQ(D3DXMatrixInverse(&out, &determinant, &singular), nullptr);
  EXPECT_EQ(determinant, 0.0f);
  // A failed inversion leaves the output matrix as it was, so a caller may go on using its earlier
  // contents.
  EXPECT_TRUE(out == untouched);
}

TEST(D3DXMath, FunctionsAcceptTheOutputAsAnInput) {
  D3DXMATRIX a = Rows({1, 2, 3, 4, 0, 1, 4, 2, 5, 6, 0, 1, 1, 0, 1, 2});
  const D3DXMATRIX b = Rows({2, 0, 1, 0, 1, 3, 0, 1, 0, 1, 1, 2, 4, 0, 0, 1});
  // The product must be finished in a temporary before it is stored. If element _11 were
  // overwritten with 20 first, _13 would come out as 20 * 1 + 3 * 1 = 23 instead of 1 * 1 + 3 * 1
  // = 4.
  D3DXMatrixMultiply(&a, &a, &b);
  ExpectFloats(a, {20, 9, 4, 12, 9, 7, 4, 11, 20, 18, 5, 7, 10, 1, 2, 4}, "Multiply in place");
  // Works on the product left in a by the step above, so its expected values are that product with
  // rows and columns swapped.
  D3DXMatrixTranspose(&a, &a);
  ExpectFloats(a, {20, 9, 20, 10, 9, 7, 18, 1, 4, 4, 5, 2, 12, 11, 7, 4}, "Transpose in place");

  D3DXVECTOR3 v(1, 2, 3);
  D3DXMATRIX translate;
  // D3DXMatrixTranslation returns the address of translate, and as an argument it is evaluated
  // before the transform runs.
  D3DXVec3TransformCoord(&v, &v, D3DXMatrixTranslation(&translate, 1, 1, 1));
  ExpectFloats(v, {2, 3, 4}, "TransformCoord in place");

  D3DXQUATERNION q(1, 2, 4, 10);
  const D3DXQUATERNION r(-3, 4, -5, 7);
  // Each result component needs all of the old q. For example w is 10 * 7 - (1 * -3 + 2 * 4 + 4 *
  // -5) = 85, which would be wrong if x, y or z had been replaced already.
  D3DXQuaternionMultiply(&q, &q, &r);
  ExpectFloats(q, {3, 61, -32, 85}, "QuaternionMultiply in place");
}

// Holding the result as a list of floats lets single numbers and vectors of two to four elements
// share one table.
struct VectorCase {
  std::string name;
  std::vector<float> actual;
  std::vector<float> expected;
};

// Copies the n floats at once. The tables rely on this, since their entries reuse the same output
// variables and a later call overwrites the earlier result.
std::vector<float> Floats(const float* f, int n) { return std::vector<float>(f, f + n); }

TEST(D3DXMath, VectorFunctionsGiveHandComputedValues) {
  const D3DXVECTOR2 a2(3, 4), b2(1, 2), zero2(0, 0);
  const D3DXVECTOR3 a3(1, 2, 3), b3(4, 5, 6), zero3(0, 0, 0), x3(1, 0, 0), y3(0, 1, 0);
  const D3DXVECTOR4 a4(1, 2, 4, 10), b4(-3, 4, -5, 7), c4(2, -3, -4, 1), zero4(0, 0, 0, 0);
  D3DXMATRIX translate, projection;
  D3DXMatrixTranslation(&translate, 3, 4, 5);
  // Maps z = 1 to depth 0 and z = 3 to depth 1, with w = z.
  D3DXMatrixPerspectiveFovLH(&projection, kPi / 2, 1, 1, 3);
  // With w = z, the far point (1, 2, 3) becomes (1, 2, 3, 3) and, after division by w, (1/3, 2/3,
  // 1). The near point has w = 1, so its x and y do not change.
  const D3DXVECTOR3 nearPoint(1, 2, 1), farPoint(1, 2, 3);
  D3DXVECTOR2 v2;
  D3DXVECTOR3 v3;
  D3DXVECTOR4 v4;

  // Points get w = 1 and normals w = 0, so only points pick up the translation; a four-element
  // vector brings its own w, as in 1 + 10 * 3 = 31. Vec2CCW is the signed area 3 * 2 - 4 * 1 = 2.
  // The Vec3Lerp factor of 2 lies beyond the second input and must not be clamped: 1 + 2 * (4 - 1)
  // = 7.
  const std::vector<VectorCase> cases = {
      {"Vec2Length", {D3DXVec2Length(&a2)}, {5}},
      {"Vec2LengthSq", {D3DXVec2LengthSq(&a2)}, {25}},
      {"Vec2Dot", {D3DXVec2Dot(&a2, &b2)}, {11}},
      {"Vec2CCW", {D3DXVec2CCW(&a2, &b2)}, {2}},
      {"Vec2Normalize", Floats(*D3DXVec2Normalize(&v2, &a2), 2), {0.6f, 0.8f}},
      {"Vec2Normalize of zero is zero", Floats(*D3DXVec2Normalize(&v2, &zero2), 2), {0, 0}},
      {"Vec2Lerp", Floats(*D3DXVec2Lerp(&v2, &a2, &b2, 0.25f), 2), {2.5f, 3.5f}},
      {"Vec2Add", Floats(*D3DXVec2Add(&v2, &a2, &b2), 2), {4, 6}},
      {"Vec2Subtract", Floats(*D3DXVec2Subtract(&v2, &a2, &b2), 2), {2, 2}},
      {"Vec2Scale", Floats(*D3DXVec2Scale(&v2, &a2, -2), 2), {-6, -8}},
      {"Vec2Transform", Floats(*D3DXVec2Transform(&v4, &b2, &translate), 4), {4, 6, 5, 1}},
      {"Vec2TransformCoord", Floats(*D3DXVec2TransformCoord(&v2, &b2, &translate), 2), {4, 6}},
      {"Vec2TransformNormal ignores translation", Floats(*D3DXVec2TransformNormal(&v2, &b2, &translate), 2),
       {1, 2}},
      {"Vec3Length", {D3DXVec3Length(&a3)}, {std::sqrt(14.0f)}},
      {"Vec3LengthSq", {D3DXVec3LengthSq(&a3)}, {14}},
      {"Vec3Dot", {D3DXVec3Dot(&a3, &b3)}, {32}},
      {"Vec3Cross", Floats(*D3DXVec3Cross(&v3, &a3, &b3), 3), {-3, 6, -3}},
      {"Vec3Cross x by y is z", Floats(*D3DXVec3Cross(&v3, &x3, &y3), 3), {0, 0, 1}},
      {"Vec3Normalize", Floats(*D3DXVec3Normalize(&v3, &b3), 3),
       {4 / std::sqrt(77.0f), 5 / std::sqrt(77.0f), 6 / std::sqrt(77.0f)}},
      {"Vec3Normalize of zero is zero", Floats(*D3DXVec3Normalize(&v3, &zero3), 3), {0, 0, 0}},
      {"Vec3Lerp", Floats(*D3DXVec3Lerp(&v3, &a3, &b3, 2), 3), {7, 8, 9}},
      {"Vec3Add", Floats(*D3DXVec3Add(&v3, &a3, &b3), 3), {5, 7, 9}},
      {"Vec3Subtract", Floats(*D3DXVec3Subtract(&v3, &a3, &b3), 3), {-3, -3, -3}},
      {"Vec3Scale", Floats(*D3DXVec3Scale(&v3, &a3, 0.5f), 3), {0.5f, 1, 1.5f}},
      {"Vec3Transform keeps w", Floats(*D3DXVec3Transform(&v4, &farPoint, &projection), 4), {1, 2, 3, 3}},
      {"Vec3TransformCoord divides by w at the far plane",
       Floats(*D3DXVec3TransformCoord(&v3, &farPoint, &projection), 3), {1 / 3.f, 2 / 3.f, 1}},
      {"Vec3TransformCoord divides by w at the near plane",
       Floats(*D3DXVec3TransformCoord(&v3, &nearPoint, &projection), 3), {1, 2, 0}},
      {"Vec3TransformCoord translates", Floats(*D3DXVec3TransformCoord(&v3, &a3, &translate), 3), {4, 6, 8}},
      {"Vec3TransformNormal ignores translation", Floats(*D3DXVec3TransformNormal(&v3, &a3, &translate), 3),
       {1, 2, 3}},
      {"Vec4Length", {D3DXVec4Length(&c4)}, {std::sqrt(30.0f)}},
      {"Vec4LengthSq", {D3DXVec4LengthSq(&c4)}, {30}},
      {"Vec4Dot", {D3DXVec4Dot(&a4, &b4)}, {55}},
      {"Vec4Cross", Floats(*D3DXVec4Cross(&v4, &a4, &b4, &c4), 4), {-364, -311, 69, 71}},
      {"Vec4Normalize", Floats(*D3DXVec4Normalize(&v4, &c4), 4),
       {2 / std::sqrt(30.0f), -3 / std::sqrt(30.0f), -4 / std::sqrt(30.0f), 1 / std::sqrt(30.0f)}},
      {"Vec4Normalize of zero is zero", Floats(*D3DXVec4Normalize(&v4, &zero4), 4), {0, 0, 0, 0}},
      {"Vec4Lerp", Floats(*D3DXVec4Lerp(&v4, &a4, &b4, 0.5f), 4), {-1, 3, -0.5f, 8.5f}},
      {"Vec4Add", Floats(*D3DXVec4Add(&v4, &a4, &b4), 4), {-2, 6, -1, 17}},
      {"Vec4Subtract", Floats(*D3DXVec4Subtract(&v4, &a4, &b4), 4), {4, -2, 9, 3}},
      {"Vec4Scale", Floats(*D3DXVec4Scale(&v4, &a4, 2), 4), {2, 4, 8, 20}},
      {"Vec4Transform", Floats(*D3DXVec4Transform(&v4, &a4, &translate), 4), {31, 42, 54, 10}},
      {"Vector operators", Floats(-(a3 + b3) * 2.0f + 0.5f * a3 - b3 / 2.0f, 3), {-11.5f, -15.5f, -19.5f}},
  };
  for (const VectorCase& c : cases) {
    // Stops before ExpectFloats, which would read past the end of actual if it were shorter than
    // expected.
    ASSERT_EQ(c.actual.size(), c.expected.size()) << c.name;
    ExpectFloats(c.actual.data(), c.expected, c.name);
  }
}

TEST(D3DXMath, QuaternionFunctionsGiveHandComputedAndNativeValues) {
  // Chosen to reach different branches of Slerp. The dot product of q and r is 55, far above 1, so
  // the inputs are simply blended: 0.7 * 1 + 0.3 * -3 = -0.2. The dot product of q and far is
  // -923, and being negative it flips the sign of the second weight: 0.7 * 1 + 0.3 * 1111 = 334.
  const D3DXQUATERNION q(1, 2, 4, 10), r(-3, 4, -5, 7), far(-1111, 111, -11, 1);
  // Their dot product is 0.05 + 0.12 + 0.21 + 0.32 = 0.7, so this pair takes the path with sine
  // weights.
  const D3DXQUATERNION small(0.1f, 0.2f, 0.3f, 0.4f), smallOther(0.5f, 0.6f, 0.7f, 0.8f);
  // (0, 1, 0, 0) is a turn of 180 degrees about y, as a quaternion stores the sine and cosine of
  // half the angle. Halfway from the identity is 90 degrees, with sin 45 and cos 45 degrees in y
  // and w.
  const D3DXQUATERNION zero(0, 0, 0, 0), doubledIdentity(0, 0, 0, 2), halfTurnY(0, 1, 0, 0);
  const D3DXVECTOR3 longY(0, 2, 0);
  D3DXQUATERNION identity, out;
  D3DXQuaternionIdentity(&identity);

  const std::vector<VectorCase> cases = {
      {"Identity", Floats(identity, 4), {0, 0, 0, 1}},
      {"Length", {D3DXQuaternionLength(&q)}, {11}},
      {"LengthSq", {D3DXQuaternionLengthSq(&q)}, {121}},
      {"Dot", {D3DXQuaternionDot(&q, &r)}, {55}},
      {"Normalize", Floats(*D3DXQuaternionNormalize(&out, &q), 4), {1 / 11.f, 2 / 11.f, 4 / 11.f, 10 / 11.f}},
      {"Normalize (0,0,0,2) is the identity", Floats(*D3DXQuaternionNormalize(&out, &doubledIdentity), 4),
       {0, 0, 0, 1}},
      {"Normalize of zero is zero", Floats(*D3DXQuaternionNormalize(&out, &zero), 4), {0, 0, 0, 0}},
      {"Multiply (native)", Floats(*D3DXQuaternionMultiply(&out, &q, &r), 4), {3, 61, -32, 85}},
      {"Operator * is Multiply", Floats(q * r, 4), {3, 61, -32, 85}},
      {"RotationAxis normalises the axis", Floats(*D3DXQuaternionRotationAxis(&out, &longY, kPi / 2), 4),
       {0, kHalfSqrt2, 0, kHalfSqrt2}},
      {"Slerp of nearly parallel inputs is a lerp (native)", Floats(*D3DXQuaternionSlerp(&out, &q, &r, 0.3f), 4),
       {-0.2f, 2.6f, 1.3f, 9.1f}},
      {"Slerp takes the short way round (native)", Floats(*D3DXQuaternionSlerp(&out, &q, &far, 0.3f), 4),
       {334, -31.9f, 6.1f, 6.7f}},
      {"Slerp on the sphere (native)", Floats(*D3DXQuaternionSlerp(&out, &small, &smallOther, 0.3f), 4),
       {0.239485f, 0.346580f, 0.453676f, 0.560772f}},
      {"Slerp halfway to a half turn is a quarter turn",
       Floats(*D3DXQuaternionSlerp(&out, &identity, &halfTurnY, 0.5f), 4), {0, kHalfSqrt2, 0, kHalfSqrt2}},
      {"Quaternion operators", Floats((q + r) * 2.0f - q / 0.5f, 4), {-6, 8, -10, 14}},
  };
  for (const VectorCase& c : cases) {
    ASSERT_EQ(c.actual.size(), c.expected.size()) << c.name;
    ExpectFloats(c.actual.data(), c.expected, c.name);
  }
}

TEST(D3DXMath, QuaternionProductMatchesTheMatrixProductInTheSameOrder) {
  // The axes are not parallel, so the two rotations do not commute and a swapped product order
  // would fail. Neither has unit length, which relies on the axis functions to normalise them.
  const D3DXVECTOR3 axisA(1, 2, 3), axisB(-2, 0, 1);
  D3DXQUATERNION qa, qb, product;
  D3DXQuaternionRotationAxis(&qa, &axisA, 0.7f);
  D3DXQuaternionRotationAxis(&qb, &axisB, -1.9f);
  // The rotation of the first operand is applied first, the same order as in ma * mb below. Code
  // may therefore switch between quaternions and matrices without reversing its products.
  D3DXQuaternionMultiply(&product, &qa, &qb);

  D3DXMATRIX ma, mb, fromProduct, fromAxis;
  D3DXMatrixRotationQuaternion(&ma, &qa);
  D3DXMatrixRotationQuaternion(&mb, &qb);
  D3DXMatrixRotationQuaternion(&fromProduct, &product);
  const D3DXMATRIX expected = ma * mb;
  // Copies the 16 floats that start at _11, which depends on the matrix being packed row by row.
  ExpectFloats(fromProduct, std::vector<float>(&expected._11, &expected._11 + 16), "q1 * q2 versus M1 * M2");
  // The quaternion and the matrix rotation about the same axis agree.
  ExpectFloats(*D3DXMatrixRotationAxis(&fromAxis, &axisA, 0.7f), std::vector<float>(&ma._11, &ma._11 + 16),
               "RotationAxis versus RotationQuaternion");
}

TEST(D3DXMath, ColorConvertsToAndFromARGB) {
  // The DWORD is laid out as 0xAARRGGBB while the floats are stored as r, g, b, a. So 0xff gives r
  // = 1, 0x40 gives g = 64 / 255, and the leading 0x80 becomes the last element.
  const D3DXCOLOR fromDword(0x80ff4000u);
  ExpectFloats(fromDword, {1, 64 / 255.f, 0, 128 / 255.f}, "from 0x80ff4000");
  EXPECT_EQ((DWORD)fromDword, 0x80ff4000u);

  struct Case {
    D3DXCOLOR color;
    DWORD argb;
  };
  // A channel is clamped to 0..1, multiplied by 255 and rounded to the nearest step: 0.5 gives
  // 127.5 and so 0x80, while 0.499 / 255 gives 0. The NAN alpha must become 0, because converting
  // a NaN to an integer is undefined in C++.
  const Case cases[] = {
      {D3DXCOLOR(2.0f, -1.0f, 0.5f, 1.0f), 0xffff0080u}, // clamped, 0.5 rounds up to 0x80
      {D3DXCOLOR(0.0f, 1.0f, 0.0f, 0.0f), 0x0000ff00u},
      {D3DXCOLOR(1 / 255.f, 0.499f / 255, 0, NAN), 0x00010000u},
  };
  for (const Case& c : cases) EXPECT_EQ((DWORD)c.color, c.argb) << std::hex << c.argb;

  // Arithmetic does not clamp, so the alpha of 1 * 2 stays 2. Clamping happens only on conversion
  // to a DWORD.
  const D3DXCOLOR sum = D3DXCOLOR(0.25f, 0.5f, 0, 1) * 2.0f + D3DXCOLOR(0, 0, 0.125f, 0);
  ExpectFloats(sum, {0.5f, 1, 0.125f, 2}, "colour operators");
  // A D3DXCOLOR must be accepted where Direct3D takes a D3DCOLORVALUE, with the channels in the
  // same places.
  const D3DCOLORVALUE& value = sum;
  EXPECT_EQ(value.b, 0.125f);
}

}  // namespace
