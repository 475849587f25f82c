float4 weights[8];
float4x4 world;
struct VsOut { float4 position : POSITION; float4 color : COLOR0; };
VsOut main(vector<float, 1> p : POSITION, float3 n : NORMAL) {
  VsOut o;
  o.position = mul(p, world);
  float4 sum = 0;
  for (int i = 0; i < 8; ++i) sum += weights[i] * (i % 2 ? n.x : n.y);
  o.color = saturate(sum);
  return o;
}
