// An assembly shader held in a variable is refused like one written in the pass; the HLSL technique runs.
VertexShader AsmVs = asm { vs_1_1 dcl_position v0 mov oPos, v0 };

float4 PS() : COLOR { return float4(0, 1, 0, 1); }

technique Assembly { pass { VertexShader = <AsmVs>; PixelShader = compile ps_2_0 PS(); } }
technique Hlsl { pass { PixelShader = compile ps_2_0 PS(); } }
