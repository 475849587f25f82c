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
// Those of the first list are recorded with their arguments as they are (pointers the device passes to them are
// offsets into bound buffers, as a core profile has it); those of the second also copy the data they read from
// application memory, or note what later calls depend on.
#define VEXA_GL_CALLS_AS_CALLED(X)                                                                                 \
  X(ActiveTexture) X(AttachShader) X(BindBufferRange) X(BindFramebuffer) X(BindRenderbuffer) X(BindSampler)        \
  X(BindTexture) X(BindVertexArray) X(BlendColor) X(BlendEquationSeparate) X(BlendFuncSeparate) X(BlitFramebuffer) \
  X(Clear) X(ClearColor) X(ClearDepth) X(ClearStencil) X(ColorMask) X(CompileShader) X(CullFace) X(DeleteProgram)  \
  X(DeleteShader) X(DepthFunc) X(DepthMask) X(DepthRange) X(Disable) X(DisableVertexAttribArray) X(DrawArrays)     \
  X(DrawElementsBaseVertex) X(Enable) X(EnableVertexAttribArray) X(Finish) X(Flush) X(FramebufferRenderbuffer)     \
  X(FramebufferTexture2D) X(GenerateMipmap) X(LinkProgram) X(PointParameteri) X(PolygonMode) X(PolygonOffset)      \
  X(ProvokingVertex) X(RenderbufferStorage) X(SamplerParameterf) X(SamplerParameteri) X(Scissor)                   \
  X(StencilFuncSeparate) X(StencilMaskSeparate) X(StencilOpSeparate) X(TexParameteri) X(Uniform1i)                \
  X(UniformBlockBinding) X(UseProgram) X(VertexAttribPointer) X(Viewport)
#define VEXA_GL_CALLS_WITH_DATA(X)                                                                                 \
  X(BindBuffer) X(BufferData) X(BufferSubData) X(ClearBufferfv) X(CompressedTexImage2D) X(CompressedTexSubImage2D) \
  X(CreateProgram) X(CreateShader) X(DeleteBuffers) X(DeleteFramebuffers) X(DeleteRenderbuffers) X(DeleteSamplers) \
  X(DeleteTextures) X(DeleteVertexArrays) X(GenBuffers) X(GenFramebuffers) X(GenRenderbuffers) X(GenSamplers)      \
  X(GenTextures) X(GenVertexArrays) X(GetAttribLocation) X(GetUniformBlockIndex) X(GetUniformLocation)            \
  X(PixelStorei) X(ReadPixels) X(SamplerParameterfv) X(ShaderSource) X(TexImage2D) X(TexParameteriv)              \
  X(TexSubImage2D) X(Uniform4fv)
#define VEXA_RECORDED_GL_CALLS(X) VEXA_GL_CALLS_AS_CALLED(X) VEXA_GL_CALLS_WITH_DATA(X)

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
