/*
 * Implements D3DX vector, matrix, quaternion and colour arithmetic for row vectors: a vector
 * stands left of the matrix, translation sits in the fourth row, and the left factor of a matrix
 * product applies first. The vector sizes share templates for their common operations, and the
 * determinant and inverse share their minors. Functions that take pOut return it so that calls can
 * nest, except that inverting a singular matrix returns null. Inputs are read before pOut changes,
 * so an output may also be an input.
 */
#include "platform/d3dx9/d3dx9math.h"

#include <cmath>

// ---- D3DXMATRIX members ----

D3DXMATRIX::D3DXMATRIX(const FLOAT* f) {
  // Walks the members as 16 consecutive floats from _11, row by row: f[3] lands in _14 and f[4] in
  // _21.
  for (int i = 0; i < 16; ++i) (&_11)[i] = f[i];
}

D3DXMATRIX::D3DXMATRIX(FLOAT f11, FLOAT f12, FLOAT f13, FLOAT f14,
                       FLOAT f21, FLOAT f22, FLOAT f23, FLOAT f24,
                       FLOAT f31, FLOAT f32, FLOAT f33, FLOAT f34,
                       FLOAT f41, FLOAT f42, FLOAT f43, FLOAT f44) {
  _11 = f11; _12 = f12; _13 = f13; _14 = f14;
  _21 = f21; _22 = f22; _23 = f23; _24 = f24;
  _31 = f31; _32 = f32; _33 = f33; _34 = f34;
  _41 = f41; _42 = f42; _43 = f43; _44 = f44;
}

D3DXMATRIX& D3DXMATRIX::operator*=(const D3DXMATRIX& mat) {
  // This matrix is the left factor, so its transform applies before that of mat.
  D3DXMatrixMultiply(this, this, &mat);
  return *this;
}

// ---- D3DXQUATERNION and D3DXCOLOR members ----

D3DXQUATERNION& D3DXQUATERNION::operator*=(const D3DXQUATERNION& q) {
  // This quaternion is passed first, so its rotation happens before that of q.
  D3DXQuaternionMultiply(this, this, &q);
  return *this;
}

// Unpacks 0xAARRGGBB. Dividing by 255 rather than 256 makes 0xff exactly 1: 0xff800000 gives a =
// 1, r = 128 / 255 (about 0.502) and g = b = 0.
D3DXCOLOR::D3DXCOLOR(DWORD argb)
    : r(((argb >> 16) & 0xff) / 255.0f),
      g(((argb >> 8) & 0xff) / 255.0f),
      b((argb & 0xff) / 255.0f),
      a(((argb >> 24) & 0xff) / 255.0f) {}

// Clamps to 0..1 before converting, because a float outside the range of the integer type has no
// defined conversion.
static DWORD ChannelByte(FLOAT value) {
  if (value >= 1.0f) return 0xff;
  if (!(value > 0.0f)) return 0; // also NaN
  // The added half rounds to nearest: 0.5 gives 127.5 + 0.5 = 128.
  return (DWORD)(value * 255.0f + 0.5f);
}

// Packs in the order the DWORD constructor unpacks, so a colour built from a DWORD converts back
// to the same value.
D3DXCOLOR::operator DWORD() const {
  return (ChannelByte(a) << 24) | (ChannelByte(r) << 16) | (ChannelByte(g) << 8) | ChannelByte(b);
}

// ---- Vectors ----

