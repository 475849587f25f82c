// Cel shading: lighting quantised through a ramp texture, outline by backface extrusion.
float4x4 WorldViewProj : WORLDVIEWPROJECTION;
float4x4 WorldIT : WORLDINVERSETRANSPOSE;
float3 LightDir = {0.5, 0.8, -0.3};
float OutlineWidth = 0.02;
float4 OutlineColor = {0, 0, 0, 1};
float4 BaseColor = {0.9, 0.4, 0.2, 1};
texture RampTexture;
sampler1D Ramp = sampler_state { Texture = <RampTexture>; MinFilter = Point; MagFilter = Point; AddressU = Clamp; };
sampler2D Ramp2D = sampler_state { Texture = <RampTexture>; MinFilter = Point; MagFilter = Point; AddressU = Clamp; };

struct V2P { float4 pos : POSITION; half light : TEXCOORD0; };

V2P ToonVS(float4 pos : POSITION, float3 normal : NORMAL) {
    V2P o;
    o.pos = mul(pos, WorldViewProj);
    float3 n = normalize(mul(normal, (float3x3)WorldIT));
    o.light = max(0.0h, dot(n, normalize(LightDir)));
    return o;
}

half4 ToonPS(V2P i) : COLOR { return BaseColor * tex2D(Ramp2D, half2(i.light, 0.5h)); }

float4 OutlineVS(float4 pos : POSITION, float3 normal : NORMAL) : POSITION {
    return mul(float4(pos.xyz + normal * OutlineWidth, 1), WorldViewProj);
}

float4 OutlinePS() : COLOR { return OutlineColor; }

technique Toon {
    pass Outline {
        CullMode = CW;
        VertexShader = compile vs_1_1 OutlineVS();
        PixelShader = compile ps_1_1 OutlinePS();
    }
    pass Shade {
        CullMode = CCW;
        VertexShader = compile vs_1_1 ToonVS();
        PixelShader = compile ps_2_0 ToonPS();
    }
}
