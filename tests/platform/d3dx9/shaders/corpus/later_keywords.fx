// Names that are keywords only in later HLSL: parameters (set by name), locals, function parameters, struct
// members, function names, in vertex and pixel shaders of shader models 2 and 3 and in an included file.
#include "include/later_keywords.fxh"

float line = 0.25;
float4 point = float4(0.5, 0, 0, 0);

struct Shading
{
  float centroid;
  float linear;
};

float triangle(float lineadj, float triangleadj) { return lineadj + triangleadj; }

void VS(float4 p : POSITION, out float4 o : POSITION, out float4 precise : COLOR0)
{
  float groupshared = 0.125;
  o = p;
  precise = float4(groupshared, 0, 0, 1);
}

float4 PS(float4 precise : COLOR0) : COLOR
{
  Shading nointerpolation;
  nointerpolation.centroid = line;
  nointerpolation.linear = point.x;
  float noperspective = triangle(nointerpolation.centroid, 0.25);
  return float4(precise.x + Snorm(0.25), noperspective, nointerpolation.linear + Unorm(0.25), 1);
}

technique Sm2 { pass { VertexShader = compile vs_2_0 VS(); PixelShader = compile ps_2_0 PS(); } }
technique Sm3 { pass { VertexShader = compile vs_3_0 VS(); PixelShader = compile ps_3_0 PS(); } }
