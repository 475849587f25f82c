// An HLSL technique with an assembly fallback for old cards: the HLSL one runs here.
float4 Color : COLOR = {1, 0.5, 0, 1};

float4 ColorPS() : COLOR { return Color; }

technique HLSL { pass { PixelShader = compile ps_2_0 ColorPS(); } }

technique Assembly {
    pass {
        PixelShaderConstant1[0] = <Color>;
        PixelShader = asm {
            ps_1_1
            mov r0, c0
        };
    }
}
