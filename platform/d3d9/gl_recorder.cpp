/*
 * Records the OpenGL calls made through libepoxy by swapping its function pointers for wrappers.
 * Start looks up the driver's functions, saves the pointers and installs the wrappers, which call
 * the driver and append the call with its arguments and the memory it read. Pixel store settings,
 * pixel buffer bindings and mapped ranges are tracked on the side, as they decide which bytes
 * belong to a call. MarkFrameStart separates set-up from frame; Stop restores the pointers and
 * hands over the record. One recorder exists at a time, in a global without a lock, so GL calls
 * and these functions must not run concurrently.
 */
#include "platform/d3d9/gl_recorder.h"

#include <epoxy/gl.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <type_traits>

#include "platform/d3d9/d3d_values.h"
#include "platform/system/gl_context.h"

namespace {

// Adds the two mapping calls, which are wrapped but not recorded under their own names. Stop
// restores every function in this list, so each must also be wrapped in Start; one left out would
// get a null pointer back.
#define VEXA_WRAPPED_GL_FUNCTIONS(X) VEXA_RECORDED_GL_CALLS(X) X(MapBufferRange) X(UnmapBuffer)

struct GLFunctions {
#define VEXA_GL_POINTER(name) decltype(epoxy_gl##name) name = nullptr;
  VEXA_WRAPPED_GL_FUNCTIONS(VEXA_GL_POINTER)
#undef VEXA_GL_POINTER
};

// What glPixelStorei has set for one direction: it decides how many bytes an image call reads or writes.
struct PixelStore {
  // These are GL's initial values, so recording has to start while the context still has them.
  GLint RowLength = 0, Alignment = 4, SkipRows = 0, SkipPixels = 0;
};

struct Mapping {
  void* Pointer = nullptr;
  GLintptr Offset = 0;
  GLsizeiptr Length = 0;
  GLbitfield Access = 0;
};

// Everything that lasts from Start to Stop. Mapped is keyed by target, so it holds one range per
// target.
struct Recorder {
  const void* Owner = nullptr;
  GLFunctions Driver;  // what the wrappers call
  GLFunctions Entries; // libepoxy's entry points before recording, put back at the end
  std::unique_ptr<GLRecording> Record = std::make_unique<GLRecording>();
  size_t Calls = 0, CallsBeforeFrame = 0;
  PixelStore Pack, Unpack;
  GLuint PackBuffer = 0, UnpackBuffer = 0;
  std::map<GLenum, Mapping> Mapped;
};

// Set from a successful Start until Stop; the wrappers use it unchecked, as they are installed
// only for that time.
Recorder* g_recorder = nullptr;
bool g_recordNewDevices = false;

const GLFunctions& Driver() { return g_recorder->Driver; }

// Packs an argument into a 64-bit word. Doubles keep their bit pattern instead of being converted
// to an integer: 1.0 becomes 0x3FF0000000000000. Signed integers are sign-extended, so -1 becomes
// 0xFFFFFFFFFFFFFFFF and casts back to -1, while enums and other unsigned values are
// zero-extended.
template <class T>
uint64_t Word(T value) {
  if constexpr (std::is_same_v<T, float>) {
    return FloatBits(value);
  } else if constexpr (std::is_same_v<T, double>) {
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
  } else if constexpr (std::is_pointer_v<T>) {
    return reinterpret_cast<uintptr_t>(value);
  } else if constexpr (std::is_signed_v<T>) {
    return static_cast<uint64_t>(static_cast<int64_t>(value));
  } else {
    return static_cast<uint64_t>(value);
  }
}

// Appends a call; `data` (size bytes) is copied into the record, null records none.
void Append(GLOp op, std::initializer_list<uint64_t> arguments, const void* data, size_t size) {
  GLRecording& record = *g_recorder->Record;
  // The words of a call are header, arguments, then data offset and size if there is data:
  // BindBuffer takes 3, BufferSubData with data 6. The header's count leaves out the two data
  // words; its flag announces them.
  record.Words.push_back(GLRecording::Header(op, arguments.size(), data != nullptr));
  record.Words.insert(record.Words.end(), arguments);
  if (data) {
    // Taken before the bytes are added, and an offset rather than a pointer, because Data can move
    // when it grows.
    record.Words.push_back(record.Data.size());
    record.Words.push_back(size);
    const auto* bytes = static_cast<const uint8_t*>(data);
    record.Data.insert(record.Data.end(), bytes, bytes + size);
  }
  ++g_recorder->Calls;
}

template <class... Arguments>
void AddWithData(GLOp op, const void* data, size_t size, Arguments... arguments) {
  Append(op, {Word(arguments)...}, data, size);
}

template <class... Arguments>
void Add(GLOp op, Arguments... arguments) {
  AddWithData(op, nullptr, 0, arguments...);
}

// Size of one pixel in transfer memory. Packed types hold all components in one unit, so the type
// alone settles them; otherwise it is component count times component size, such as 3 * 1 for
// GL_RGB with GL_UNSIGNED_BYTE or 4 * 2 for GL_RGBA with GL_HALF_FLOAT.
size_t PixelBytes(GLenum format, GLenum type) {
  switch (type) {
    case GL_UNSIGNED_INT_8_8_8_8:
    case GL_UNSIGNED_INT_8_8_8_8_REV:
    case GL_UNSIGNED_INT_2_10_10_10_REV:
    case GL_UNSIGNED_INT_24_8:
      return 4;
    case GL_UNSIGNED_SHORT_5_6_5:
    case GL_UNSIGNED_SHORT_1_5_5_5_REV:
    case GL_UNSIGNED_SHORT_4_4_4_4_REV:
      return 2;
    case GL_FLOAT_32_UNSIGNED_INT_24_8_REV:
      return 8;
    default:
      break;
  }
  size_t component = type == GL_UNSIGNED_BYTE || type == GL_BYTE                                      ? 1
                     : type == GL_UNSIGNED_SHORT || type == GL_SHORT || type == GL_HALF_FLOAT ? 2
                                                                                                : 4;
  switch (format) {
    case GL_RED:
    case GL_DEPTH_COMPONENT:
    case GL_STENCIL_INDEX:
      return component;
    case GL_RG:
      return 2 * component;
    case GL_RGB:
    case GL_BGR:
      return 3 * component;
    default:
      return 4 * component;
  }
}

// Bytes from the pointer an image call of this size reads or writes, as the pixel store lays them out.
size_t ImageBytes(const PixelStore& store, GLsizei width, GLsizei height, GLenum format, GLenum type) {
  if (width <= 0 || height <= 0) return 0;
  const size_t pixel = PixelBytes(format, type);
  const size_t rowPixels = store.RowLength > 0 ? static_cast<size_t>(store.RowLength) : static_cast<size_t>(width);
  const size_t alignment = store.Alignment > 0 ? static_cast<size_t>(store.Alignment) : 1;
  // Rows begin at multiples of the alignment: 3 GL_RGB byte pixels are 9 bytes, so with alignment
  // 4 the stride is 12.
  const size_t stride = (rowPixels * pixel + alignment - 1) / alignment * alignment;
  // Skipped rows and pixels count, since the bytes start at the pointer itself. The last row ends
  // with its last pixel, without padding: the 3-pixel rows above with height 2 give 1 * 12 + 9 =
  // 21 bytes, and copying 24 could read past the application's memory.
  return (static_cast<size_t>(store.SkipRows) + height - 1) * stride +
         (static_cast<size_t>(store.SkipPixels) + width) * pixel;
}

// Image data from application memory is copied; with a pixel unpack buffer bound the pointer is an offset
// into it, recorded as the call's last argument.
template <class... Arguments>
void AddImage(GLOp op, const void* pixels, size_t bytes, Arguments... arguments) {
  // With pointer value 256 and an unpack buffer bound, no data is copied and the last argument is
  // 256. The same call from memory copies the bytes and ends in 0, and a null pointer without a
  // buffer gives neither data nor offset.
  const bool fromMemory = pixels && !g_recorder->UnpackBuffer;
  AddWithData(op, fromMemory ? pixels : nullptr, bytes, arguments..., fromMemory ? uint64_t{0} : Word(pixels));
}

// Joins the pieces of a shader source into one string. A null length array or a negative length
// means the piece ends at its zero byte; otherwise it need not have one.
std::string Source(GLsizei count, const GLchar* const* strings, const GLint* lengths) {
  std::string source;
  for (GLsizei i = 0; i < count; ++i) {
    if (lengths && lengths[i] >= 0) {
      source.append(strings[i], static_cast<size_t>(lengths[i]));
    } else {
      source.append(strings[i]);
    }
  }
  return source;
}

// Counts the terminating zero, so the copy in the record is itself a C string.
size_t NameBytes(const GLchar* name) { return std::strlen(name) + 1; }

// ---- The wrappers: the driver's call, then its record. ----

// A call recorded with its arguments as they are.
template <class Entry, Entry GLFunctions::*Function, GLOp Op>
struct AsCalled;
// Matches only functions that return nothing, deducing the parameters from the pointer type; one
// with a result needs a wrapper of its own, which can pass the result on and record it. The call
// goes through Driver, as libepoxy's pointer would lead straight back here.
template <class... Arguments, void (*GLFunctions::*Function)(Arguments...), GLOp Op>
struct AsCalled<void (*)(Arguments...), Function, Op> {
  static void Record(Arguments... arguments) {
    (g_recorder->Driver.*Function)(arguments...);
    Add(Op, arguments...);
  }
};

void RecordBindBuffer(GLenum target, GLuint buffer) {
  Driver().BindBuffer(target, buffer);
  // Tracked because it decides whether ReadPixels and the image calls get an address or an offset.
  if (target == GL_PIXEL_PACK_BUFFER) g_recorder->PackBuffer = buffer;
  if (target == GL_PIXEL_UNPACK_BUFFER) g_recorder->UnpackBuffer = buffer;
  Add(GLOp::BindBuffer, target, buffer);
}
void RecordBufferData(GLenum target, GLsizeiptr size, const void* data, GLenum usage) {
  Driver().BufferData(target, size, data, usage);
  // Null data, which only allocates, is recorded without bytes; the size is still among the
  // arguments.
  AddWithData(GLOp::BufferData, data, static_cast<size_t>(size), target, size, usage);
}
void RecordBufferSubData(GLenum target, GLintptr offset, GLsizeiptr size, const void* data) {
  Driver().BufferSubData(target, offset, size, data);
  AddWithData(GLOp::BufferSubData, data, static_cast<size_t>(size), target, offset, size);
}
void RecordClearBufferfv(GLenum buffer, GLint drawBuffer, const GLfloat* value) {
  Driver().ClearBufferfv(buffer, drawBuffer, value);
  AddWithData(GLOp::ClearBufferfv, value, (buffer == GL_COLOR ? 4 : 1) * sizeof(GLfloat), buffer, drawBuffer);
}
void RecordCompressedTexImage2D(GLenum target, GLint level, GLenum internalFormat, GLsizei width, GLsizei height,
                                GLint border, GLsizei imageSize, const void* data) {
  Driver().CompressedTexImage2D(target, level, internalFormat, width, height, border, imageSize, data);
  // imageSize already is the byte count, so the pixel store is not consulted.
  AddImage(GLOp::CompressedTexImage2D, data, static_cast<size_t>(imageSize),
           target, level, internalFormat, width, height, border, imageSize);
}
void RecordCompressedTexSubImage2D(GLenum target, GLint level, GLint x, GLint y, GLsizei width, GLsizei height,
                                   GLenum format, GLsizei imageSize, const void* data) {
  Driver().CompressedTexSubImage2D(target, level, x, y, width, height, format, imageSize, data);
  AddImage(GLOp::CompressedTexSubImage2D, data, static_cast<size_t>(imageSize),
           target, level, x, y, width, height, format, imageSize);
}
GLuint RecordCreateProgram() {
  GLuint program = Driver().CreateProgram();
  Add(GLOp::CreateProgram, program);
  return program;
}
GLuint RecordCreateShader(GLenum type) {
  GLuint shader = Driver().CreateShader(type);
  Add(GLOp::CreateShader, type, shader);
  return shader;
}

// A count of zero or less gives no bytes instead of wrapping to a huge size.
size_t NamesBytes(GLsizei n) { return n > 0 ? static_cast<size_t>(n) * sizeof(GLuint) : 0; }

// For calls that read names: the caller has filled the array, so it can be recorded before the
// driver runs.
#define VEXA_RECORD_NAMES(name)                                                                                   \
  void Record##name(GLsizei n, const GLuint* names) {                                                             \
    AddWithData(GLOp::name, names, NamesBytes(n), n);                                                             \
    Driver().name(n, names);                                                                                      \
  }
