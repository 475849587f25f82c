// Edge detection with Sobel kernels on luminance.
float2 PixelSize = {1.0 / 640, 1.0 / 480};
float EdgeThreshold = 0.2;
sampler Image : register(s0);

static const float3x3 Gx = { -1, 0, 1, -2, 0, 2, -1, 0, 1 };
static const float3x3 Gy = { -1, -2, -1, 0, 0, 0, 1, 2, 1 };

float Lum(float2 uv) { return dot(tex2D(Image, uv).rgb, float3(0.3, 0.59, 0.11)); }

float4 SobelPS(float2 uv : TEXCOORD0) : COLOR {
    float sx = 0, sy = 0;
    [unroll] for (int y = -1; y <= 1; ++y) {
        [unroll] for (int x = -1; x <= 1; ++x) {
            float l = Lum(uv + float2(x, y) * PixelSize);
            sx += l * Gx[y + 1][x + 1];
            sy += l * Gy[y + 1][x + 1];
        }
    }
    float edge = sqrt(sx * sx + sy * sy);
    return edge > EdgeThreshold ? float4(0, 0, 0, 1) : tex2D(Image, uv);
}

technique Edges { pass { PixelShader = compile ps_3_0 SobelPS(); } }
