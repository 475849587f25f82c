// Brace-elided initialisers of structs and arrays of structs: one item per scalar or per member, members that
// are vectors, arrays and structs, over several lines; parameters with annotations, statics and locals whose
// size is a named constant; in vertex and pixel shaders.
struct Light { float3 Dir; float Power; };
struct Rig { Light Key; float2 Offsets[2]; };
static const int N = 2;
static const Light Lights[N] = { 0, 0, 1, 0.5,
                                 1, 0, 0, 0.25 };
Light Params[2] <string UIName = "Lights";> = { float3(0, 0, 1), 0.5, float3(1, 0, 0), 0.25 };

float4 Lit()
{
  Light local[N] = { 0, 1, 0, 0.75, 0, 0, 1, 1 };
  Rig rig = { 1, 0, 0, 0.5, 0.125, 0.25, 0.375, 0.5 };
  return float4(Lights[1].Power + rig.Offsets[1].y, local[0].Power, Params[1].Dir.x * 0.5 + rig.Key.Power * 0.5, 1);
}

void VS(float4 p : POSITION, out float4 o : POSITION, out float4 c : COLOR0)
{
  o = p;
  c = Lit();
}

float4 PS() : COLOR { return Lit(); }
float4 Colour(float4 c : COLOR0) : COLOR { return c; }

technique Sm2 { pass { PixelShader = compile ps_2_0 PS(); } }
technique Sm3 { pass { PixelShader = compile ps_3_0 PS(); } }
technique Vertex { pass { VertexShader = compile vs_2_0 VS(); PixelShader = compile ps_2_0 Colour(); } }
