// Reinhard tone mapping with exposure and gamma.
float Exposure = 1.0f;
float Gamma = 2.2f;
float WhitePoint = 4.0f;
texture HDRTexture;
sampler2D HDR = sampler_state { Texture = <HDRTexture>; MagFilter = Point; MinFilter = Point; };

float Luminance(float3 c) { return dot(c, float3(0.2126f, 0.7152f, 0.0722f)); }

float4 ToneMapPS(in float2 uv : TEXCOORD0) : COLOR0 {
    float3 c = tex2D(HDR, uv).rgb * exp2(Exposure);
    float l = Luminance(c);
    float mapped = l * (1.0f + l / (WhitePoint * WhitePoint)) / (1.0f + l);
    c *= mapped / max(l, 1e-4f);
    return float4(pow(saturate(c), 1.0f / Gamma), 1.0f);
}

technique ToneMap { pass { VertexShader = NULL; PixelShader = compile ps_2_0 ToneMapPS(); } }