// For calls that create names: the driver fills the array, so recording first would copy whatever
// was in it.
#define VEXA_RECORD_NEW_NAMES(name)                                                                               \
  void Record##name(GLsizei n, GLuint* names) {                                                                   \
    Driver().name(n, names);                                                                                      \
    AddWithData(GLOp::name, names, NamesBytes(n), n);                                                             \
  }
VEXA_RECORD_NAMES(DeleteBuffers)
VEXA_RECORD_NAMES(DeleteFramebuffers)
VEXA_RECORD_NAMES(DeleteRenderbuffers)
VEXA_RECORD_NAMES(DeleteSamplers)
VEXA_RECORD_NAMES(DeleteTextures)
VEXA_RECORD_NAMES(DeleteVertexArrays)
VEXA_RECORD_NEW_NAMES(GenBuffers)
VEXA_RECORD_NEW_NAMES(GenFramebuffers)
VEXA_RECORD_NEW_NAMES(GenRenderbuffers)
VEXA_RECORD_NEW_NAMES(GenSamplers)
VEXA_RECORD_NEW_NAMES(GenTextures)
VEXA_RECORD_NEW_NAMES(GenVertexArrays)
#undef VEXA_RECORD_NAMES
#undef VEXA_RECORD_NEW_NAMES

GLint RecordGetAttribLocation(GLuint program, const GLchar* name) {
  GLint location = Driver().GetAttribLocation(program, name);
  // Both the name asked for and the driver's answer are kept, as later calls use the number alone.
  AddWithData(GLOp::GetAttribLocation, name, NameBytes(name), program, location);
  return location;
}
GLuint RecordGetUniformBlockIndex(GLuint program, const GLchar* name) {
  GLuint index = Driver().GetUniformBlockIndex(program, name);
  AddWithData(GLOp::GetUniformBlockIndex, name, NameBytes(name), program, index);
  return index;
}
GLint RecordGetUniformLocation(GLuint program, const GLchar* name) {
  GLint location = Driver().GetUniformLocation(program, name);
  AddWithData(GLOp::GetUniformLocation, name, NameBytes(name), program, location);
  return location;
}
void* RecordMapBufferRange(GLenum target, GLintptr offset, GLsizeiptr length, GLbitfield access) {
  void* pointer = Driver().MapBufferRange(target, offset, length, access);
  // Nothing is appended yet, because the application fills the memory after this returns. A failed
  // map leaves no entry, so there is nothing to record for it at unmap.
  if (pointer) g_recorder->Mapped[target] = Mapping{pointer, offset, length, access};
  return pointer;
}
void RecordPixelStorei(GLenum name, GLint value) {
  Driver().PixelStorei(name, value);
  Recorder& r = *g_recorder;
  switch (name) {
    case GL_PACK_ROW_LENGTH: r.Pack.RowLength = value; break;
    case GL_PACK_ALIGNMENT: r.Pack.Alignment = value; break;
    case GL_PACK_SKIP_ROWS: r.Pack.SkipRows = value; break;
    case GL_PACK_SKIP_PIXELS: r.Pack.SkipPixels = value; break;
    case GL_UNPACK_ROW_LENGTH: r.Unpack.RowLength = value; break;
    case GL_UNPACK_ALIGNMENT: r.Unpack.Alignment = value; break;
    case GL_UNPACK_SKIP_ROWS: r.Unpack.SkipRows = value; break;
    case GL_UNPACK_SKIP_PIXELS: r.Unpack.SkipPixels = value; break;
    default: break;
  }
  Add(GLOp::PixelStorei, name, value);
}
// Into a pixel pack buffer `pixels` is an offset; into application memory the replay reads into memory of its
// own, as many bytes as the call wrote (the last argument).
void RecordReadPixels(GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type, void* pixels) {
  Driver().ReadPixels(x, y, width, height, format, type, pixels);
  const bool intoMemory = g_recorder->PackBuffer == 0;
  Add(GLOp::ReadPixels, x, y, width, height, format, type, intoMemory ? nullptr : pixels,
      intoMemory ? ImageBytes(g_recorder->Pack, width, height, format, type) : 0);
}
void RecordSamplerParameterfv(GLuint sampler, GLenum name, const GLfloat* values) {
  Driver().SamplerParameterfv(sampler, name, values);
  const size_t count = name == GL_TEXTURE_BORDER_COLOR ? 4 : 1;
  AddWithData(GLOp::SamplerParameterfv, values, count * sizeof(GLfloat), sampler, name);
}
void RecordShaderSource(GLuint shader, GLsizei count, const GLchar* const* strings, const GLint* lengths) {
  Driver().ShaderSource(shader, count, strings, lengths);
  const std::string source = Source(count, strings, lengths);
  AddWithData(GLOp::ShaderSource, source.data(), source.size(), shader);
}
void RecordTexImage2D(GLenum target, GLint level, GLint internalFormat, GLsizei width, GLsizei height, GLint border,
                      GLenum format, GLenum type, const void* pixels) {
  Driver().TexImage2D(target, level, internalFormat, width, height, border, format, type, pixels);
  AddImage(GLOp::TexImage2D, pixels, ImageBytes(g_recorder->Unpack, width, height, format, type),
           target, level, internalFormat, width, height, border, format, type);
}
void RecordUniform4fv(GLint location, GLsizei count, const GLfloat* values) {
  Driver().Uniform4fv(location, count, values);
  AddWithData(GLOp::Uniform4fv, values, static_cast<size_t>(count) * 4 * sizeof(GLfloat), location, count);
}

