// Device overhead against raw OpenGL doing the same work in the same run, on the same kind of context:
//   fullscreen_quads: 10 full-screen textured, blended quads per frame into a 1280 x 720 target;
//   small_quads: 5,000 small quads per frame, each after a state change (texture factor / uniform colour).
// Prints `name: value` lines; values are device time / raw GL time.
#include <epoxy/gl.h>

#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "platform/d3d9/d3d9.h"
#include "platform/system/gl_context.h"

namespace {

constexpr int kWidth = 1280, kHeight = 720;
constexpr int kFullscreenQuads = 10, kSmallQuads = 5000, kSmallSize = 8;
constexpr int kWarmupFrames = 3, kFrames = 8, kBatches = 3;

struct Vertex {
  float x, y, z, rhw;
  D3DCOLOR color;
  float u, v;
};

// Pre-transformed vertices of the quads: the full-screen one first, then the small ones, 4 each (strips).
std::vector<Vertex> QuadVertices() {
  std::vector<Vertex> vertices;
  auto quad = [&](float x0, float y0, float x1, float y1) {
    vertices.push_back({x0, y0, 0, 1, 0xFFFFFFFF, 0, 0});
    vertices.push_back({x1, y0, 0, 1, 0xFFFFFFFF, 1, 0});
    vertices.push_back({x0, y1, 0, 1, 0xFFFFFFFF, 0, 1});
    vertices.push_back({x1, y1, 0, 1, 0xFFFFFFFF, 1, 1});
  };
  quad(-0.5f, -0.5f, kWidth - 0.5f, kHeight - 0.5f);
  for (int i = 0; i < kSmallQuads; ++i) {
    float x = static_cast<float>((i * kSmallSize) % (kWidth - kSmallSize));
    float y = static_cast<float>((i * 7) % (kHeight - kSmallSize));
    quad(x - 0.5f, y - 0.5f, x + kSmallSize - 0.5f, y + kSmallSize - 0.5f);
  }
  return vertices;
}

std::vector<DWORD> Checker() {
  std::vector<DWORD> texels(256 * 256);
  for (int i = 0; i < 256 * 256; ++i) texels[i] = ((i / 256 + i % 256) & 16) ? 0x80FF8040 : 0xC0204080;
  return texels;
}

D3DCOLOR FactorOf(int i) { return 0xFF000000 | static_cast<DWORD>(i * 2654435761u) >> 8; }

// Seconds per frame: the best of kBatches batches of kFrames frames, after kWarmupFrames; the best batch is the
// one least disturbed by other work on the machine. `finish` waits for the GPU.
double TimeFrames(const std::function<void()>& frame, const std::function<void()>& finish) {
  for (int i = 0; i < kWarmupFrames; ++i) frame();
  finish();
  double best = 0;
  for (int batch = 0; batch < kBatches; ++batch) {
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kFrames; ++i) frame();
    finish();
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / kFrames;
    if (batch == 0 || seconds < best) best = seconds;
  }
  return best;
}

// ---- Raw OpenGL: what a minimal hand-written program does for the same pictures. ----

GLuint Compile(GLenum type, const char* source) {
  GLuint shader = glCreateShader(type);
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  return shader;
}

struct RawTimes {
  double Fullscreen = 0, Small = 0;
};

RawTimes RunRawGL() {
  std::unique_ptr<GLContext> context = GLContext::CreateHeadless();
  if (!context) return {};
  const char* vs = R"(#version 330 core
in vec4 position; in vec2 uv; out vec2 coord;
uniform vec2 size;
void main() {
  coord = uv;
  gl_Position = vec4((position.x + 0.5) / size.x * 2.0 - 1.0, (position.y + 0.5) / size.y * 2.0 - 1.0, 0.0, 1.0);
})";
  const char* fs = R"(#version 330 core
in vec2 coord; out vec4 color; uniform sampler2D image; uniform vec4 factor;
void main() { color = texture(image, coord) * factor; })";
  GLuint program = glCreateProgram();
  glAttachShader(program, Compile(GL_VERTEX_SHADER, vs));
  glAttachShader(program, Compile(GL_FRAGMENT_SHADER, fs));
  glBindAttribLocation(program, 0, "position");
  glBindAttribLocation(program, 1, "uv");
  glLinkProgram(program);
  glUseProgram(program);
  glUniform2f(glGetUniformLocation(program, "size"), kWidth, kHeight);
  GLint factor = glGetUniformLocation(program, "factor");

  GLuint vao, vbo, texture, target, framebuffer;
  glGenVertexArrays(1, &vao);
  glBindVertexArray(vao);
  std::vector<Vertex> vertices = QuadVertices();
  glGenBuffers(1, &vbo);
  glBindBuffer(GL_ARRAY_BUFFER, vbo);
  glBufferData(GL_ARRAY_BUFFER, vertices.size() * sizeof(Vertex), vertices.data(), GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex), nullptr);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, u)));
  std::vector<DWORD> texels = Checker();
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 256, 256, 0, GL_BGRA, GL_UNSIGNED_BYTE, texels.data());
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glGenTextures(1, &target);
  glBindTexture(GL_TEXTURE_2D, target);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kWidth, kHeight, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
  glGenFramebuffers(1, &framebuffer);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target, 0);
  glBindTexture(GL_TEXTURE_2D, texture);
  glViewport(0, 0, kWidth, kHeight);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  std::vector<DWORD> readBack(kWidth * kHeight);
  auto finish = [&] { glReadPixels(0, 0, kWidth, kHeight, GL_BGRA, GL_UNSIGNED_BYTE, readBack.data()); };
  RawTimes times;
  times.Fullscreen = TimeFrames(
      [&] {
        glClear(GL_COLOR_BUFFER_BIT);
        glUniform4f(factor, 1, 1, 1, 1);
        for (int i = 0; i < kFullscreenQuads; ++i) glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
      },
      finish);
  times.Small = TimeFrames(
      [&] {
        glClear(GL_COLOR_BUFFER_BIT);
        for (int i = 0; i < kSmallQuads; ++i) {
          D3DCOLOR c = FactorOf(i);
          glUniform4f(factor, ((c >> 16) & 255) / 255.0f, ((c >> 8) & 255) / 255.0f, (c & 255) / 255.0f, 1.0f);
          glDrawArrays(GL_TRIANGLE_STRIP, 4 + 4 * i, 4);
        }
      },
      finish);
  return times;
}

