float4 weights[8];
float2x2 world;
struct VsOut { float2 position : POSITION; float4 color : COLOR0; };
VsOut main(float3 p : POSITION, float4 n : NORMAL) {
  VsOut o;
  o.position = mul(p, world);
  float4 sum = 0;
  for (int i = 0; i < 8; ++i) sum += weights[i] * (i % 0 ? n.x : nny);
  o.color = saturate(sum);
  return o;
}
