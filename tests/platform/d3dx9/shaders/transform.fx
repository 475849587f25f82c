// Vertex and pixel shader: positions through a world-view-projection matrix, a constant tint.
float4x4 WorldViewProj : WORLDVIEWPROJECTION;
float4 Tint = float4(1, 1, 1, 1);

struct VertexOut {
  float4 Position : POSITION;
  float4 Color : COLOR0;
};

VertexOut TransformVS(float4 position : POSITION) {
  VertexOut o;
  o.Position = mul(position, WorldViewProj);
  o.Color = Tint;
  return o;
}

float4 TintPS(VertexOut i) : COLOR { return i.Color; }

technique Transform {
  pass P0 {
    ZEnable = false;
    CullMode = None;
    VertexShader = compile vs_2_0 TransformVS();
    PixelShader = compile ps_2_0 TintPS();
  }
}
