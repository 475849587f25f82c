// Per-vertex lighting for 1 to 4 lights: one compiled vertex shader per count, chosen by a parameter.
float4x4 WorldViewProj : WORLDVIEWPROJECTION;
float4x4 World : WORLD;
float3 LightDir[4] = { {0, -1, 0}, {1, 0, 0}, {0, 0, 1}, {-1, 0, 0} };
float4 LightColor[4] = { {1, 1, 1, 1}, {1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1} };
float4 Ambient = 0.1;
int NumLights = 2;

struct VSOut { float4 Position : POSITION; float4 Diffuse : COLOR0; };

VSOut LightVS(float4 position : POSITION, float3 normal : NORMAL, uniform int lights) {
    VSOut o;
    o.Position = mul(position, WorldViewProj);
    float3 n = normalize(mul(normal, (float3x3)World));
    float4 c = Ambient;
    for (int i = 0; i < lights; i++)
        c += LightColor[i] * max(0, dot(n, -LightDir[i]));
    o.Diffuse = saturate(c);
    return o;
}

VertexShader LightShaders[4] = {
    compile vs_2_0 LightVS(1),
    compile vs_2_0 LightVS(2),
    compile vs_2_0 LightVS(3),
    compile vs_2_0 LightVS(4)
};

technique Lit {
    pass P0 {
        VertexShader = (LightShaders[NumLights - 1]);
        PixelShader = NULL;
        ColorOp[0] = SelectArg1;
        ColorArg1[0] = Diffuse;
        AlphaOp[0] = SelectArg1;
        AlphaArg1[0] = Diffuse;
        ColorOp[1] = Disable;
    }
}