namespace {

// The functions every vector size shares, written once.
template <typename V>
V* Sum(V* pOut, const V* pV1, const V* pV2) {
  *pOut = *pV1 + *pV2;
  return pOut;
}

template <typename V>
V* Difference(V* pOut, const V* pV1, const V* pV2) {
  *pOut = *pV1 - *pV2;
  return pOut;
}

template <typename V>
V* Scaled(V* pOut, const V* pV, FLOAT s) {
  *pOut = *pV * s;
  return pOut;
}

// s is not clamped, so values outside 0..1 extrapolate. From 2 to 6 with s = 0.25 the result is 2
// + 0.25 * 4 = 3.
template <typename V>
V* Interpolated(V* pOut, const V* pV1, const V* pV2, FLOAT s) {
  *pOut = *pV1 + s * (*pV2 - *pV1);
  return pOut;
}

// The caller measures the length of pV before the call, so the copy into pOut cannot disturb it
// even when both are the same vector.
template <typename V>
V* Normalized(V* pOut, const V* pV, FLOAT length) {
  *pOut = *pV;
  // A zero vector stays zero rather than turning into NaNs.
  if (length != 0.0f) {
    // Relies on the type's conversion to FLOAT* and on its holding nothing but consecutive FLOATs;
    // the size then gives the component count, for quaternions too.
    FLOAT* components = *pOut;
    for (size_t i = 0; i < sizeof(V) / sizeof(FLOAT); ++i) components[i] /= length;
  }
  return pOut;
}

// (x, y, z, w) * M, keeping the four components.
D3DXVECTOR4 RowTimesMatrix(FLOAT x, FLOAT y, FLOAT z, FLOAT w, const D3DXMATRIX* pM) {
  // w decides what the fourth row does: 1 adds the translation, as for a point, and 0 leaves it
  // out, as for a direction.
  FLOAT out[4];
  for (int col = 0; col < 4; ++col) {
    out[col] = x * pM->m[0][col] + y * pM->m[1][col] + z * pM->m[2][col] + w * pM->m[3][col];
  }
  return D3DXVECTOR4(out);
}

} // namespace

FLOAT D3DXVec2Length(const D3DXVECTOR2* pV) { return std::sqrt(D3DXVec2LengthSq(pV)); }
FLOAT D3DXVec2LengthSq(const D3DXVECTOR2* pV) { return D3DXVec2Dot(pV, pV); }
FLOAT D3DXVec2Dot(const D3DXVECTOR2* pV1, const D3DXVECTOR2* pV2) { return pV1->x * pV2->x + pV1->y * pV2->y; }
// The z component of the 3D cross product. With y up it is positive when V2 lies counterclockwise
// of V1: (1, 0) and (0, 1) give 1.
FLOAT D3DXVec2CCW(const D3DXVECTOR2* pV1, const D3DXVECTOR2* pV2) { return pV1->x * pV2->y - pV1->y * pV2->x; }
D3DXVECTOR2* D3DXVec2Add(D3DXVECTOR2* pOut, const D3DXVECTOR2* pV1, const D3DXVECTOR2* pV2) {
  return Sum(pOut, pV1, pV2);
}
D3DXVECTOR2* D3DXVec2Subtract(D3DXVECTOR2* pOut, const D3DXVECTOR2* pV1, const D3DXVECTOR2* pV2) {
  return Difference(pOut, pV1, pV2);
}
D3DXVECTOR2* D3DXVec2Scale(D3DXVECTOR2* pOut, const D3DXVECTOR2* pV, FLOAT s) { return Scaled(pOut, pV, s); }
D3DXVECTOR2* D3DXVec2Lerp(D3DXVECTOR2* pOut, const D3DXVECTOR2* pV1, const D3DXVECTOR2* pV2, FLOAT s) {
  return Interpolated(pOut, pV1, pV2, s);
}
D3DXVECTOR2* D3DXVec2Normalize(D3DXVECTOR2* pOut, const D3DXVECTOR2* pV) {
  return Normalized(pOut, pV, D3DXVec2Length(pV));
}
// Takes the vector as the point (x, y, 0, 1) and returns w undivided, unlike
// D3DXVec2TransformCoord.
D3DXVECTOR4* D3DXVec2Transform(D3DXVECTOR4* pOut, const D3DXVECTOR2* pV, const D3DXMATRIX* pM) {
  *pOut = RowTimesMatrix(pV->x, pV->y, 0.0f, 1.0f, pM);
  return pOut;
}
D3DXVECTOR2* D3DXVec2TransformCoord(D3DXVECTOR2* pOut, const D3DXVECTOR2* pV, const D3DXMATRIX* pM) {
  // Dividing by w projects the point back to w = 1. It changes nothing for a matrix whose last
  // column is 0, 0, 0, 1; the point must not map to w = 0.
  const D3DXVECTOR4 v = RowTimesMatrix(pV->x, pV->y, 0.0f, 1.0f, pM);
  *pOut = D3DXVECTOR2(v.x / v.w, v.y / v.w);
  return pOut;
}
D3DXVECTOR2* D3DXVec2TransformNormal(D3DXVECTOR2* pOut, const D3DXVECTOR2* pV, const D3DXMATRIX* pM) {
  // The result is not normalized, so a matrix that scales also changes the length.
  const D3DXVECTOR4 v = RowTimesMatrix(pV->x, pV->y, 0.0f, 0.0f, pM);
  *pOut = D3DXVECTOR2(v.x, v.y);
  return pOut;
}

