// Bloom in four techniques: bright pass, horizontal and vertical blur, combine.
#define SAMPLE_COUNT 9

float2 TexelSize = float2(1.0 / 512.0, 1.0 / 512.0);
float BloomThreshold = 0.7;
float BloomIntensity = 1.25;
float BaseIntensity = 1.0;
float BloomSaturation = 1.0;
float BaseSaturation = 1.0;

static const float Weights[SAMPLE_COUNT] = {
    0.0162162162, 0.0540540541, 0.1216216216, 0.1945945946, 0.2270270270,
    0.1945945946, 0.1216216216, 0.0540540541, 0.0162162162
};

texture SceneTexture;
texture BloomTexture;

sampler SceneSampler = sampler_state { Texture = <SceneTexture>; MinFilter = LINEAR; MagFilter = LINEAR; MipFilter = NONE; AddressU = CLAMP; AddressV = CLAMP; };
sampler BloomSampler = sampler_state { Texture = <BloomTexture>; MinFilter = LINEAR; MagFilter = LINEAR; MipFilter = NONE; AddressU = CLAMP; AddressV = CLAMP; };

float4 BrightPassPS(float2 uv : TEXCOORD0) : COLOR0 {
    float4 c = tex2D(SceneSampler, uv);
    return saturate((c - BloomThreshold) / (1 - BloomThreshold));
}

float4 Blur(float2 uv, float2 direction) {
    float4 sum = 0;
    for (int i = 0; i < SAMPLE_COUNT; i++)
        sum += tex2D(SceneSampler, uv + direction * (i - SAMPLE_COUNT / 2) * TexelSize) * Weights[i];
    return sum;
}

float4 BlurHorizontalPS(float2 uv : TEXCOORD0) : COLOR0 { return Blur(uv, float2(1, 0)); }
float4 BlurVerticalPS(float2 uv : TEXCOORD0) : COLOR0 { return Blur(uv, float2(0, 1)); }

float4 AdjustSaturation(float4 color, float saturation) {
    float grey = dot(color.rgb, float3(0.3, 0.59, 0.11));
    return lerp(grey, color, saturation);
}

float4 CombinePS(float2 uv : TEXCOORD0) : COLOR0 {
    float4 bloom = AdjustSaturation(tex2D(BloomSampler, uv), BloomSaturation) * BloomIntensity;
    float4 base = AdjustSaturation(tex2D(SceneSampler, uv), BaseSaturation) * BaseIntensity;
    base *= (1 - saturate(bloom));
    return base + bloom;
}

technique BrightPass { pass P0 { PixelShader = compile ps_2_0 BrightPassPS(); } }
technique BlurHorizontal { pass P0 { PixelShader = compile ps_2_0 BlurHorizontalPS(); } }
technique BlurVertical { pass P0 { PixelShader = compile ps_2_0 BlurVerticalPS(); } }
technique Combine { pass P0 { PixelShader = compile ps_2_0 CombinePS(); ZEnable = FALSE; } }
