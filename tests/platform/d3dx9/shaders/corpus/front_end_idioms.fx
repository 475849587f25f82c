// Initialisers and interfaces the Direct3D 9 compiler accepts in forms other compilers reject: brace-elided
// 2-D and vector arrays, a static set by a function, a vector cast to an array, arrays of inputs and outputs
// with a semantic, and the vs_1_0 profile.
static const float Weights[2][2] = { 0.25, 0.5, 0.75, 1.0 };
static const float2 Offsets[2] = { 0.125, 0.25, 0.375, 0.5 };

float Half(float x) { return x * 0.5; }
static float HalfWeight = Half(Weights[1][0]);

void VS(float4 p : POSITION, float4 c : COLOR0, out float4 o : POSITION, out float4 colour : COLOR0,
        out float2 uv[2] : TEXCOORD1)
{
  o = p;
  colour = c;
  uv[0] = Offsets[0];
  uv[1] = Offsets[1];
}

float4 PS(float4 colour : COLOR0, float2 uv[2] : TEXCOORD1) : COLOR
{
  int channels[4] = (int[4])(colour * 4 + 0.5);
  return float4(uv[0].x + uv[1].y, HalfWeight, channels[2] * Weights[0][1], 1);
}

technique Idioms
{
  pass
  {
    VertexShader = compile vs_1_0 VS();
    PixelShader = compile ps_3_0 PS();
  }
}
