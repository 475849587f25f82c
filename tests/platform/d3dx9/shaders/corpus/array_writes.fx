// Shader code that writes a 2-D array parameter writes a private copy of the same shape, sizes given by
// literals or named constants, elements of scalars or vectors, in a called function too; in vertex and pixel
// shaders.
static const int N = 2;
float Grid[2][N] = { 0.25, 0.5,
                     0.75, 1 };
float2 Pairs[N][2] = { 0.5, 0.5, 0.5, 0.5, 0.25, 0.25, 0.25, 0.25 };

void Halve(int row) { Grid[row][0] *= 0.5; }

float4 Written()
{
  Halve(1);
  Pairs[1][0].y = Grid[0][1] + 0.25;
  return float4(Grid[1][0], Pairs[1][0].y, Pairs[1][1].x + Grid[0][0], 1);
}

void VS(float4 p : POSITION, out float4 o : POSITION, out float4 c : COLOR0)
{
  o = p;
  c = Written();
}

float4 PS() : COLOR { return Written(); }
float4 Colour(float4 c : COLOR0) : COLOR { return c; }

technique Sm2 { pass { PixelShader = compile ps_2_0 PS(); } }
technique Sm3 { pass { PixelShader = compile ps_3_0 PS(); } }
technique Vertex { pass { VertexShader = compile vs_2_0 VS(); PixelShader = compile ps_2_0 Colour(); } }
