// Three techniques: the first uses a function that does not exist, the third is assembly; only the second runs.
float4 Color = { 0, 1, 0, 1 };

float4 BrokenPS() : COLOR { return NoSuchFunction(Color); }
float4 GoodPS() : COLOR { return Color; }

technique Broken { pass { PixelShader = compile ps_2_0 BrokenPS(); } }
technique Good { pass { PixelShader = compile ps_2_0 GoodPS(); } }
technique Assembly { pass { PixelShader = asm { ps_1_1 mov r0, c0 }; } }
