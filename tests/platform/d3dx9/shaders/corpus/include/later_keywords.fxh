// Helpers of an included file, named with words later HLSL reserves.
float Snorm(float snorm)
{
  float cbuffer = snorm;
  float tbuffer = cbuffer * 2;
  return tbuffer;
}

float Unorm(float unorm)
{
  float sample = unorm;
  return sample;
}
