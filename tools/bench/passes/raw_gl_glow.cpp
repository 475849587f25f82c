/*
 * Times two glow effects by issuing the GL calls itself. Both extract the bright parts of a layer
 * into a smaller target, blur them there and add the result back onto the layer at half strength;
 * one blurs with weighted taps in two passes, the other by repeatedly blending in shifted copies.
 * The helpers depend on shared GL state: one quad stays bound throughout, a program must be in use
 * before its uniforms are set, and blending must be off for the draws that overwrite their target.
 */
#include "raw_gl_glow.h"

#include <epoxy/gl.h>

#include <chrono>
#include <memory>
#include <utility>
#include <vector>

#include "platform/system/gl_context.h"

namespace {

const char* const kVertexShader = R"(#version 330 core
in vec2 position; out vec2 coord;
void main() { coord = position * 0.5 + 0.5; gl_Position = vec4(position, 0.0, 1.0); })";

// Each fragment shader reads the image on unit 0 at coord.
const char* const kBrightBlurX = R"(#version 330 core
in vec2 coord; out vec4 color; uniform sampler2D image; uniform float step;
vec3 bright(vec2 uv) {
  vec3 c = texture(image, uv).rgb;
  return c * clamp((dot(c, vec3(0.299, 0.587, 0.114)) - 0.35) * 2.0, 0.0, 1.0);
}
void main() {
  const float w[5] = float[5](0.2734375, 0.21875, 0.109375, 0.03125, 0.00390625);
  vec3 c = bright(coord) * w[0];
  for (int i = 1; i < 5; ++i) c += (bright(coord + vec2(step * i, 0)) + bright(coord - vec2(step * i, 0))) * w[i];
  color = vec4(c * 1.5, 1.0);
})";

// The centre weight plus twice the other four is 0.2734375 + 2 x 0.36328125 = 1, so this pass
// keeps overall brightness, and the alpha of 1 written by the horizontal pass stays 1.
const char* const kBlurY = R"(#version 330 core
in vec2 coord; out vec4 color; uniform sampler2D image; uniform float step;
void main() {
  const float w[5] = float[5](0.2734375, 0.21875, 0.109375, 0.03125, 0.00390625);
  color = texture(image, coord) * w[0];
  for (int i = 1; i < 5; ++i)
    color += (texture(image, coord + vec2(0, step * i)) + texture(image, coord - vec2(0, step * i))) * w[i];
})";

// 16 x max(c - 0.5, 0) x c in two saturating steps, alpha halved: the bright parts for the mip-map glow.
const char* const kBrightHalf = R"(#version 330 core
in vec2 coord; out vec4 color; uniform sampler2D image;
void main() {
  vec4 c = texture(image, coord);
  color = vec4(clamp(4.0 * clamp(4.0 * clamp(c.rgb - 0.5, 0.0, 1.0) * c.rgb, 0.0, 1.0), 0.0, 1.0), c.a * 0.5);
})";

// The average of two samples offset either way, laid over at alpha.
const char* const kOffsetPair = R"(#version 330 core
in vec2 coord; out vec4 color; uniform sampler2D image; uniform vec2 offset; uniform float alpha;
void main() { color = vec4(mix(texture(image, coord + offset), texture(image, coord - offset), 0.5).rgb, alpha); }
)";

// The image with alpha = factor (x the image's alpha when textureAlpha is 1), for the additive composite.
const char* const kComposite = R"(#version 330 core
in vec2 coord; out vec4 color; uniform sampler2D image; uniform float factor; uniform float textureAlpha;
void main() { vec4 c = texture(image, coord); color = vec4(c.rgb, factor * mix(1.0, c.a, textureAlpha)); })";

GLuint Program(const char* fragment) {
  GLuint program = glCreateProgram();
  for (auto [type, source] : {std::pair{GL_VERTEX_SHADER, kVertexShader}, std::pair{GL_FRAGMENT_SHADER, fragment}}) {
    GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    glAttachShader(program, shader);
  }
  // Takes effect only at the next link, so it must come before glLinkProgram; slot 0 is where the
  // quad's vertices are supplied.
  glBindAttribLocation(program, 0, "position");
  glLinkProgram(program);
  return program;
}

struct Target {
  GLuint Texture = 0, Framebuffer = 0;
  int Width = 0, Height = 0;
};

// With null pixels the storage is allocated but its contents are undefined, so such a target must
// be drawn or copied into before it is read.
Target MakeTarget(int width, int height, const void* pixels = nullptr) {
  Target t;
  t.Width = width;
  t.Height = height;
  glGenTextures(1, &t.Texture);
  glBindTexture(GL_TEXTURE_2D, t.Texture);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_BGRA, GL_UNSIGNED_BYTE, pixels);
  // The default minifying filter expects mip levels; with only level 0 present the texture would
  // be incomplete and could not be sampled properly.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  // Blur taps beyond the border repeat the edge texel instead of wrapping round to the opposite
  // side.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glGenFramebuffers(1, &t.Framebuffer);
  glBindFramebuffer(GL_FRAMEBUFFER, t.Framebuffer);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.Texture, 0);
  return t;
}

