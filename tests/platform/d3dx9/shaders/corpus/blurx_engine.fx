// Horizontal blur of texture stage 0 at the engine's inverse screen width, in the built-in effects' style.
float InvScreenW : INVSCREENW;
float Alpha : ALPHA = 1.0;
sampler2D Stage0 : register(s0);

float4 BlurX(float2 uv : TEXCOORD0) : COLOR {
    float4 c = tex2D(Stage0, uv) * 0.4;
    c += tex2D(Stage0, uv + float2(InvScreenW * 1.5, 0)) * 0.2;
    c += tex2D(Stage0, uv - float2(InvScreenW * 1.5, 0)) * 0.2;
    c += tex2D(Stage0, uv + float2(InvScreenW * 3.5, 0)) * 0.1;
    c += tex2D(Stage0, uv - float2(InvScreenW * 3.5, 0)) * 0.1;
    c.a *= Alpha;
    return c;
}

technique T0 {
    pass P0 {
        CullMode = None;
        ZEnable = False;
        AlphaBlendEnable = False;
        PixelShader = compile ps_2_0 BlurX();
    }
}
