// A colour library with its own type names, saved with a byte-order mark.
typedef half4 color4;
typedef float3 vec3;

color4 Tint(color4 c, Matrix m) { return mul(c, m); }
