#pragma once
// The OpenGL state the device last set, so that a call is made only when a value changes. Counts the calls
// it makes: tests use the count to prove that repeated draws issue no redundant state changes.
#include <epoxy/gl.h>

#include <cstdint>

struct GLBlendState {
  bool Enable = false;
  GLenum SrcRgb = GL_ONE, DstRgb = GL_ZERO, SrcAlpha = GL_ONE, DstAlpha = GL_ZERO;
  GLenum EquationRgb = GL_FUNC_ADD, EquationAlpha = GL_FUNC_ADD;
  float Color[4] = {0, 0, 0, 0};
};

struct GLStencilFace {
  GLenum Func = GL_ALWAYS;
  GLint Ref = 0;
  GLuint ReadMask = ~0u, WriteMask = ~0u;
  GLenum Fail = GL_KEEP, DepthFail = GL_KEEP, Pass = GL_KEEP;
};

class GLStateCache {
 public:
  static constexpr int kMaxUnits = 20;
  static constexpr int kMaxAttributes = 16;

  // Calls made through the cache since creation.
  uint64_t Calls() const { return calls_; }

  void UseProgram(GLuint program);
  void BindDrawFramebuffer(GLuint framebuffer);
  void BindReadFramebuffer(GLuint framebuffer);
  void BindArrayBuffer(GLuint buffer);
  void BindElementBuffer(GLuint buffer);
  void BindTexture(int unit, GLenum target, GLuint texture);
  void BindSampler(int unit, GLuint sampler);
  // Texture uploads, parameter changes and mip generation bind on a unit the draw path does not use, so sampling
  // bindings stay valid; it leaves that unit active for the glTex* calls that follow.
  void BindTextureForUpload(GLenum target, GLuint texture);
  // The object is being deleted: forget every binding of it.
  void ForgetTexture(GLuint texture);
  void ForgetBuffer(GLuint buffer);
  void ForgetProgram(GLuint program);

  void SetBlend(const GLBlendState& blend);
  void SetDepth(bool test, GLenum func, bool write);
  void SetStencil(bool enable, const GLStencilFace& front, const GLStencilFace& back);
  void SetColorMask(unsigned mask); // bit 0 red .. bit 3 alpha
  void SetCull(bool enable, GLenum face);
  void SetPolygonMode(GLenum mode);
  void SetPolygonOffset(float factor, float units);
  void SetScissor(bool enable, GLint x, GLint y, GLsizei w, GLsizei h);
  void SetViewport(GLint x, GLint y, GLsizei w, GLsizei h);
  void SetDepthRange(double nearValue, double farValue);
  void SetProvokingFirst(bool first);
  void SetDepthClamp(bool enable);

  struct Attribute {
    bool Enabled = false;
    GLuint Buffer = 0;
    GLint Size = 0;
    GLenum Type = 0;
    bool Normalized = false;
    GLsizei Stride = 0;
    uintptr_t Offset = 0;
    bool operator==(const Attribute& o) const;
  };
  // Points attribute `location` at a buffer (Enabled = true), or disables its array.
  void SetAttribute(GLuint location, const Attribute& attribute);

  // A raw GL call made outside the cache that still should be counted.
  void Count() { ++calls_; }

 private:
  void ActiveTexture(int unit);

  uint64_t calls_ = 0;
  GLuint program_ = 0;
  GLuint drawFramebuffer_ = 0, readFramebuffer_ = 0;
  GLuint arrayBuffer_ = 0, elementBuffer_ = 0;
  int activeUnit_ = 0;
  GLuint textures2D_[kMaxUnits + 1] = {};
  GLuint texturesCube_[kMaxUnits + 1] = {};
  GLuint samplers_[kMaxUnits] = {};
  GLBlendState blend_;
  bool depthTest_ = false, depthWrite_ = true;
  GLenum depthFunc_ = GL_LESS;
  bool stencilEnable_ = false;
  GLStencilFace stencilFront_, stencilBack_;
  unsigned colorMask_ = 0xF;
  bool cullEnable_ = false;
  GLenum cullFace_ = GL_BACK;
  GLenum polygonMode_ = GL_FILL;
  float offsetFactor_ = 0, offsetUnits_ = 0;
  bool scissorEnable_ = false;
  GLint scissor_[4] = {-1, -1, -1, -1};
  GLint viewport_[4] = {-1, -1, -1, -1};
  double depthRange_[2] = {0, 1};
  bool provokingFirst_ = false;
  bool depthClamp_ = false;
  Attribute attributes_[kMaxAttributes];
};
