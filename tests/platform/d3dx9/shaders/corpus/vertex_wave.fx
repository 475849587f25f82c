// A flag waving in the vertex shader, shaded by the fixed-function pixel stages.
#pragma pack_matrix(row_major)
matrix WVP : WorldViewProjection;
float Time : TIME = 0;
float Amplitude = 0.1;
float Frequency = 3.1415;
texture FlagTexture;

struct VS_OUT { float4 Pos : POSITION; float4 Diff : COLOR0; float2 Tex : TEXCOORD0; float Fog : FOG; };

VS_OUT WaveVS(float4 Pos : POSITION, float2 Tex : TEXCOORD0) {
    VS_OUT Out = (VS_OUT)0;
    float wave = sin(Pos.x * Frequency + Time * 4) * Amplitude * Tex.x;
    Pos.z += wave;
    Out.Pos = mul(Pos, WVP);
    Out.Diff = 0.75 + wave * 2;
    Out.Diff.a = 1;
    Out.Tex = Tex;
    Out.Fog = 1 - saturate(Out.Pos.z / 100);
    return Out;
}

technique Wave {
    pass P0 {
        VertexShader = compile vs_1_1 WaveVS();
        Texture[0] = <FlagTexture>;
        ColorOp[0] = Modulate;
        ColorArg1[0] = Texture;
        ColorArg2[0] = Diffuse;
        CullMode = None;
    }
}