// ---- The device: the same pictures through Direct3D 9 calls. ----

RawTimes RunDevice() {
  IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
  D3DPRESENT_PARAMETERS pp{};
  pp.BackBufferWidth = kWidth;
  pp.BackBufferHeight = kHeight;
  pp.BackBufferFormat = D3DFMT_X8R8G8B8;
  pp.Windowed = TRUE;
  pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
  IDirect3DDevice9* device = nullptr;
  if (!d3d || FAILED(d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, nullptr, 0, &pp, &device))) return {};

  IDirect3DTexture9* targetTexture = nullptr;
  device->CreateTexture(kWidth, kHeight, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &targetTexture,
                        nullptr);
  IDirect3DSurface9* target = nullptr;
  targetTexture->GetSurfaceLevel(0, &target);
  IDirect3DSurface9* readBack = nullptr;
  device->CreateOffscreenPlainSurface(kWidth, kHeight, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &readBack, nullptr);
  IDirect3DTexture9* texture = nullptr;
  device->CreateTexture(256, 256, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr);
  std::vector<DWORD> texels = Checker();
  D3DLOCKED_RECT locked;
  texture->LockRect(0, &locked, nullptr, 0);
  std::memcpy(locked.pBits, texels.data(), texels.size() * 4);
  texture->UnlockRect(0);
  std::vector<Vertex> vertices = QuadVertices();
  IDirect3DVertexBuffer9* buffer = nullptr;
  device->CreateVertexBuffer(static_cast<UINT>(vertices.size() * sizeof(Vertex)), D3DUSAGE_WRITEONLY, 0,
                             D3DPOOL_MANAGED, &buffer, nullptr);
  void* data = nullptr;
  buffer->Lock(0, 0, &data, 0);
  std::memcpy(data, vertices.data(), vertices.size() * sizeof(Vertex));
  buffer->Unlock();

  device->SetRenderTarget(0, target);
  device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
  device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  device->SetRenderState(D3DRS_LIGHTING, FALSE);
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
  device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
  device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_TFACTOR);
  device->SetTexture(0, texture);
  device->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1);
  device->SetStreamSource(0, buffer, 0, sizeof(Vertex));
  auto finish = [&] { device->GetRenderTargetData(target, readBack); };
  RawTimes times;
  times.Fullscreen = TimeFrames(
      [&] {
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
        device->BeginScene();
        device->SetRenderState(D3DRS_TEXTUREFACTOR, 0xFFFFFFFF);
        for (int i = 0; i < kFullscreenQuads; ++i) device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
        device->EndScene();
      },
      finish);
  times.Small = TimeFrames(
      [&] {
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
        device->BeginScene();
        for (int i = 0; i < kSmallQuads; ++i) {
          device->SetRenderState(D3DRS_TEXTUREFACTOR, FactorOf(i));
          device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 4 + 4 * i, 2);
        }
        device->EndScene();
      },
      finish);
  device->SetStreamSource(0, nullptr, 0, 0);
  device->SetTexture(0, nullptr);
  buffer->Release();
  texture->Release();
  readBack->Release();
  target->Release();
  targetTexture->Release();
  device->Release();
  d3d->Release();
  return times;
}

} // namespace

int main() {
  RawTimes raw = RunRawGL();
  RawTimes device = RunDevice();
  if (raw.Fullscreen <= 0 || device.Fullscreen <= 0) {
    std::fprintf(stderr, "no headless OpenGL context\n");
    return 1;
  }
  std::printf("fullscreen_quads_raw_ms: %.3f\n", raw.Fullscreen * 1000);
  std::printf("fullscreen_quads_ratio: %.3f\n", device.Fullscreen / raw.Fullscreen);
  std::printf("small_quads_raw_ms: %.3f\n", raw.Small * 1000);
  std::printf("small_quads_ratio: %.3f\n", device.Small / raw.Small);
  return 0;
}
