// Vertex shaders that write one to four components of TEXCOORD0, and a pixel shader that shows all four of them
// as its colour: what the vertex shader leaves unwritten reads 0.
struct Out1 {
  float4 Position : POSITION;
  float Coord : TEXCOORD0;
};
struct Out2 {
  float4 Position : POSITION;
  float2 Coord : TEXCOORD0;
};
struct Out3 {
  float4 Position : POSITION;
  float3 Coord : TEXCOORD0;
};
struct Out4 {
  float4 Position : POSITION;
  float4 Coord : TEXCOORD0;
};

Out1 One(float4 position : POSITION) {
  Out1 o;
  o.Position = float4(position.xyz, 1);
  o.Coord = 0.5;
  return o;
}
Out2 Two(float4 position : POSITION) {
  Out2 o;
  o.Position = float4(position.xyz, 1);
  o.Coord = float2(0.5, 0.25);
  return o;
}
Out3 Three(float4 position : POSITION) {
  Out3 o;
  o.Position = float4(position.xyz, 1);
  o.Coord = float3(0.5, 0.25, 1);
  return o;
}
Out4 Four(float4 position : POSITION) {
  Out4 o;
  o.Position = float4(position.xyz, 1);
  o.Coord = float4(0.5, 0.25, 1, 0.5);
  return o;
}

float4 ShowCoordinate(float4 coord : TEXCOORD0) : COLOR { return coord; }

technique One {
  pass P0 {
    VertexShader = compile vs_2_0 One();
    PixelShader = compile ps_2_0 ShowCoordinate();
  }
}
technique Two {
  pass P0 {
    VertexShader = compile vs_2_0 Two();
    PixelShader = compile ps_2_0 ShowCoordinate();
  }
}
technique Three {
  pass P0 {
    VertexShader = compile vs_2_0 Three();
    PixelShader = compile ps_2_0 ShowCoordinate();
  }
}
technique Four {
  pass P0 {
    VertexShader = compile vs_2_0 Four();
    PixelShader = compile ps_2_0 ShowCoordinate();
  }
}