void RecordTexParameteriv(GLenum target, GLenum name, const GLint* values) {
  Driver().TexParameteriv(target, name, values);
  // Swizzle and border colour take four values; copying four for a single-valued name could read
  // past the caller's variable.
  const size_t count = name == GL_TEXTURE_SWIZZLE_RGBA || name == GL_TEXTURE_BORDER_COLOR ? 4 : 1;
  AddWithData(GLOp::TexParameteriv, values, count * sizeof(GLint), target, name);
}
void RecordTexSubImage2D(GLenum target, GLint level, GLint x, GLint y, GLsizei width, GLsizei height, GLenum format,
                         GLenum type, const void* pixels) {
  Driver().TexSubImage2D(target, level, x, y, width, height, format, type, pixels);
  AddImage(GLOp::TexSubImage2D, pixels, ImageBytes(g_recorder->Unpack, width, height, format, type),
           target, level, x, y, width, height, format, type);
}
// A mapped range is recorded when it is unmapped, whole, with what was written into it.
GLboolean RecordUnmapBuffer(GLenum target) {
  auto mapped = g_recorder->Mapped.find(target);
  if (mapped != g_recorder->Mapped.end()) {
    const Mapping& m = mapped->second;
    // Access with both read and write counts as a write. The bytes are taken while the pointer is
    // valid, before the driver unmaps; for a map without write access the range alone is noted.
    if (m.Access & GL_MAP_WRITE_BIT) {
      AddWithData(GLOp::MappedWrite, m.Pointer, static_cast<size_t>(m.Length), target, m.Offset, m.Length, m.Access);
    } else {
      Add(GLOp::MappedRead, target, m.Offset, m.Length, m.Access);
    }
    g_recorder->Mapped.erase(mapped);
  }
  return Driver().UnmapBuffer(target);
}

} // namespace