FLOAT D3DXVec3Length(const D3DXVECTOR3* pV) { return std::sqrt(D3DXVec3LengthSq(pV)); }
FLOAT D3DXVec3LengthSq(const D3DXVECTOR3* pV) { return D3DXVec3Dot(pV, pV); }
FLOAT D3DXVec3Dot(const D3DXVECTOR3* pV1, const D3DXVECTOR3* pV2) {
  return pV1->x * pV2->x + pV1->y * pV2->y + pV1->z * pV2->z;
}
// Order matters: x cross y gives z, while y cross x gives -z. D3DXMatrixLookAtLH depends on this
// to get its axes.
D3DXVECTOR3* D3DXVec3Cross(D3DXVECTOR3* pOut, const D3DXVECTOR3* pV1, const D3DXVECTOR3* pV2) {
  *pOut = D3DXVECTOR3(pV1->y * pV2->z - pV1->z * pV2->y,
                      pV1->z * pV2->x - pV1->x * pV2->z,
                      pV1->x * pV2->y - pV1->y * pV2->x);
  return pOut;
}
D3DXVECTOR3* D3DXVec3Add(D3DXVECTOR3* pOut, const D3DXVECTOR3* pV1, const D3DXVECTOR3* pV2) {
  return Sum(pOut, pV1, pV2);
}
D3DXVECTOR3* D3DXVec3Subtract(D3DXVECTOR3* pOut, const D3DXVECTOR3* pV1, const D3DXVECTOR3* pV2) {
  return Difference(pOut, pV1, pV2);
}
D3DXVECTOR3* D3DXVec3Scale(D3DXVECTOR3* pOut, const D3DXVECTOR3* pV, FLOAT s) { return Scaled(pOut, pV, s); }
D3DXVECTOR3* D3DXVec3Lerp(D3DXVECTOR3* pOut, const D3DXVECTOR3* pV1, const D3DXVECTOR3* pV2, FLOAT s) {
  return Interpolated(pOut, pV1, pV2, s);
}
D3DXVECTOR3* D3DXVec3Normalize(D3DXVECTOR3* pOut, const D3DXVECTOR3* pV) {
  return Normalized(pOut, pV, D3DXVec3Length(pV));
}
D3DXVECTOR4* D3DXVec3Transform(D3DXVECTOR4* pOut, const D3DXVECTOR3* pV, const D3DXMATRIX* pM) {
  *pOut = RowTimesMatrix(pV->x, pV->y, pV->z, 1.0f, pM);
  return pOut;
}
D3DXVECTOR3* D3DXVec3TransformCoord(D3DXVECTOR3* pOut, const D3DXVECTOR3* pV, const D3DXMATRIX* pM) {
  // With the matrix of D3DXMatrixPerspectiveFovLH w equals the view-space z, so the division makes
  // distant points move towards the centre. The point must not map to w = 0.
  const D3DXVECTOR4 v = RowTimesMatrix(pV->x, pV->y, pV->z, 1.0f, pM);
  *pOut = D3DXVECTOR3(v.x / v.w, v.y / v.w, v.z / v.w);
  return pOut;
}
D3DXVECTOR3* D3DXVec3TransformNormal(D3DXVECTOR3* pOut, const D3DXVECTOR3* pV, const D3DXMATRIX* pM) {
  // Multiplies by the matrix as given. To keep surface normals perpendicular under non-uniform
  // scaling, the caller has to pass the inverse transpose.
  const D3DXVECTOR4 v = RowTimesMatrix(pV->x, pV->y, pV->z, 0.0f, pM);
  *pOut = D3DXVECTOR3(v.x, v.y, v.z);
  return pOut;
}

