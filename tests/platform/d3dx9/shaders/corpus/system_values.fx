// Pixel positions and faces with every qualifier, width and spelling, also as struct members: VPOS is the pixel's position (no centre offset).
float4 Narrow(in float2 p : VPOS) : COLOR { return float4(p / 16, 0, 1); }
float4 Wide(float4 p : VPOS) : COLOR { return float4(p.xy / 16, 0, 1); }
float4 Scaled(uniform float scale, in float2 p : VPOS) : COLOR { return float4(p * scale, 0, 1); }
float4 Face(in float f : VFACE) : COLOR { return f > 0 ? float4(0, 1, 0, 1) : float4(1, 0, 0, 1); }
float4 LowerCase(float2 p : vPos) : COLOR { return float4(p / 16, 0, 1); }

struct PixelInput
{
  float2 position : VPOS;
  float face : VFACE;
};
float4 Members(in PixelInput i) : COLOR { return float4(i.position / 16, i.face, 1); }

technique In { pass { PixelShader = compile ps_3_0 Narrow(); } }
technique Vector { pass { PixelShader = compile ps_3_0 Wide(); } }
technique Uniform { pass { PixelShader = compile ps_3_0 Scaled(1.0 / 16); } }
technique Facing { pass { PixelShader = compile ps_3_0 Face(); } }
technique Lower { pass { PixelShader = compile ps_3_0 LowerCase(); } }
technique Struct { pass { PixelShader = compile ps_3_0 Members(); } }