namespace GLRecorder {

void RecordNewDevices(bool on) { g_recordNewDevices = on; }
bool NewDevicesRecorded() { return g_recordNewDevices; }

// Fails without changing an entry point, either because a recording is already running or because
// the driver lacks a function: all lookups come before the first swap.
bool Start(const void* owner, const GLContext& context) {
  if (g_recorder) {
    std::fprintf(stderr, "WAR: GL recording: another device is being recorded; this one is not\n");
    return false;
  }
  auto recorder = std::make_unique<Recorder>();
  recorder->Owner = owner;
  // The driver's functions are looked up by name: libepoxy's entry points may still be its resolvers, which
  // would resolve into the entry point the wrapper occupies.
#define VEXA_GL_INSTALL(name)                                                                                     \
  recorder->Driver.name = reinterpret_cast<decltype(epoxy_gl##name)>(context.ProcAddress("gl" #name));             \
  if (!recorder->Driver.name) {                                                                                   \
    std::fprintf(stderr, "WAR: GL recording: the driver has no gl" #name "; nothing is recorded\n");             \
    return false;                                                                                                 \
  }
  VEXA_WRAPPED_GL_FUNCTIONS(VEXA_GL_INSTALL)
#undef VEXA_GL_INSTALL
#define VEXA_GL_WRAP(name, wrapper)                                                                               \
  recorder->Entries.name = epoxy_gl##name;                                                                        \
  epoxy_gl##name = wrapper;
#define VEXA_GL_WRAP_AS_CALLED(name)                                                                              \
  VEXA_GL_WRAP(name, (&AsCalled<decltype(epoxy_gl##name), &GLFunctions::name, GLOp::name>::Record))
#define VEXA_GL_WRAP_WITH_DATA(name) VEXA_GL_WRAP(name, &Record##name)
  VEXA_GL_CALLS_AS_CALLED(VEXA_GL_WRAP_AS_CALLED)
  VEXA_GL_CALLS_WITH_DATA(VEXA_GL_WRAP_WITH_DATA)
  VEXA_GL_WRAP_WITH_DATA(MapBufferRange)
  VEXA_GL_WRAP_WITH_DATA(UnmapBuffer)
#undef VEXA_GL_WRAP_WITH_DATA
#undef VEXA_GL_WRAP_AS_CALLED
#undef VEXA_GL_WRAP
  g_recorder = recorder.release();
  return true;
}

bool IsRecording(const void* owner) { return g_recorder && g_recorder->Owner == owner; }

void MarkFrameStart(const void* owner) {
  if (!IsRecording(owner)) return;
  // An index into Words that falls between calls, since Append writes a whole call at a time.
  // Calling this again moves the start.
  g_recorder->Record->FrameStart = g_recorder->Record->Words.size();
  // Stop subtracts this: 500 calls in all and 480 here make 20 frame calls. Without a mark it
  // stays 0 and the whole recording counts.
  g_recorder->CallsBeforeFrame = g_recorder->Calls;
}

std::unique_ptr<GLRecording> Stop(const void* owner) {
  if (!IsRecording(owner)) return nullptr;
  // Takes ownership so that the recorder is freed on return; ranges still mapped are dropped
  // unrecorded.
  std::unique_ptr<Recorder> recorder(g_recorder);
  g_recorder = nullptr;
#define VEXA_GL_UNWRAP(name) epoxy_gl##name = recorder->Entries.name;
  VEXA_WRAPPED_GL_FUNCTIONS(VEXA_GL_UNWRAP)
#undef VEXA_GL_UNWRAP
  recorder->Record->FrameCalls = recorder->Calls - recorder->CallsBeforeFrame;
  return std::move(recorder->Record);
}

} // namespace GLRecorder
