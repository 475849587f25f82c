// A vector constructor as the target of an assignment (shader model 3) takes the value's components in order.
float4 Value = float4(0.25, 0.5, 0.75, 1);

void VS(float4 p : POSITION, out float4 o : POSITION, out float4 c : COLOR0)
{
  float2 xy, zw;
  float4(xy, zw) = p;
  o = float4(xy, zw);
  c = 0;
}

float4 PS(float2 uv : TEXCOORD0) : COLOR
{
  float2 a, b;
  float4(a, b) = Value;
  float x;
  float2 yz;
  float3(x, yz) = Value.wzy;
  float2 d, e;
  float4(d, e) = ddx(float4(uv, uv));
  return float4(b.y * x, a.y + d.x, yz.y * 0 + a.x + e.y, 1);
}

technique Targets { pass { VertexShader = compile vs_3_0 VS(); PixelShader = compile ps_3_0 PS(); } }
