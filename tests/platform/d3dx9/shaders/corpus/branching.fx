// Static branches on bool parameters, an int loop count and a float4 array, in ps_3_0 and a ps_2_0 fallback.
bool UseTexture = true;
bool Invert = false;
int Taps = 4;
float4 Kernel[8];
float4 Tint : VAR2 = 1;
sampler2D Tex : register(s0);

float4 Shade(float2 uv, uniform bool dynamicLoop) {
    float4 c = UseTexture ? tex2D(Tex, uv) : Tint;
    if (dynamicLoop) {
        for (int i = 0; i < Taps; i++) c += tex2D(Tex, uv + Kernel[i].xy) * Kernel[i].z;
    }
    if (Invert) c.rgb = 1 - c.rgb;
    return c * Tint;
}

float4 PS3(float2 uv : TEXCOORD0) : COLOR { return Shade(uv, true); }
float4 PS2(float2 uv : TEXCOORD0) : COLOR { return Shade(uv, false); }

technique SM3 { pass { PixelShader = compile ps_3_0 PS3(); } }
technique SM2 { pass { PixelShader = compile ps_2_0 PS2(); } }
