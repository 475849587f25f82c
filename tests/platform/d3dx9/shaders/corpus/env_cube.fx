// Chrome: a cube map reflection with a Fresnel term.
float4x4 WorldViewProj : WORLDVIEWPROJECTION;
float4x4 World : WORLD;
float3 EyePosition : CAMERAPOSITION;
float FresnelBias = 0.1;
float FresnelScale = 0.9;
float FresnelPower = 4;
textureCUBE EnvironmentMap < string SasResourceAddress = "sky.dds"; >;
samplerCUBE EnvironmentSampler = sampler_state {
    Texture = <EnvironmentMap>;
    MinFilter = Linear; MagFilter = Linear; MipFilter = Linear;
    AddressU = Clamp; AddressV = Clamp; AddressW = Clamp;
};

void ChromeVS(float4 position : POSITION, float3 normal : NORMAL,
              out float4 oPosition : POSITION, out float3 oReflect : TEXCOORD0, out float oFresnel : TEXCOORD1) {
    oPosition = mul(position, WorldViewProj);
    float3 worldPosition = mul(position, World).xyz;
    float3 n = normalize(mul(normal, (float3x3)World));
    float3 i = normalize(worldPosition - EyePosition);
    oReflect = reflect(i, n);
    oFresnel = FresnelBias + FresnelScale * pow(1 + dot(i, n), FresnelPower);
}

float4 ChromePS(float3 reflected : TEXCOORD0, float fresnel : TEXCOORD1) : COLOR {
    float4 env = texCUBE(EnvironmentSampler, reflected);
    return lerp(float4(0.2, 0.2, 0.25, 1), env, saturate(fresnel));
}

technique Chrome {
    pass P0 {
        VertexShader = compile vs_1_1 ChromeVS();
        PixelShader = compile ps_2_0 ChromePS();
        CullMode = CCW;
    }
}
