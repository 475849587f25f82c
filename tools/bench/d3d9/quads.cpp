// Device overhead against raw OpenGL doing the same work in the same run, on the same kind of context:
//   fullscreen_quads: 10 full-screen textured, blended quads per frame into a 1280 x 720 target;
//   small_quads: 5,000 small quads per frame, each after a state change (texture factor / uniform colour).
// Both sides stay set up on their own contexts and their batches alternate (raw first in one repetition, the
// device first in the next), so a burst of other work on the machine falls on both. Prints `name: value`
// lines: the median milliseconds per frame of each side, the median of the per-repetition ratios device / raw
// GL, and the spread of those ratios (interquartile range over the median).
// Usage: bench_quads [REPETITIONS] [--batches] (default 15 repetitions); --batches also prints every batch's
// milliseconds a frame and the memory pages the process touched for the first time meanwhile (minor faults), to
// see what a slow batch did differently.
#include <epoxy/egl.h>
#include <malloc.h>
#include <sys/resource.h>
#include <epoxy/gl.h>

#include <algorithm>

#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/d3d9/d3d9.h"
#include "platform/d3d9/d3d9_ext.h"
#include "platform/system/gl_context.h"

namespace {

constexpr int kWidth = 1280, kHeight = 720;
constexpr int kFullscreenQuads = 10, kSmallQuads = 5000, kSmallSize = 8;
constexpr int kWarmupFrames = 3, kFrames = 8;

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

// One side of the comparison: its own context, set up once; each frame draws one of the two pictures.
class Side {
 public:
  virtual ~Side() = default;
  virtual void MakeCurrent() = 0;
  virtual void FullscreenFrame() = 0;
  virtual void SmallFrame() = 0;
  // Waits until the GPU has drawn everything, by reading the target back.
  virtual void Finish() = 0;
};

// ---- Raw OpenGL: what a minimal hand-written program does for the same pictures. ----

GLuint Compile(GLenum type, const char* source) {
  GLuint shader = glCreateShader(type);
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  return shader;
}

class RawGL : public Side {
 public:
  bool Init() {
    context_ = GLContext::CreateHeadless();
    if (!context_) return false;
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
    factor_ = glGetUniformLocation(program, "factor");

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
    readBack_.resize(kWidth * kHeight);
    return true;
  }

  void MakeCurrent() override { context_->MakeCurrent(); }

  void FullscreenFrame() override {
    glClear(GL_COLOR_BUFFER_BIT);
    glUniform4f(factor_, 1, 1, 1, 1);
    for (int i = 0; i < kFullscreenQuads; ++i) glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  }

  void SmallFrame() override {
    glClear(GL_COLOR_BUFFER_BIT);
    for (int i = 0; i < kSmallQuads; ++i) {
      D3DCOLOR c = FactorOf(i);
      glUniform4f(factor_, ((c >> 16) & 255) / 255.0f, ((c >> 8) & 255) / 255.0f, (c & 255) / 255.0f, 1.0f);
      glDrawArrays(GL_TRIANGLE_STRIP, 4 + 4 * i, 4);
    }
  }

  void Finish() override { glReadPixels(0, 0, kWidth, kHeight, GL_BGRA, GL_UNSIGNED_BYTE, readBack_.data()); }

 private:
  std::unique_ptr<GLContext> context_;
  GLint factor_ = -1;
  std::vector<DWORD> readBack_;
};

// ---- The device: the same pictures through Direct3D 9 calls. ----

class Device : public Side {
 public:
  ~Device() override {
    if (!device_) return;
    MakeCurrent();
    device_->SetStreamSource(0, nullptr, 0, 0);
    device_->SetTexture(0, nullptr);
    buffer_->Release();
    texture_->Release();
    readBack_->Release();
    target_->Release();
    targetTexture_->Release();
    device_->Release();
    d3d_->Release();
  }

  bool Init() {
    d3d_ = Direct3DCreate9(D3D_SDK_VERSION);
    D3DPRESENT_PARAMETERS pp = D3D9HeadlessParameters(kWidth, kHeight);
    if (!d3d_ || FAILED(d3d_->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, nullptr, 0, &pp, &device_))) return false;
    // The device keeps its context current and never switches back itself; the benchmark does.
    display_ = eglGetCurrentDisplay();
    context_ = eglGetCurrentContext();

    device_->CreateTexture(kWidth, kHeight, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT,
                           &targetTexture_, nullptr);
    targetTexture_->GetSurfaceLevel(0, &target_);
    device_->CreateOffscreenPlainSurface(kWidth, kHeight, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &readBack_, nullptr);
    device_->CreateTexture(256, 256, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture_, nullptr);
    std::vector<DWORD> texels = Checker();
    D3DLOCKED_RECT locked;
    texture_->LockRect(0, &locked, nullptr, 0);
    std::memcpy(locked.pBits, texels.data(), texels.size() * 4);
    texture_->UnlockRect(0);
    std::vector<Vertex> vertices = QuadVertices();
    device_->CreateVertexBuffer(static_cast<UINT>(vertices.size() * sizeof(Vertex)), D3DUSAGE_WRITEONLY, 0,
                                D3DPOOL_MANAGED, &buffer_, nullptr);
    void* data = nullptr;
    buffer_->Lock(0, 0, &data, 0);
    std::memcpy(data, vertices.data(), vertices.size() * sizeof(Vertex));
    buffer_->Unlock();

