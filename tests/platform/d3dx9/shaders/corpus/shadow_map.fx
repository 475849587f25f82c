// Shadow mapping: depth from the light, then a projected lookup with a bias and 4-tap filtering.
float4x4 World : WORLD;
float4x4 ViewProj : VIEWPROJECTION;
float4x4 LightViewProj;
float ShadowBias = 0.0015;
float ShadowMapSize = 1024;
texture ShadowMap;
sampler2D ShadowSampler = sampler_state { Texture = <ShadowMap>; MinFilter = Point; MagFilter = Point; MipFilter = None; AddressU = Border; AddressV = Border; BorderColor = 0xFFFFFFFF; };

void DepthVS(float4 p : POSITION, out float4 oPos : POSITION, out float2 depth : TEXCOORD0) {
    oPos = mul(mul(p, World), LightViewProj);
    depth = oPos.zw;
}
float4 DepthPS(float2 depth : TEXCOORD0) : COLOR { return depth.x / depth.y; }

void SceneVS(float4 p : POSITION, float3 n : NORMAL, out float4 oPos : POSITION, out float4 light : TEXCOORD0,
             out float3 normal : TEXCOORD1) {
    float4 world = mul(p, World);
    oPos = mul(world, ViewProj);
    light = mul(world, LightViewProj);
    normal = mul(n, (float3x3)World);
}

float4 ScenePS(float4 light : TEXCOORD0, float3 normal : TEXCOORD1) : COLOR {
    float2 uv = light.xy / light.w * float2(0.5, -0.5) + 0.5;
    float depth = light.z / light.w - ShadowBias;
    float texel = 1.0 / ShadowMapSize;
    float lit = 0;
    lit += tex2D(ShadowSampler, uv).r > depth;
    lit += tex2D(ShadowSampler, uv + float2(texel, 0)).r > depth;
    lit += tex2D(ShadowSampler, uv + float2(0, texel)).r > depth;
    lit += tex2D(ShadowSampler, uv + texel).r > depth;
    float3 n = normalize(normal);
    float shade = 0.3 + 0.7 * (lit / 4) * saturate(n.y);
    float4 projected = tex2Dproj(ShadowSampler, light * float4(0.5, -0.5, 1, 1) + float4(0.5, 0.5, 0, 0) * light.w);
    return float4(shade.xxx * (0.9 + 0.1 * projected.r), 1);
}

technique Depth { pass { VertexShader = compile vs_2_0 DepthVS(); PixelShader = compile ps_2_0 DepthPS(); } }
technique Scene { pass { VertexShader = compile vs_2_0 SceneVS(); PixelShader = compile ps_2_0 ScenePS(); } }
