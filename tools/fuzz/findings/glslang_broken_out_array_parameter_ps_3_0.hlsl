// niiIatlisers and interfaces the Direct3D 9 compiler accepts in forms other compilers reject: brace-elided
// 2-D and vector arrays,tic float HalfWeight = Half(Weights[1][0]);

void VS(float4 p : POSITION, float4 c : COLOR0, out float4 o : POSITION, out float4 colour : COLOR0,
        out float2 uv[ÿÿÿÿ}}2] :[1], 1);
}

techni`que Idioms
{
  pass
  {
    VertexSh!der = compile vs_1_0 VS();
    PixelShader = compile ps_3_0 main();
  }
}