FLOAT D3DXVec4Length(const D3DXVECTOR4* pV) { return std::sqrt(D3DXVec4LengthSq(pV)); }
FLOAT D3DXVec4LengthSq(const D3DXVECTOR4* pV) { return D3DXVec4Dot(pV, pV); }
FLOAT D3DXVec4Dot(const D3DXVECTOR4* pV1, const D3DXVECTOR4* pV2) {
  return pV1->x * pV2->x + pV1->y * pV2->y + pV1->z * pV2->z + pV1->w * pV2->w;
}
// Cofactor expansion of the 4x4 determinant whose first row is the unit axes and whose other
// rows are V1, V2, V3.
D3DXVECTOR4* D3DXVec4Cross(D3DXVECTOR4* pOut, const D3DXVECTOR4* pV1, const D3DXVECTOR4* pV2,
                           const D3DXVECTOR4* pV3) {
  // The 2x2 minors of V2 and V3, named after the components they combine; each is used in two
  // components of the result. The unit vectors along x, y and z as V1, V2 and V3 leave only yz =
  // 1, which gives (0, 0, 0, -1).
  const FLOAT zw = pV2->z * pV3->w - pV2->w * pV3->z;
  const FLOAT yw = pV2->y * pV3->w - pV2->w * pV3->y;
  const FLOAT yz = pV2->y * pV3->z - pV2->z * pV3->y;
  const FLOAT xw = pV2->x * pV3->w - pV2->w * pV3->x;
  const FLOAT xz = pV2->x * pV3->z - pV2->z * pV3->x;
  const FLOAT xy = pV2->x * pV3->y - pV2->y * pV3->x;
  *pOut = D3DXVECTOR4(pV1->y * zw - pV1->z * yw + pV1->w * yz,
                      -(pV1->x * zw - pV1->z * xw + pV1->w * xz),
                      pV1->x * yw - pV1->y * xw + pV1->w * xy,
                      -(pV1->x * yz - pV1->y * xz + pV1->z * xy));
  return pOut;
}
D3DXVECTOR4* D3DXVec4Add(D3DXVECTOR4* pOut, const D3DXVECTOR4* pV1, const D3DXVECTOR4* pV2) {
  return Sum(pOut, pV1, pV2);
}
D3DXVECTOR4* D3DXVec4Subtract(D3DXVECTOR4* pOut, const D3DXVECTOR4* pV1, const D3DXVECTOR4* pV2) {
  return Difference(pOut, pV1, pV2);
}
D3DXVECTOR4* D3DXVec4Scale(D3DXVECTOR4* pOut, const D3DXVECTOR4* pV, FLOAT s) { return Scaled(pOut, pV, s); }
D3DXVECTOR4* D3DXVec4Lerp(D3DXVECTOR4* pOut, const D3DXVECTOR4* pV1, const D3DXVECTOR4* pV2, FLOAT s) {
  return Interpolated(pOut, pV1, pV2, s);
}
D3DXVECTOR4* D3DXVec4Normalize(D3DXVECTOR4* pOut, const D3DXVECTOR4* pV) {
  return Normalized(pOut, pV, D3DXVec4Length(pV));
}
D3DXVECTOR4* D3DXVec4Transform(D3DXVECTOR4* pOut, const D3DXVECTOR4* pV, const D3DXMATRIX* pM) {
  *pOut = RowTimesMatrix(pV->x, pV->y, pV->z, pV->w, pM);
  return pOut;
}

// ---- Matrices ----

D3DXMATRIX* D3DXMatrixIdentity(D3DXMATRIX* pOut) {
  *pOut = D3DXMATRIX(1, 0, 0, 0,
                     0, 1, 0, 0,
                     0, 0, 1, 0,
                     0, 0, 0, 1);
  return pOut;
}

BOOL D3DXMatrixIsIdentity(const D3DXMATRIX* pM) {
  D3DXMATRIX identity;
  return *pM == *D3DXMatrixIdentity(&identity);
}

// The 2x2 minors of rows 2 and 3 (the lower half), shared by the determinant and the inverse.
struct LowerMinors {
  // Digits are columns counted from 0: c01 is _31 * _42 - _32 * _41.
  FLOAT c01, c02, c03, c12, c13, c23;
};

static LowerMinors LowerMinorsOf(const D3DXMATRIX& a) {
  return {a._31 * a._42 - a._32 * a._41, a._31 * a._43 - a._33 * a._41, a._31 * a._44 - a._34 * a._41,
          a._32 * a._43 - a._33 * a._42, a._32 * a._44 - a._34 * a._42, a._33 * a._44 - a._34 * a._43};
}

