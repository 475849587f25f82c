// Zoom blur towards a centre point, the number of samples fixed by a macro.
#define NUM_SAMPLES 12
#define WEIGHT(i) (1.0 - (i) / (float)NUM_SAMPLES)

float2 Center = {0.5, 0.5};
float BlurStart = 1.0f;
float BlurWidth = -0.1;
texture SceneMap;
sampler SceneSampler = sampler_state { texture = <SceneMap>; AddressU = CLAMP; AddressV = CLAMP; MIPFILTER = NONE; MINFILTER = LINEAR; MAGFILTER = LINEAR; };

float4 RadialBlurPS(float2 UV : TEXCOORD0, uniform int nsamples) : COLOR {
    UV -= Center;
    float4 c = 0;
    float total = 0;
    for (int i = 0; i < nsamples; i++) {
        float scale = BlurStart + BlurWidth * (i / (float)(nsamples - 1));
        c += tex2D(SceneSampler, UV * scale + Center) * WEIGHT(i);
        total += WEIGHT(i);
    }
    return c / total;
}

technique RadialBlur {
    pass p0 {
        VertexShader = null;
        PixelShader = compile ps_2_0 RadialBlurPS(NUM_SAMPLES);
        ZEnable = false;
        ZWriteEnable = false;
        AlphaBlendEnable = false;
        CullMode = NONE;
    }
}
