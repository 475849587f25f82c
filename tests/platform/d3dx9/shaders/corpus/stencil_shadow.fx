// Two-sided stencil shadow volume pass and a darkening pass.
float4x4 WorldViewProj : WORLDVIEWPROJECTION;
float4 ShadowColor = {0, 0, 0, 0.5};

float4 VolumeVS(float4 p : POSITION) : POSITION { return mul(p, WorldViewProj); }
float4 VolumePS() : COLOR { return 0; }
float4 ShadePS() : COLOR { return ShadowColor; }

technique ShadowVolume {
    pass Volume {
        VertexShader = compile vs_1_1 VolumeVS();
        PixelShader = compile ps_1_1 VolumePS();
        ColorWriteEnable = 0;
        ZWriteEnable = False;
        ZFunc = Less;
        StencilEnable = True;
        TwoSidedStencilMode = True;
        StencilFunc = Always;
        StencilPass = Keep;
        StencilZFail = Incr;
        Ccw_StencilFunc = Always;
        Ccw_StencilZFail = Decr;
        StencilRef = 1;
        StencilMask = 0xFFFFFFFF;
        StencilWriteMask = 0xffffffff;
        CullMode = None;
    }
    pass Shade {
        VertexShader = NULL;
        PixelShader = compile ps_2_0 ShadePS();
        ColorWriteEnable = Red | Green | Blue | Alpha;
        ZEnable = False;
        StencilFunc = NotEqual;
        StencilRef = 0;
        AlphaBlendEnable = True;
        SrcBlend = SrcAlpha;
        DestBlend = InvSrcAlpha;
    }
}
