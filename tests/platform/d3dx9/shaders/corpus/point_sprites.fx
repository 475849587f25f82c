// Particles as point sprites whose size comes from the vertex shader.
float4x4 ViewProjection : VIEWPROJECTION;
float Time : TIME;
float BaseSize = 16;
texture SpriteTexture;
sampler SpriteSampler = sampler_state { Texture = <SpriteTexture>; MinFilter = Linear; MagFilter = Linear; };

struct Particle { float4 Position : POSITION; float4 Color : COLOR0; float Size : PSIZE; };

Particle ParticleVS(float4 position : POSITION, float4 color : COLOR0, float2 life : TEXCOORD0) {
    Particle p;
    float age = frac(Time * life.y + life.x);
    float4 world = position + float4(0, age * 2, 0, 0);
    p.Position = mul(world, ViewProjection);
    p.Color = float4(color.rgb, color.a * (1 - age));
    p.Size = BaseSize * (1 + age);
    return p;
}

float4 ParticlePS(float4 color : COLOR0, float2 uv : TEXCOORD0) : COLOR { return tex2D(SpriteSampler, uv) * color; }

technique Particles {
    pass P0 {
        PointSpriteEnable = true;
        PointScaleEnable = false;
        AlphaBlendEnable = true;
        SrcBlend = SrcAlpha;
        DestBlend = One;
        ZWriteEnable = false;
        VertexShader = compile vs_1_1 ParticleVS();
        PixelShader = compile ps_2_0 ParticlePS();
    }
}
