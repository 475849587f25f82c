// Brace-elided initialisers in every declaration form: a const parameter with an annotation, statics and locals
// whose size is a named constant, several declarators in one declaration, in vertex and pixel shaders.
const float4 Table[2] <string UIWidget = "None";> = { 0.25, 0.5, 0.75, 1, 0.125, 0.25, 0.375, 0.5 };
static const int N = 2;
static const float2 Offsets[N] = { 0.5, 0.25, 0.75, 0.125 }, Spare[N] = { 0, 0, 0.25, 0 };

void VS(float4 p : POSITION, out float4 o : POSITION, out float4 c : COLOR0)
{
  const float2 local[N] = { 0.125, 0.25, 0.375, 0.5 };
  o = p;
  c = float4(local[1], 0, 1);
}

float4 PS(float4 c : COLOR0) : COLOR
{
  float3 rows[2] = { 0.5, 0.5, 0.5, 0.25, 0.25, 0.25 };
  return float4(Table[1].x + c.x, Offsets[1].x, rows[1].y + c.y + Spare[1].x - 0.25, 1);
}

technique Elided { pass { VertexShader = compile vs_2_0 VS(); PixelShader = compile ps_2_0 PS(); } }
