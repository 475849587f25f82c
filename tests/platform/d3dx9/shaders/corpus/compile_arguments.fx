// Shader functions of a library compiled with the effect's own parameters, samplers and constants as arguments.
texture SourceTexture;
sampler2D SourceSampler = sampler_state { Texture = <SourceTexture>; MinFilter = Point; MagFilter = Point; };
float Threshold = 0.25;
float2 QuadScreenSize = { 1.0, 0.5 };
static const float Scale = 2;
static const float2 QuadTexelOffsets[2] = { float2(0, 0), float2(0.5, 0.5) };

float4 BrightPS(uniform sampler2D source, uniform float threshold, uniform float gain, float2 uv : TEXCOORD0) : COLOR
{
  float4 c = tex2D(source, uv);
  return float4(max(c.rgb - threshold, 0) * gain, 1);
}

void QuadVS(float4 p : POSITION, out float4 o : POSITION, out float2 t : TEXCOORD0,
            uniform float2 offsets[2], uniform float2 size)
{
  o = p;
  t = offsets[1] * size;
}

float4 CoordinatesPS(float2 t : TEXCOORD0) : COLOR { return float4(t, 0, 1); }

technique Bright
{
  pass { PixelShader = compile ps_2_0 BrightPS(SourceSampler, Threshold, Scale * 0.5 + 0.5); }
}

technique Quad
{
  pass
  {
    VertexShader = compile vs_3_0 QuadVS(QuadTexelOffsets, QuadScreenSize);
    PixelShader = compile ps_3_0 CoordinatesPS();
  }
}
