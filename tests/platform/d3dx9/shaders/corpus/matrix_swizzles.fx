// Matrix swizzles with several elements, read and written through a write mask, as lighting and
// post-processing code picks basis vectors and translations out of matrices.
float4x4 Basis;

float4 ReadPS() : COLOR
{
  float3 column = Basis._m02_m12_m22;
  float2 diagonal = Basis._11_22;
  return float4(column, 1) * float4(1, diagonal.y, 1, 1);
}

float4 WritePS() : COLOR
{
  float4x4 m = Basis;
  m._m00_m11_m22 = float3(0.25, 0.5, 0.75);
  m._12_21 += float2(0.25, 0.5);
  return float4(m._11_22_33.x, m._m01_m10, 1);
}

technique Read { pass { PixelShader = compile ps_2_0 ReadPS(); } }
technique Write { pass { PixelShader = compile ps_2_0 WritePS(); } }
