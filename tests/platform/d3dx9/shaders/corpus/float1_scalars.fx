// float1 is a scalar with swizzles: component and compound assignment, as a parameter, a global and a varying.
float1 Level = 0.25;

float4 Spread(float1 s) { return s.xxxx; }

void VS(float4 p : POSITION, out float4 o : POSITION, out float1 c : TEXCOORD0)
{
  o = p;
  float1 f;
  f.x = 0.5;
  c = f;
}

float4 PS(float1 c : TEXCOORD0) : COLOR
{
  float4 p = float4(0.25, 0.25, 0, 1);
  float1 h = p.x;
  p.y += h;
  float1 f;
  f.x = c.x;
  f += Level;
  p.z = f.r;
  return float4(Spread(Level).x, p.y, p.z, 1);
}

technique Sm2 { pass { VertexShader = compile vs_2_0 VS(); PixelShader = compile ps_2_0 PS(); } }
technique Sm3 { pass { VertexShader = compile vs_3_0 VS(); PixelShader = compile ps_3_0 PS(); } }
