// A fixed-function pass that sets the material and the world transform from parameters.
float4 Emissive = {0, 0.5, 1, 1};
float4x4 Shift = {1, 0, 0, 0,  0, 1, 0, 0,  0, 0, 1, 0,  1, 0, 0, 1};

technique Lit {
  pass {
    Lighting = false;
    LightEnable[0] = false;
    MaterialEmissive = <Emissive>;
    WorldTransform[0] = <Shift>;
    ZEnable = false;
    CullMode = None;
  }
}
