// Compile arguments are expressions over functions, parameters and constants: the functions they call are
// compiled with the shader, in vertex and pixel shaders of shader models 2 and 3.
float Gain = 0.5;

float Half(float x) { return x * 0.5; }
float Quarter() { return Half(0.5); }

void VS(float4 p : POSITION, out float4 o : POSITION, out float4 c : COLOR0, uniform float level)
{
  o = p;
  c = level;
}

float4 PS(float4 c : COLOR0, uniform float scale, uniform float bias) : COLOR { return float4(c.x, scale, bias, 1); }

technique Calls
{
  pass
  {
    VertexShader = compile vs_2_0 VS(Quarter());
    PixelShader = compile ps_2_0 PS(Half(1), Gain * Quarter() + 0.5);
  }
}

technique Sm3Calls
{
  pass
  {
    VertexShader = compile vs_3_0 VS(Half(Gain));
    PixelShader = compile ps_3_0 PS(Quarter() * 2, Half(Half(1)));
  }
}
