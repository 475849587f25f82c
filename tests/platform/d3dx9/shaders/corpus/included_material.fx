// Shared lighting code from an include with a Windows path; a struct parameter.
#include "Include\lighting.FXH"
#include "include/Lighting.fxh"

float4x4 WorldViewProj : WORLDVIEWPROJECTION;
float4x4 World : WORLD;
float3 LightDirection : DIRECTION;
float3 CameraPosition : CAMERAPOSITION;
Material Surface = { 0.8, 0.8, 0.8, 1, 1, 1, 1, 1, 20 };

struct Output { float4 p : POSITION; float3 n : TEXCOORD0; float3 v : TEXCOORD1; };

Output VS(float4 p : POSITION, float3 n : NORMAL) {
    Output o;
    o.p = mul(p, WorldViewProj);
    o.n = mul(n, (float3x3)World);
    o.v = CameraPosition - mul(p, World).xyz;
    return o;
}

float4 PS(Output i) : COLOR {
    float3 n = normalize(i.n);
    float3 l = -LightDirection;
    float3 h = normalize(l + normalize(i.v));
    float3 c = Surface.Diffuse.rgb * Diffuse(n, l);
#if SPECULAR
    c += Surface.Specular.rgb * Specular(n, h, Surface.Power);
#endif
    return float4(c, Surface.Diffuse.a);
}

technique Default { pass { VertexShader = compile vs_2_0 VS(); PixelShader = compile ps_2_0 PS(); } }
