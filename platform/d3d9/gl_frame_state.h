#pragma once
// The OpenGL state a recorded frame starts from, taken from a replay's context after its set-up and put back
// before every play of the frame: bindings, switches and values, the bound vertex array, and the states of
// samplers, textures and framebuffers that frames change. Contents of textures and buffers are not part of it:
// a frame that reads what an earlier play drew costs the same.
#include <epoxy/gl.h>

#include <array>
#include <utility>
#include <vector>

class GLFrameState {
 public:
  struct Objects {
    std::vector<std::pair<GLuint, GLenum>> Textures; // name, target
    std::vector<GLuint> Samplers, Framebuffers;
  };
  void Capture(const Objects& objects);
  void Restore() const;

 private:
  struct Unit {
    GLint Texture2D = 0, TextureCube = 0, Sampler = 0;
  };
  struct UniformRange {
    GLint Buffer = 0;
    GLint64 Start = 0, Size = 0;
  };
  struct Attribute {
    GLint Enabled = 0, Size = 4, Type = GL_FLOAT, Normalized = 0, Stride = 0, Buffer = 0;
    void* Pointer = nullptr;
  };
  struct Sampler {
    GLuint Name = 0;
    GLint MagFilter = 0, MinFilter = 0, Wrap[3] = {};
    GLfloat Border[4] = {}, LodBias = 0, Anisotropy = 1;
  };
  struct TextureLevels {
    GLuint Name = 0;
    GLenum Target = GL_TEXTURE_2D;
    GLint Base = 0, Max = 1000;
  };
  struct Attachment {
    GLint Type = GL_NONE, Name = 0, Level = 0, CubeFace = 0;
  };
  struct Framebuffer {
    GLuint Name = 0;
    std::array<Attachment, 3> Attachments; // colour 0, depth, stencil
  };

  GLint program_ = 0, drawFramebuffer_ = 0, readFramebuffer_ = 0, renderbuffer_ = 0, activeTexture_ = 0;
  GLint arrayBuffer_ = 0, uniformBuffer_ = 0, packBuffer_ = 0, unpackBuffer_ = 0;
  GLint vertexArray_ = 0, elementBuffer_ = 0;
  std::vector<Unit> units_;
  std::vector<UniformRange> uniformRanges_;
  std::vector<Attribute> attributes_;
  std::vector<std::pair<GLenum, GLint>> pixelStore_;
  std::vector<std::pair<GLenum, GLboolean>> switches_;
  GLint blendFactors_[4] = {}, blendEquations_[2] = {};
  GLfloat blendColor_[4] = {}, clearColor_[4] = {};
  GLint depthFunc_ = GL_LESS, clearStencil_ = 0;
  GLboolean depthMask_ = GL_TRUE, colorMask_[4] = {};
  GLdouble depthRange_[2] = {0, 1}, clearDepth_ = 1;
  // Front then back: function, reference, read mask, fail, depth fail, pass, write mask.
  GLint stencil_[2][7] = {};
  GLint cullFace_ = GL_BACK, polygonMode_[2] = {GL_FILL, GL_FILL}, provokingVertex_ = 0, spriteOrigin_ = 0;
  GLfloat polygonOffset_[2] = {};
  GLint scissor_[4] = {}, viewport_[4] = {};
  bool anisotropic_ = false;
  std::vector<Sampler> samplers_;
  std::vector<TextureLevels> textures_;
  std::vector<Framebuffer> framebuffers_;
};