// Cofactors of row 0, i.e. the first column of the adjugate.
static void FirstRowCofactors(const D3DXMATRIX& a, const LowerMinors& m, FLOAT out[4]) {
  // Each entry leaves out row 0 and one column and expands the remaining 3x3 determinant along row
  // 1, with alternating signs. For the identity only c23 is 1, so the result is (1, 0, 0, 0).
  out[0] = a._22 * m.c23 - a._23 * m.c13 + a._24 * m.c12;
  out[1] = -(a._21 * m.c23 - a._23 * m.c03 + a._24 * m.c02);
  out[2] = a._21 * m.c13 - a._22 * m.c03 + a._24 * m.c01;
  out[3] = -(a._21 * m.c12 - a._22 * m.c02 + a._23 * m.c01);
}

// Expands along row 0 with the same cofactors as D3DXMatrixInverse.
FLOAT D3DXMatrixDeterminant(const D3DXMATRIX* pM) {
  FLOAT cofactors[4];
  FirstRowCofactors(*pM, LowerMinorsOf(*pM), cofactors);
  return pM->_11 * cofactors[0] + pM->_12 * cofactors[1] + pM->_13 * cofactors[2] + pM->_14 * cofactors[3];
}

// Divides the adjugate by the determinant. For a singular matrix it returns null and leaves pOut
// untouched, though the determinant is still stored when asked for.
D3DXMATRIX* D3DXMatrixInverse(D3DXMATRIX* pOut, FLOAT* pDeterminant, const D3DXMATRIX* pM) {
  const D3DXMATRIX& a = *pM;
  const LowerMinors low = LowerMinorsOf(a);
  // The 2x2 minors of rows 0 and 1.
  const FLOAT u01 = a._11 * a._22 - a._12 * a._21, u02 = a._11 * a._23 - a._13 * a._21;
  const FLOAT u03 = a._11 * a._24 - a._14 * a._21, u12 = a._12 * a._23 - a._13 * a._22;
  const FLOAT u13 = a._12 * a._24 - a._14 * a._22, u23 = a._13 * a._24 - a._14 * a._23;

  FLOAT row0[4];
  // Serves twice: these cofactors give the determinant and then the first column of the adjugate.
  FirstRowCofactors(a, low, row0);
  const FLOAT det = a._11 * row0[0] + a._12 * row0[1] + a._13 * row0[2] + a._14 * row0[3];
  if (pDeterminant) *pDeterminant = det;
  // Only an exact 0 counts as singular; a nearly singular matrix still gets an inverse, with very
  // large elements.
  if (det == 0.0f) return nullptr;

  // Adjugate (transposed cofactors) by Laplace expansion over the upper and lower row pairs.
  const D3DXMATRIX adjugate(
      row0[0], -(a._12 * low.c23 - a._13 * low.c13 + a._14 * low.c12),
      a._42 * u23 - a._43 * u13 + a._44 * u12, -(a._32 * u23 - a._33 * u13 + a._34 * u12),
      row0[1], a._11 * low.c23 - a._13 * low.c03 + a._14 * low.c02,
      -(a._41 * u23 - a._43 * u03 + a._44 * u02), a._31 * u23 - a._33 * u03 + a._34 * u02,
      row0[2], -(a._11 * low.c13 - a._12 * low.c03 + a._14 * low.c01),
      a._41 * u13 - a._42 * u03 + a._44 * u01, -(a._31 * u13 - a._32 * u03 + a._34 * u01),
      row0[3], a._11 * low.c12 - a._12 * low.c02 + a._13 * low.c01,
      -(a._41 * u12 - a._42 * u02 + a._43 * u01), a._31 * u12 - a._32 * u02 + a._33 * u01);
  *pOut = adjugate * (1.0f / det);
  return pOut;
}

D3DXMATRIX* D3DXMatrixTranspose(D3DXMATRIX* pOut, const D3DXMATRIX* pM) {
  const D3DXMATRIX a = *pM; // pOut may alias pM
  for (int row = 0; row < 4; ++row) {
    for (int col = 0; col < 4; ++col) pOut->m[row][col] = a.m[col][row];
  }
  return pOut;
}

D3DXMATRIX* D3DXMatrixMultiply(D3DXMATRIX* pOut, const D3DXMATRIX* pM1, const D3DXMATRIX* pM2) {
  // Built aside because pOut may be either factor: writing in place would overwrite elements that
  // later sums still read.
  D3DXMATRIX product;
  for (int row = 0; row < 4; ++row) {
    for (int col = 0; col < 4; ++col) {
      product.m[row][col] = pM1->m[row][0] * pM2->m[0][col] + pM1->m[row][1] * pM2->m[1][col] +
                            pM1->m[row][2] * pM2->m[2][col] + pM1->m[row][3] * pM2->m[3][col];
    }
  }
  *pOut = product;
  return pOut;
}

