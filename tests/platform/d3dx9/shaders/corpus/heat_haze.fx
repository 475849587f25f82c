// Heat distortion: a scrolling noise texture offsets the lookup of the scene.
float Time : TIME;
float Strength : VAR1 = 0.01;
float WaveFreq : WAVEFREQ1;
texture NoiseTexture < string SasResourceAddress = "noise.png"; >;
sampler2D Scene : register(s0);
sampler2D Noise = sampler_state { Texture = <NoiseTexture>; AddressU = Wrap; AddressV = Wrap; MinFilter = Linear; MagFilter = Linear; };

float4 HeatPS(float2 uv : TEXCOORD0) : COLOR {
    float2 n = tex2D(Noise, uv * 2 + float2(0, Time * 0.1)).rg * 2 - 1;
    float2 offset = n * Strength * (1 + WaveFreq) * (1 - uv.y);
    return tex2D(Scene, uv + offset);
}

technique Heat { pass p0 { AlphaBlendEnable = false; PixelShader = compile ps_2_0 HeatPS(); } }
