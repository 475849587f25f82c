// Shader model 3: parallax occlusion mapping with a dynamic loop, tex2Dlod and gradients.
float4x4 WorldViewProjection : WorldViewProjection;
float4x4 WorldInverse : WorldInverse;
float3 EyePos : CAMERAPOSITION;
float HeightScale = 0.05;
int MinSamples = 8;
int MaxSamples = 32;
texture HeightTex;
texture ColorTex;
sampler2D HeightMap = sampler_state { Texture = <HeightTex>; MinFilter = Linear; MagFilter = Linear; MipFilter = Linear; };
sampler2D ColorMap = sampler_state { Texture = <ColorTex>; MinFilter = Linear; MagFilter = Linear; MipFilter = Linear; };

struct VSOutput {
    float4 Position : POSITION;
    float2 UV : TEXCOORD0;
    float3 ViewTS : TEXCOORD1;
};

VSOutput ParallaxVS(float4 p : POSITION, float2 uv : TEXCOORD0, float3 n : NORMAL, float3 t : TANGENT) {
    VSOutput o;
    o.Position = mul(p, WorldViewProjection);
    o.UV = uv;
    float3 eye = mul(float4(EyePos, 1), WorldInverse).xyz - p.xyz;
    float3 b = cross(n, t);
    o.ViewTS = float3(dot(eye, t), dot(eye, b), dot(eye, n));
    return o;
}

float4 ParallaxPS(VSOutput i, float2 pixel : VPOS) : COLOR {
    float3 view = normalize(i.ViewTS);
    int samples = (int)lerp(MaxSamples, MinSamples, saturate(view.z));
    float step = 1.0 / samples;
    float2 delta = -view.xy * HeightScale / (view.z * samples);
    float2 dx = ddx(i.UV), dy = ddy(i.UV);
    float height = 1.0;
    float2 uv = i.UV;
    float surface = tex2Dgrad(HeightMap, uv, dx, dy).r;
    [loop] while (surface < height && height > 0) {
        height -= step;
        uv += delta;
        surface = tex2Dlod(HeightMap, float4(uv, 0, 0)).r;
    }
    float4 color = tex2D(ColorMap, uv);
    if (fmod(pixel.x + pixel.y, 64) < 1) color.rgb *= 0.98;
    return color;
}

technique POM {
    pass P0 {
        VertexShader = compile vs_3_0 ParallaxVS();
        PixelShader = compile ps_3_0 ParallaxPS();
    }
}
