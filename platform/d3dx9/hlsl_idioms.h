#pragma once
// Direct3D 9 HLSL that its compiler accepts but glslang's HLSL front end rejects or translates wrongly,
// rewritten to equivalent HLSL before anything parses it. Every rewrite keeps the number and order of lines,
// so messages still name the line the author wrote.
//   - matrix swizzles with several elements (m._m02_m12_m22, m._11_21_31 = v): element by element;
//   - a cast of a vector to an array (int a[4] = (int[4])v): an initialiser list of its elements;
//   - a cast of an array to a scalar, vector or matrix ((float4)a of float a[4]): a constructor of its elements;
//   - brace-elided initialisers of arrays of vectors and of 2-D arrays (float2 o[2] = {1, 2, 3, 4}), of structs
//     and arrays of structs (Light l[2] = {0, 0, 1, 0.5, 1, 0, 0, 0.25}): braced.
#include <string>

std::string RewriteHlslIdioms(const std::string& text);