    device_->SetRenderTarget(0, target_);
    device_->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device_->SetRenderState(D3DRS_LIGHTING, FALSE);
    device_->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device_->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device_->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    device_->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
    device_->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    device_->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_TFACTOR);
    device_->SetTexture(0, texture_);
    device_->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1);
    device_->SetStreamSource(0, buffer_, 0, sizeof(Vertex));
    return true;
  }

  void MakeCurrent() override { eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, context_); }

  void FullscreenFrame() override {
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    device_->BeginScene();
    device_->SetRenderState(D3DRS_TEXTUREFACTOR, 0xFFFFFFFF);
    for (int i = 0; i < kFullscreenQuads; ++i) device_->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
    device_->EndScene();
  }

  void SmallFrame() override {
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    device_->BeginScene();
    for (int i = 0; i < kSmallQuads; ++i) {
      device_->SetRenderState(D3DRS_TEXTUREFACTOR, FactorOf(i));
      device_->DrawPrimitive(D3DPT_TRIANGLESTRIP, 4 + 4 * i, 2);
    }
    device_->EndScene();
  }

  // The read-back is deferred until the copy is locked, so lock it to wait as glReadPixels does on the raw side.
  void Finish() override {
    device_->GetRenderTargetData(target_, readBack_);
    D3DLOCKED_RECT locked;
    if (SUCCEEDED(readBack_->LockRect(&locked, nullptr, D3DLOCK_READONLY))) readBack_->UnlockRect();
  }

 private:
  IDirect3D9* d3d_ = nullptr;
  IDirect3DDevice9* device_ = nullptr;
  EGLDisplay display_ = EGL_NO_DISPLAY;
  EGLContext context_ = EGL_NO_CONTEXT;
  IDirect3DTexture9* targetTexture_ = nullptr;
  IDirect3DSurface9* target_ = nullptr;
  IDirect3DSurface9* readBack_ = nullptr;
  IDirect3DTexture9* texture_ = nullptr;
  IDirect3DVertexBuffer9* buffer_ = nullptr;
};

using Frame = void (Side::*)();

bool PrintBatches = false;

long MinorFaults() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_minflt;
}

// Milliseconds per frame of one batch of kFrames frames, the GPU work included.
double BatchMilliseconds(const char* name, const char* sideName, Side& side, Frame frame) {
  side.MakeCurrent();
  side.Finish(); // nothing of the other side's or an earlier batch's work is left to wait for
  const long faults = MinorFaults();
  auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < kFrames; ++i) (side.*frame)();
  side.Finish();
  const double ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() / kFrames;
  if (PrintBatches) std::printf("%s %s batch: %.3f ms a frame, %ld minor faults\n", name, sideName, ms, MinorFaults() - faults);
  return ms;
}

double Quantile(std::vector<double> values, double q) {
  std::sort(values.begin(), values.end());
  return values[static_cast<size_t>(q * static_cast<double>(values.size() - 1) + 0.5)];
}

// Alternating batches of both sides; prints the medians, the ratio and its spread under the name given.
void Compare(const char* name, Side& raw, Side& device, Frame frame, int repetitions) {
  for (Side* side : {&raw, &device}) {
    side->MakeCurrent();
    for (int i = 0; i < kWarmupFrames; ++i) (side->*frame)();
    side->Finish();
  }
  std::vector<double> rawMs, deviceMs, ratios;
  for (int repetition = 0; repetition < repetitions; ++repetition) {
    double r = 0, d = 0;
    if (repetition % 2 == 0) {
      r = BatchMilliseconds(name, "raw", raw, frame);
      d = BatchMilliseconds(name, "device", device, frame);
    } else {
      d = BatchMilliseconds(name, "device", device, frame);
      r = BatchMilliseconds(name, "raw", raw, frame);
    }
    rawMs.push_back(r);
    deviceMs.push_back(d);
    ratios.push_back(d / r);
  }
  const double median = Quantile(ratios, 0.5);
  std::printf("%s_raw_ms: %.3f\n", name, Quantile(rawMs, 0.5));
  std::printf("%s_device_ms: %.3f\n", name, Quantile(deviceMs, 0.5));
  std::printf("%s_ratio: %.3f\n", name, median);
  std::printf("%s_ratio_spread: %.3f\n", name, (Quantile(ratios, 0.75) - Quantile(ratios, 0.25)) / median);
}

} // namespace

int main(int argc, char** argv) {
  // Thousands of draws a frame make llvmpipe fill megabytes of per-frame storage that it frees when the frame is
  // drawn. By default glibc hands such memory back to the kernel and the next frame faults it in again page by
  // page; on a virtual machine that made one batch of either side take several times another (--batches shows
  // the faults against the time). Memory kept for reuse leaves the drawing to be measured. Shows themselves
  // play at the same speed either way, so the player keeps glibc's defaults.
  mallopt(M_TRIM_THRESHOLD, 64 << 20);
  mallopt(M_MMAP_THRESHOLD, 4 << 20);
  int repetitions = 15;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--batches") == 0)
      PrintBatches = true;
    else
      repetitions = std::max(1, std::atoi(argv[i]));
  }
  RawGL raw;
  Device device;
  if (!raw.Init() || !device.Init()) {
    std::fprintf(stderr, "no headless OpenGL context\n");
    return 1;
  }
  Compare("fullscreen_quads", raw, device, &Side::FullscreenFrame, repetitions);
  Compare("small_quads", raw, device, &Side::SmallFrame, repetitions);
  return 0;
}
