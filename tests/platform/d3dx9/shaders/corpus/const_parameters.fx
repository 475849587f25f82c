// Global const declarations without a value are parameters the host sets, in every spelling of the qualifiers,
// read by vertex and pixel shaders; a const with a value keeps it.
const float4 Offset : posScaleOffset;
const float timer;
uniform const float Gain;
extern const float Bias;
const float Fixed = 0.5;

float4 PS() : COLOR { return float4(Offset.x + timer, Gain, Bias, 1); }

void VS(float4 p : POSITION, out float4 o : POSITION, out float4 c : COLOR0)
{
  o = p;
  c = float4(timer, Offset.y, Fixed, 1);
}

float4 Colour(float4 c : COLOR0) : COLOR { return c; }

technique Pixel { pass { PixelShader = compile ps_2_0 PS(); } }
technique Vertex { pass { VertexShader = compile vs_3_0 VS(); PixelShader = compile ps_3_0 Colour(); } }