D3DXMATRIX* D3DXMatrixTranslation(D3DXMATRIX* pOut, FLOAT x, FLOAT y, FLOAT z) {
  D3DXMatrixIdentity(pOut);
  // A point (1, 2, 3, 1) moved by x = 10 becomes (11, 2, 3, 1), since its w of 1 picks up this
  // row.
  pOut->_41 = x;
  pOut->_42 = y;
  pOut->_43 = z;
  return pOut;
}

D3DXMATRIX* D3DXMatrixScaling(D3DXMATRIX* pOut, FLOAT sx, FLOAT sy, FLOAT sz) {
  D3DXMatrixIdentity(pOut);
  pOut->_11 = sx;
  pOut->_22 = sy;
  pOut->_33 = sz;
  return pOut;
}

// A rotation in the plane of axes i and j: row i turns towards axis j.
static D3DXMATRIX* PlaneRotation(D3DXMATRIX* pOut, FLOAT angle, int i, int j) {
  const FLOAT c = std::cos(angle), s = std::sin(angle);
  D3DXMatrixIdentity(pOut);
  pOut->m[i][i] = c;
  pOut->m[i][j] = s;
  // The opposite sign keeps the two rows perpendicular. For axes 0 and 1 a quarter turn has c = 0
  // and s = 1, so (1, 0, 0) goes to (0, 1, 0).
  pOut->m[j][i] = -s;
  pOut->m[j][j] = c;
  return pOut;
}

D3DXMATRIX* D3DXMatrixRotationX(D3DXMATRIX* pOut, FLOAT angle) { return PlaneRotation(pOut, angle, 1, 2); }
// The axes follow the cycle x, y, z, x, so z turns towards x; passing 0, 2 would reverse the
// direction of rotation.
D3DXMATRIX* D3DXMatrixRotationY(D3DXMATRIX* pOut, FLOAT angle) { return PlaneRotation(pOut, angle, 2, 0); }
D3DXMATRIX* D3DXMatrixRotationZ(D3DXMATRIX* pOut, FLOAT angle) { return PlaneRotation(pOut, angle, 0, 1); }

D3DXMATRIX* D3DXMatrixRotationAxis(D3DXMATRIX* pOut, const D3DXVECTOR3* pV, FLOAT angle) {
  D3DXVECTOR3 n;
  // The axis may have any length except 0: a zero axis stays zero and would leave just the cosine
  // on the diagonal, which is not a rotation.
  D3DXVec3Normalize(&n, pV);
  // Rodrigues' rotation formula, laid out for row vectors. For the axis (0, 0, 1) it gives _12 =
  // s, _21 = -s and _33 = t + c = 1, the matrix of D3DXMatrixRotationZ.
  const FLOAT c = std::cos(angle), s = std::sin(angle), t = 1.0f - c;
  *pOut = D3DXMATRIX(t * n.x * n.x + c, t * n.x * n.y + s * n.z, t * n.x * n.z - s * n.y, 0,
                     t * n.x * n.y - s * n.z, t * n.y * n.y + c, t * n.y * n.z + s * n.x, 0,
                     t * n.x * n.z + s * n.y, t * n.y * n.z - s * n.x, t * n.z * n.z + c, 0,
                     0, 0, 0, 1);
  return pOut;
}

D3DXMATRIX* D3DXMatrixRotationQuaternion(D3DXMATRIX* pOut, const D3DXQUATERNION* pQ) {
  // pQ must have unit length, since nothing here normalizes it. A quarter turn about z is (0, 0,
  // 0.7071, 0.7071): _11 = 1 - 2 * 0.5 = 0 and _12 = 2 * 0.5 = 1.
  const FLOAT x = pQ->x, y = pQ->y, z = pQ->z, w = pQ->w;
  *pOut = D3DXMATRIX(1 - 2 * (y * y + z * z), 2 * (x * y + z * w), 2 * (x * z - y * w), 0,
                     2 * (x * y - z * w), 1 - 2 * (x * x + z * z), 2 * (y * z + x * w), 0,
                     2 * (x * z + y * w), 2 * (y * z - x * w), 1 - 2 * (x * x + y * y), 0,
                     0, 0, 0, 1);
  return pOut;
}

