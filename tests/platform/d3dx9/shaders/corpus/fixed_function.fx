// No shaders at all: texture stages, lighting and material states only.
texture BaseTexture;
texture DetailTexture;
float4 MaterialColor = {1, 1, 1, 1};

technique FixedFunction {
    pass P0 {
        Lighting = TRUE;
        LightEnable[0] = TRUE;
        MaterialDiffuse = <MaterialColor>;
        SpecularEnable = false;
        Texture[0] = <BaseTexture>;
        Texture[1] = <DetailTexture>;
        ColorOp[0] = Modulate;
        ColorArg1[0] = Texture;
        ColorArg2[0] = Diffuse;
        AlphaOp[0] = SelectArg1;
        AlphaArg1[0] = Texture;
        ColorOp[1] = AddSigned;
        ColorArg1[1] = Texture;
        ColorArg2[1] = Current;
        TexCoordIndex[1] = 0;
        MinFilter[0] = Linear;
        MagFilter[0] = Linear;
        MipFilter[0] = Linear;
        AddressU[1] = Wrap;
        ColorOp[2] = Disable;
        VertexShader = NULL;
        PixelShader = NULL;
    }
}
