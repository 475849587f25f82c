#ifndef LIGHTING_FXH
#define LIGHTING_FXH

#define SPECULAR 1

struct Material {
    float4 Diffuse;
    float4 Specular;
    float Power;
};

float3 Diffuse(float3 n, float3 l) { return saturate(dot(n, l)); }

#if SPECULAR
float Specular(float3 n, float3 h, float power) { return pow(saturate(dot(n, h)), power); }
#endif

#endif