// Applies roll about z first, then pitch about x, then yaw about y, the reverse of the parameter
// order, because the leftmost factor acts first.
D3DXMATRIX* D3DXMatrixRotationYawPitchRoll(D3DXMATRIX* pOut, FLOAT yaw, FLOAT pitch, FLOAT roll) {
  D3DXMATRIX rollMatrix, pitchMatrix, yawMatrix;
  D3DXMatrixRotationZ(&rollMatrix, roll);
  D3DXMatrixRotationX(&pitchMatrix, pitch);
  D3DXMatrixRotationY(&yawMatrix, yaw);
  *pOut = rollMatrix * pitchMatrix * yawMatrix;
  return pOut;
}

// Writes the camera axes as columns, which turns world directions into view directions, and dot
// products that move the eye to the origin. An eye at (0, 0, -5) looking at the origin has z axis
// (0, 0, 1), so _43 = 5 and the world origin lands at depth 5. Eye and target must differ, and pUp
// must not be parallel to the viewing direction, or axes collapse to zero.
D3DXMATRIX* D3DXMatrixLookAtLH(D3DXMATRIX* pOut, const D3DXVECTOR3* pEye, const D3DXVECTOR3* pAt,
                               const D3DXVECTOR3* pUp) {
  D3DXVECTOR3 zAxis = *pAt - *pEye, xAxis, yAxis;
  D3DXVec3Normalize(&zAxis, &zAxis);
  // Up cross forward gives right in a left-handed system: (0, 1, 0) cross (0, 0, 1) is (1, 0, 0).
  // The y axis is then rebuilt from the other two, so pUp need not be perpendicular to the view.
  D3DXVec3Cross(&xAxis, pUp, &zAxis);
  D3DXVec3Cross(&yAxis, &zAxis, &xAxis);
  // Needed even for a unit pUp: the cross product is shorter than 1 when pUp is tilted against the
  // viewing direction.
  D3DXVec3Normalize(&xAxis, &xAxis);
  D3DXVec3Normalize(&yAxis, &yAxis);
  *pOut = D3DXMATRIX(xAxis.x, yAxis.x, zAxis.x, 0,
                     xAxis.y, yAxis.y, zAxis.y, 0,
                     xAxis.z, yAxis.z, zAxis.z, 0,
                     -D3DXVec3Dot(&xAxis, pEye), -D3DXVec3Dot(&yAxis, pEye), -D3DXVec3Dot(&zAxis, pEye), 1);
  return pOut;
}

// Maps depth zn..zf to 0..1 after the division by w, which receives the view-space z. With zn = 1
// and zf = 101, _33 is 1.01 and _43 is -1.01: z = 1 gives 0, and z = 101 gives 101 / 101 = 1. zn
// and zf must differ.
D3DXMATRIX* D3DXMatrixPerspectiveFovLH(D3DXMATRIX* pOut, FLOAT fovy, FLOAT aspect, FLOAT zn, FLOAT zf) {
  // fovy is the full vertical angle in radians: 90 degrees gives tan(45 degrees) = 1 and a scale
  // of 1. Only x is divided by the aspect ratio, so the vertical field stays fixed when the width
  // changes.
  const FLOAT yScale = 1.0f / std::tan(fovy / 2.0f);
  *pOut = D3DXMATRIX(yScale / aspect, 0, 0, 0,
                     0, yScale, 0, 0,
                     0, 0, zf / (zf - zn), 1,
                     0, 0, zn * zf / (zn - zf), 0);
  return pOut;
}

D3DXMATRIX* D3DXMatrixOrthoLH(D3DXMATRIX* pOut, FLOAT w, FLOAT h, FLOAT zn, FLOAT zf) {
  // A box centred on the view axis: a width of 800 becomes -400..400.
  return D3DXMatrixOrthoOffCenterLH(pOut, -w / 2.0f, w / 2.0f, -h / 2.0f, h / 2.0f, zn, zf);
}

// Maps l..r and b..t to -1..1 and zn..zf to 0..1, keeping w at 1 so that size does not depend on
// depth. With l = 0 and r = 800, x becomes x / 400 - 1, so 800 gives 1. Passing b = 600 and t = 0
// makes y run downwards, as in pixel coordinates. No pair of bounds may be equal.
D3DXMATRIX* D3DXMatrixOrthoOffCenterLH(D3DXMATRIX* pOut, FLOAT l, FLOAT r, FLOAT b, FLOAT t, FLOAT zn,
                                       FLOAT zf) {
  *pOut = D3DXMATRIX(2.0f / (r - l), 0, 0, 0,
                     0, 2.0f / (t - b), 0, 0,
                     0, 0, 1.0f / (zf - zn), 0,
                     (l + r) / (l - r), (t + b) / (b - t), zn / (zn - zf), 1);
  return pOut;
}

