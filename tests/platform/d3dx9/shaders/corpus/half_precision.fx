// half is float precision: literals (also as the arms of ?:), scalar and vector types, parameters.
half Level = 0.5h;

half4 PS() : COLOR
{
  half h = Level > 0.25h ? 0.25h : 1.0h;
  half2 v = half2(0.5H, 0.75h);
  return half4(h, v, 1.0h);
}

technique Sm2 { pass { PixelShader = compile ps_2_0 PS(); } }
technique Sm3 { pass { PixelShader = compile ps_3_0 PS(); } }