// Draws the full-screen quad into dest reading source, with program already in use.
void Draw(const Target& dest, const Target& source) {
  // Binds both the read and the draw framebuffer, which also ends the split binding left by a
  // blit. Source and dest must be different textures, since sampling the one being drawn to is
  // undefined.
  glBindFramebuffer(GL_FRAMEBUFFER, dest.Framebuffer);
  glViewport(0, 0, dest.Width, dest.Height);
  glBindTexture(GL_TEXTURE_2D, source.Texture);
  glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
}

void Use(GLuint program) {
  glUseProgram(program);
  glUniform1i(glGetUniformLocation(program, "image"), 0);
}

// Runs work once untimed, so first-use costs stay out, and drains the GPU before the clock starts.
// The closing read-back waits for the queued draws, and its own cost is shared among the calls,
// which must be above zero. The layer is not reset between calls, so the added light accumulates.
template <typename Work>
double Milliseconds(int calls, const Target& layer, Work work) {
  std::vector<uint32_t> readBack(static_cast<size_t>(layer.Width) * layer.Height);
  auto finish = [&] {
    glBindFramebuffer(GL_FRAMEBUFFER, layer.Framebuffer);
    glReadPixels(0, 0, layer.Width, layer.Height, GL_BGRA, GL_UNSIGNED_BYTE, readBack.data());
  };
  work();
  finish();
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < calls; ++i) work();
  finish();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() / calls;
}

} // namespace

TRawGlowTimes RawGLGlowMilliseconds(int width, int height, uint32_t color, int calls) {
  std::unique_ptr<GLContext> context = GLContext::CreateHeadless();
  // The zero times returned here make the caller leave out the comparison with this reference.
  if (!context) return {};
  GLuint vao, vbo;
  glGenVertexArrays(1, &vao);
  glBindVertexArray(vao);
  const float quad[8] = {-1, -1, 1, -1, -1, 1, 1, 1};
  glGenBuffers(1, &vbo);
  glBindBuffer(GL_ARRAY_BUFFER, vbo);
  glBufferData(GL_ARRAY_BUFFER, sizeof quad, quad, GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);

  const std::vector<uint32_t> pixels(static_cast<size_t>(width) * height, color);
  const Target layer = MakeTarget(width, height, pixels.data());
  // At 128 texels a side, the blur step of 1/128 is one texel of these targets; in the first pass,
  // which reads the full layer, it spans 10 pixels of a 1280-wide one.
  const Target smallA = MakeTarget(128, 128), smallB = MakeTarget(128, 128);
  const Target half = MakeTarget(width / 2, height / 2), halfCopy = MakeTarget(width / 2, height / 2);
  const GLuint brightBlurX = Program(kBrightBlurX), blurY = Program(kBlurY), brightHalf = Program(kBrightHalf);
  const GLuint offsetPair = Program(kOffsetPair), composite = Program(kComposite);
  glActiveTexture(GL_TEXTURE0);

  // Adds source x factor x alpha to what the layer already holds. With textureAlpha 0 the source's
  // alpha is ignored and the strength is exactly 0.5, which the mip-map glow needs because its
  // bright pass halves alpha.
  auto additive = [&](const Target& source, float textureAlpha) {
    Use(composite);
    glUniform1f(glGetUniformLocation(composite, "factor"), 0.5f);
    glUniform1f(glGetUniformLocation(composite, "textureAlpha"), textureAlpha);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    Draw(layer, source);
    glDisable(GL_BLEND);
  };

  TRawGlowTimes times;
  times.Pixel = Milliseconds(calls, layer, [&] {
    Use(brightBlurX);
    glUniform1f(glGetUniformLocation(brightBlurX, "step"), 1.0f / 128);
    Draw(smallA, layer);
    Use(blurY);
    glUniform1f(glGetUniformLocation(blurY, "step"), 1.0f / 128);
    Draw(smallB, smallA);
    additive(smallB, 1.0f);
  });
  times.MipMap = Milliseconds(calls, layer, [&] {
    Use(brightHalf);
    Draw(half, layer);
    // The box blur of radius 24: offsets 1 to 32, each averaging a copy two ways, the last one at half weight.
    Use(offsetPair);
    // Enabled only after the bright pass, which has to replace the previous call's contents of
    // half rather than mix with them.
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    for (int d = 1; d <= 32; d *= 2) {
      glUniform1f(glGetUniformLocation(offsetPair, "alpha"), d == 32 ? 0.25f : 0.5f);
      // Both draws of a round sample this snapshot, because half cannot be read while it is drawn
      // to. At alpha 0.5 the round leaves 0.25 of the old image, 0.25 of the horizontal average
      // and 0.5 of the vertical one.
      glBindFramebuffer(GL_READ_FRAMEBUFFER, half.Framebuffer);
      glBindFramebuffer(GL_DRAW_FRAMEBUFFER, halfCopy.Framebuffer);
      glBlitFramebuffer(0, 0, half.Width, half.Height, 0, 0, half.Width, half.Height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
      // Converts d texels to texture coordinates: d = 4 on a 640-wide target gives 0.00625.
      glUniform2f(glGetUniformLocation(offsetPair, "offset"), static_cast<float>(d) / half.Width, 0.0f);
      Draw(half, halfCopy);
      glUniform2f(glGetUniformLocation(offsetPair, "offset"), 0.0f, static_cast<float>(d) / half.Height);
      Draw(half, halfCopy);
    }
    glDisable(GL_BLEND);
    additive(half, 0.0f);
  });
  return times;
}