// ---- Quaternions ----

D3DXQUATERNION* D3DXQuaternionIdentity(D3DXQUATERNION* pOut) {
  *pOut = D3DXQUATERNION(0.0f, 0.0f, 0.0f, 1.0f);
  return pOut;
}

FLOAT D3DXQuaternionLength(const D3DXQUATERNION* pQ) { return std::sqrt(D3DXQuaternionLengthSq(pQ)); }

FLOAT D3DXQuaternionLengthSq(const D3DXQUATERNION* pQ) { return D3DXQuaternionDot(pQ, pQ); }

FLOAT D3DXQuaternionDot(const D3DXQUATERNION* pQ1, const D3DXQUATERNION* pQ2) {
  return pQ1->x * pQ2->x + pQ1->y * pQ2->y + pQ1->z * pQ2->z + pQ1->w * pQ2->w;
}

D3DXQUATERNION* D3DXQuaternionNormalize(D3DXQUATERNION* pOut, const D3DXQUATERNION* pQ) {
  return Normalized(pOut, pQ, D3DXQuaternionLength(pQ));
}

D3DXQUATERNION* D3DXQuaternionMultiply(D3DXQUATERNION* pOut, const D3DXQUATERNION* pQ1,
                                       const D3DXQUATERNION* pQ2) {
  // The names are swapped on purpose: the formula is the Hamilton product a * b, which rotates by
  // b first, so pQ1 acts before pQ2 just as in D3DXMatrixMultiply.
  const D3DXQUATERNION& a = *pQ2;
  const D3DXQUATERNION& b = *pQ1;
  *pOut = D3DXQUATERNION(a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
                         a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
                         a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w,
                         a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z);
  return pOut;
}

D3DXQUATERNION* D3DXQuaternionRotationAxis(D3DXQUATERNION* pOut, const D3DXVECTOR3* pV, FLOAT angle) {
  D3DXVECTOR3 axis;
  D3DXVec3Normalize(&axis, pV);
  // A quaternion holds half the angle because it enters twice when it rotates a vector: 90 degrees
  // about z gives sin 45 and cos 45, hence (0, 0, 0.7071, 0.7071).
  const FLOAT s = std::sin(angle / 2.0f);
  *pOut = D3DXQUATERNION(s * axis.x, s * axis.y, s * axis.z, std::cos(angle / 2.0f));
  return pOut;
}

// Turns at constant speed from pQ1 (t = 0) to pQ2 (t = 1) along the arc between them. Both must be
// unit quaternions, as the dot product is taken for the cosine of their angle and the result is
// not normalized.
D3DXQUATERNION* D3DXQuaternionSlerp(D3DXQUATERNION* pOut, const D3DXQUATERNION* pQ1,
                                    const D3DXQUATERNION* pQ2, FLOAT t) {
  FLOAT dot = D3DXQuaternionDot(pQ1, pQ2);
  FLOAT weight1 = 1.0f - t, weight2 = t;
  // A negative dot means q2 lies on the far side of the sphere: negating its weight takes the
  // shorter path to the same rotation.
  if (dot < 0.0f) {
    // The sign survives the sine step below, since sin(-x) = -sin(x). dot is made positive as
    // well, so theta is the angle of the shorter arc.
    weight2 = -weight2;
    dot = -dot;
  }
  // Nearly equal quaternions keep the linear weights, because sinTheta would approach 0 as a
  // divisor. The limit of 0.001 corresponds to about 2.6 degrees, where arc and chord hardly
  // differ.
  if (1.0f - dot > 0.001f) {
    const FLOAT theta = std::acos(dot), sinTheta = std::sin(theta);
    // With dot = 0.5, theta is 60 degrees; at t = 0.5 both weights are sin 30 / sin 60, about
    // 0.577, more than the linear 0.5, which keeps the result at unit length.
    weight1 = std::sin(theta * weight1) / sinTheta;
    weight2 = std::sin(theta * weight2) / sinTheta;
  }
  *pOut = *pQ1 * weight1 + *pQ2 * weight2;
  return pOut;
}
