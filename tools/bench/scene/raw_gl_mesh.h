#pragma once
// The reference a scene frame is measured against: the same triangles drawn directly in OpenGL from a static
// vertex buffer, lit by one point light per vertex and textured, in one draw call.
#include <vector>

struct TRawVertex {
  float Position[3];
  float Normal[3];
  float Uv[2];
};

// On its own headless context: the median milliseconds of a frame (clear, draw, finish) into a width x height target with
// depth, seen through viewProjection (16 floats, Direct3D's row-vector layout); 0 when no context could be made.
double RawGLMeshMilliseconds(const std::vector<TRawVertex>& vertices, const float viewProjection[16],
                             const float light[3], int width, int height, int frames);
