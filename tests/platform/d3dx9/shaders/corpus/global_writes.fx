// Shader code that writes parameters writes a copy private to the invocation, initialised from the parameter:
// whole, by component, by element, in a called function, as an out argument, in vertex and pixel shaders.
bool Enable = false;
float3 LightDir = float3(0.25, 0.5, 0.75);
float Counter = 0.25;
float4 Weights[2] = { 0.5, 0.5, 0.5, 0.5, 0.25, 0.25, 0.25, 0.25 };
float Angle = 1;
float Whole = 0.5;

void Dim() { LightDir *= 0.5; }
void Quarter(out float x) { x = 0.25; }

float4 PS() : COLOR
{
  if (!Enable) LightDir = float3(0, 0, 0);
  Counter += 0.25;
  Weights[1].x = Counter;
  Dim();
  return float4(LightDir.x + Weights[1].x, LightDir.y, LightDir.z, 1);
}

void VS(float4 p : POSITION, out float4 o : POSITION, out float4 c : COLOR0)
{
  o = p;
  Counter = Counter * 2;
  float s;
  sincos(0, s, Angle);
  Quarter(Whole);
  c = float4(Counter, Angle, Whole, 1);
}

float4 Colour(float4 c : COLOR0) : COLOR { return c; }

technique Pixel { pass { PixelShader = compile ps_2_0 PS(); } }
technique Vertex { pass { VertexShader = compile vs_2_0 VS(); PixelShader = compile ps_2_0 Colour(); } }
