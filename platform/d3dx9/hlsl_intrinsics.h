#pragma once
// Direct3D 9 intrinsics over every type its compiler takes them: component-wise functions (saturate, abs, lerp,
// max, pow ... and sincos, modf) over matrices as well as scalars and vectors, any and all of a scalar or a
// matrix, ldexp and frexp with float exponents, normalize, reflect, refract and faceforward of scalars. glslang
// refuses or mistranslates these forms, so the calls are renamed to dx9_ overloads that take every type and
// use glslang's own function where it is right. Only the functions the source calls are added; so are the
// dx9_splitN overloads that assignments to vector constructors become (hlsl_idioms.cpp).
#include <string>

// The source with those calls renamed and the overloads they need put first (then `#line 1`).
std::string WithDirect3DIntrinsics(const std::string& source);
