// Tangent-space normal mapping with a specular map.
float4x4 World : WORLD;
float4x4 View : VIEW;
float4x4 Projection : PROJECTION;
float3 LightDirection : DIRECTION = float3(0.577, -0.577, 0.577);
float3 CameraPosition : CAMERAPOSITION;
float4 LightColor = {1, 0.95, 0.9, 1};
float SpecularPower = 32;

texture DiffuseMap;
texture NormalMap;
sampler DiffuseSampler = sampler_state { Texture = <DiffuseMap>; MinFilter = Anisotropic; MagFilter = Linear; MipFilter = Linear; MaxAnisotropy = 8; };
sampler NormalSampler = sampler_state { Texture = <NormalMap>; MinFilter = Linear; MagFilter = Linear; MipFilter = Linear; };

struct VS_INPUT {
    float4 Position : POSITION0;
    float3 Normal : NORMAL0;
    float3 Tangent : TANGENT0;
    float3 Binormal : BINORMAL0;
    float2 TexCoord : TEXCOORD0;
};

struct VS_OUTPUT {
    float4 Position : POSITION0;
    float2 TexCoord : TEXCOORD0;
    float3 LightTS : TEXCOORD1;
    float3 ViewTS : TEXCOORD2;
};

VS_OUTPUT NormalMapVS(VS_INPUT input) {
    VS_OUTPUT output;
    float4 worldPosition = mul(input.Position, World);
    output.Position = mul(mul(worldPosition, View), Projection);
    float3x3 worldToTangent;
    worldToTangent[0] = mul(input.Tangent, (float3x3)World);
    worldToTangent[1] = mul(input.Binormal, (float3x3)World);
    worldToTangent[2] = mul(input.Normal, (float3x3)World);
    output.LightTS = mul(worldToTangent, -LightDirection);
    output.ViewTS = mul(worldToTangent, CameraPosition - worldPosition.xyz);
    output.TexCoord = input.TexCoord;
    return output;
}

float4 NormalMapPS(VS_OUTPUT input) : COLOR0 {
    float3 n = normalize(tex2D(NormalSampler, input.TexCoord).xyz * 2.0 - 1.0);
    float3 l = normalize(input.LightTS);
    float3 v = normalize(input.ViewTS);
    float3 h = normalize(l + v);
    float4 diffuse = tex2D(DiffuseSampler, input.TexCoord);
    float nl = saturate(dot(n, l));
    float spec = pow(saturate(dot(n, h)), SpecularPower) * diffuse.a;
    return float4(diffuse.rgb * LightColor.rgb * nl + spec * LightColor.rgb, 1);
}

technique NormalMapping {
    pass Pass0 {
        VertexShader = compile vs_2_0 NormalMapVS();
        PixelShader = compile ps_2_0 NormalMapPS();
    }
}
