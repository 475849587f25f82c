#pragma once
// The OpenGL calls of a device, with the data they read from application memory, as the recorder writes them
// and the replayer reads them. Each call is a header word (its operation, argument count and whether it carries
// data), its arguments as words (integers sign-extended, floats and doubles by their bits) and, with data, the
// offset and size of its bytes in `Data`.
#include <cstddef>
#include <cstdint>
#include <vector>

// The GL entry points the device uses that are recorded as they are called: every one that changes state,
// creates, uploads, draws, copies or reads pixels, and the three queries whose answers later calls pass back.
#define VEXA_RECORDED_GL_CALLS(X)                                                                                  \
  X(ActiveTexture) X(AttachShader) X(BindBuffer) X(BindBufferRange) X(BindFramebuffer) X(BindRenderbuffer)         \
  X(BindSampler) X(BindTexture) X(BindVertexArray) X(BlendColor) X(BlendEquationSeparate) X(BlendFuncSeparate)     \
  X(BlitFramebuffer) X(BufferData) X(BufferSubData) X(Clear) X(ClearBufferfv) X(ClearColor) X(ClearDepth)         \
  X(ClearStencil) X(ColorMask) X(CompileShader) X(CompressedTexImage2D) X(CompressedTexSubImage2D)                \
  X(CreateProgram) X(CreateShader) X(CullFace) X(DeleteBuffers) X(DeleteFramebuffers) X(DeleteProgram)           \
  X(DeleteRenderbuffers) X(DeleteSamplers) X(DeleteShader) X(DeleteTextures) X(DeleteVertexArrays) X(DepthFunc)    \
  X(DepthMask) X(DepthRange) X(Disable) X(DisableVertexAttribArray) X(DrawArrays) X(DrawElementsBaseVertex)       \
  X(Enable) X(EnableVertexAttribArray) X(Finish) X(Flush) X(FramebufferRenderbuffer) X(FramebufferTexture2D)       \
  X(GenBuffers) X(GenFramebuffers) X(GenRenderbuffers) X(GenSamplers) X(GenTextures) X(GenVertexArrays)           \
  X(GenerateMipmap) X(GetAttribLocation) X(GetUniformBlockIndex) X(GetUniformLocation) X(LinkProgram)             \
  X(PixelStorei) X(PointParameteri) X(PolygonMode) X(PolygonOffset) X(ProvokingVertex) X(ReadPixels)              \
  X(RenderbufferStorage) X(SamplerParameterf) X(SamplerParameterfv) X(SamplerParameteri) X(Scissor)               \
  X(ShaderSource) X(StencilFuncSeparate) X(StencilMaskSeparate) X(StencilOpSeparate) X(TexImage2D)                \
  X(TexParameteri) X(TexParameteriv) X(TexSubImage2D) X(Uniform1i) X(UniformBlockBinding) X(UseProgram)           \
  X(VertexAttribPointer) X(Viewport)

// One operation per recorded call, and a buffer mapped for writing (or reading), recorded whole from the map to
// the unmap with the bytes written.
enum class GLOp : uint16_t {
#define VEXA_GL_OP_ENUM(name) name,
  VEXA_RECORDED_GL_CALLS(VEXA_GL_OP_ENUM)
#undef VEXA_GL_OP_ENUM
  MappedWrite,
  MappedRead,
};

struct GLRecording {
  std::vector<uint64_t> Words;
  std::vector<uint8_t> Data;
  // Word where the frame begins: the calls before it set the frame up (from the device's creation on).
  size_t FrameStart = 0;
  // Calls in the frame.
  size_t FrameCalls = 0;

  static constexpr uint64_t kHasData = 1ull << 24;
  static uint64_t Header(GLOp op, size_t arguments, bool hasData) {
    return static_cast<uint64_t>(op) | (static_cast<uint64_t>(arguments) << 16) | (hasData ? kHasData : 0);
  }
  static GLOp Operation(uint64_t header) { return static_cast<GLOp>(header & 0xFFFF); }
  static size_t Arguments(uint64_t header) { return (header >> 16) & 0xFF; }
  static bool HasData(uint64_t header) { return (header & kHasData) != 0; }
};
