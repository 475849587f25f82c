// Depth of field: blend a sharp and a blurred image by the distance from the focal plane.
float FocalDistance = 0.5;
float FocalRange = 0.2;
float2 BlurOffsets[8] = { {-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1} };
float2 Texel = {0.0015625, 0.0020833};
texture SceneTex;
texture DepthTex;
sampler SceneSamp = sampler_state { Texture = <SceneTex>; MagFilter = Linear; MinFilter = Linear; AddressU = Clamp; AddressV = Clamp; };
sampler DepthSamp = sampler_state { Texture = <DepthTex>; MagFilter = Point; MinFilter = Point; AddressU = Clamp; AddressV = Clamp; };

float4 DofPS(float2 uv : TEXCOORD0) : COLOR {
    float4 sharp = tex2D(SceneSamp, uv);
    float4 blurred = sharp;
    for (int i = 0; i < 8; i++) blurred += tex2D(SceneSamp, uv + BlurOffsets[i] * Texel * 2);
    blurred /= 9;
    float depth = tex2D(DepthSamp, uv).r;
    float blur = saturate(abs(depth - FocalDistance) / FocalRange);
    return lerp(sharp, blurred, blur);
}

technique DepthOfField { pass P0 { ZEnable = false; PixelShader = compile ps_2_0 DofPS(); } }
