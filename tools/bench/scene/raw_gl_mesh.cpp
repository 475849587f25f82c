/*
 * Draws a triangle list with plain OpenGL in an offscreen framebuffer and returns the median time
 * of a frame. The vertices are uploaded once, and program, uniforms, target and texture are set up
 * before the clock starts, so a timed frame is just a clear, one draw call and the wait for it to
 * finish. The helpers pass their results on through the context's bindings, which makes their
 * order matter: the context must exist first, and the texture must be bound after the target.
 */
#include "raw_gl_mesh.h"

#include <epoxy/gl.h>

#include <chrono>
#include <cstddef>
#include <memory>
#include <utility>

#include "median.h"
#include "platform/system/gl_context.h"

namespace {

// Lighting is worked out at the vertices and interpolated; max keeps corners facing away from the
// light at 0 instead of going negative.
const char* const kVertexShader = R"(#version 330 core
in vec3 position; in vec3 normal; in vec2 uv;
uniform mat4 viewProjection; uniform vec3 light;
out vec2 coord; out vec3 shade;
void main() {
  shade = vec3(max(dot(normalize(normal), normalize(light - position)), 0.0));
  coord = uv;
  gl_Position = viewProjection * vec4(position, 1.0);
})";

const char* const kFragmentShader = R"(#version 330 core
in vec2 coord; in vec3 shade; out vec4 color; uniform sampler2D image;
void main() { color = texture(image, coord) * vec4(shade, 1.0); })";

GLuint Program() {
  GLuint program = glCreateProgram();
  for (auto [type, source] :
       {std::pair{GL_VERTEX_SHADER, kVertexShader}, std::pair{GL_FRAGMENT_SHADER, kFragmentShader}}) {
    GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    glAttachShader(program, shader);
  }
  // Locations take effect when the program is linked, so they are bound before that; 0, 1 and 2
  // must match the attribute arrays set up in RawGLMeshMilliseconds.
  glBindAttribLocation(program, 0, "position");
  glBindAttribLocation(program, 1, "normal");
  glBindAttribLocation(program, 2, "uv");
  glLinkProgram(program);
  return program;
}

// A 64 x 64 checker, as the scene's materials show.
void MakeTexture() {
  std::vector<uint32_t> pixels(64 * 64);
  // On a little-endian machine GL_BGRA bytes read each value as 0xAARRGGBB, so 0xFFE04020 is red
  // E0, green 40, blue 20, the colour of the scene's first checker.
  for (int i = 0; i < 64 * 64; ++i) pixels[i] = ((i % 64) / 8 + (i / 64) / 8) % 2 ? 0xFFE04020 : 0xFFF0F0F0;
  GLuint texture;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 64, 64, 0, GL_BGRA, GL_UNSIGNED_BYTE, pixels.data());
  // The default minifying filter needs mipmaps; with level 0 alone the texture would be incomplete
  // without this line.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
}

// Leaves the framebuffer bound for the draws, and also its colour texture on the active unit.
// MakeTexture must replace that binding, or the shader would sample the image it is drawing into.
void MakeTarget(int width, int height) {
  GLuint color, depth, framebuffer;
  glGenTextures(1, &color);
  glBindTexture(GL_TEXTURE_2D, color);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
  glGenRenderbuffers(1, &depth);
  glBindRenderbuffer(GL_RENDERBUFFER, depth);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
  glGenFramebuffers(1, &framebuffer);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color, 0);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth);
  glViewport(0, 0, width, height);
}

} // namespace

double RawGLMeshMilliseconds(const std::vector<TRawVertex>& vertices, const float viewProjection[16],
                             const float light[3], int width, int height, int frames) {
  std::unique_ptr<GLContext> context = GLContext::CreateHeadless();
  if (!context) return 0;
  GLuint vao, vbo;
  // The core profile requires a bound vertex array object for drawing; it also records the
  // attribute layout set below.
  glGenVertexArrays(1, &vao);
  glBindVertexArray(vao);
  glGenBuffers(1, &vbo);
  glBindBuffer(GL_ARRAY_BUFFER, vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(TRawVertex)), vertices.data(),
               GL_STATIC_DRAW);
  // A vertex is eight floats, 32 bytes: position at offset 0, normal at 12, texture coordinates at
  // 24.
  const GLsizei stride = sizeof(TRawVertex);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(TRawVertex, Position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(TRawVertex, Normal)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(TRawVertex, Uv)));
  const GLuint program = Program();
  // The glUniform calls write to the program in use, so this comes before them.
  glUseProgram(program);
  // Row vectors times a row-major matrix are the column-major matrix times column vectors: no transpose.
  glUniformMatrix4fv(glGetUniformLocation(program, "viewProjection"), 1, GL_FALSE, viewProjection);
  glUniform3fv(glGetUniformLocation(program, "light"), 1, light);
  glUniform1i(glGetUniformLocation(program, "image"), 0);
  MakeTarget(width, height);
  MakeTexture(); // bound last, so unit 0 holds it

  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL); // as the scene's materials test depth, so coinciding sheets are all shaded

  auto frame = [&] {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices.size()));
    // Without this wait the clock could stop while the triangles are still being rasterised.
    glFinish();
  };
  for (int i = 0; i < 3; ++i) frame(); // warm-up: the rasteriser compiles its shaders on first use
  std::vector<double> times;
  for (int i = 0; i < frames; ++i) {
    const auto start = std::chrono::steady_clock::now();
    frame();
    times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  return Median(times);
}
