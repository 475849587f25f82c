// Grey, sepia and a free colour matrix, one technique each.
float3x3 ColorMatrix = { 0.393, 0.769, 0.189,
                         0.349, 0.686, 0.168,
                         0.272, 0.534, 0.131 };
float Amount <float UIMin = 0; float UIMax = 1;> = 1;
sampler2D Source : register(s0) = sampler_state { MinFilter = LINEAR; MagFilter = LINEAR; };

float4 GreyPS(float2 uv : TEXCOORD0) : COLOR {
    float4 c = tex2D(Source, uv);
    float g = dot(c.rgb, float3(0.299, 0.587, 0.114));
    return float4(lerp(c.rgb, g.xxx, Amount), c.a);
}

float4 SepiaPS(float2 uv : TEXCOORD0) : COLOR {
    float4 c = tex2D(Source, uv);
    float3 s = mul(ColorMatrix, c.rgb);
    return float4(lerp(c.rgb, s, Amount), c.a);
}

float4 MatrixPS(float2 uv : TEXCOORD0) : COLOR {
    float4 c = tex2D(Source, uv);
    return float4(mul(c.rgb, ColorMatrix), c.a);
}

technique Grey { pass { PixelShader = compile ps_1_4 GreyPS(); } }
technique Sepia { pass { PixelShader = compile ps_2_0 SepiaPS(); } }
technique Matrix { pass { PixelShader = compile ps_2_0 MatrixPS(); } }
