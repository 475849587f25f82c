/*
 * Turns the words of a recording back into GL calls. Play walks a range of words, splits it into
 * calls and hands each to Issue, which decodes the arguments and swaps recorded object names for
 * those this context gave out. The constructor plays the set-up and captures the resulting state
 * in `start_`; Rewind restores that state, and PlayFrame then issues the rest of the words. The
 * name tables and the location and block index maps last from one play to the next, so the calls
 * of a later play find the objects the set-up made. Every entry needs the replay's own context
 * current; PlayFrame leaves that to Rewind.
 */
#include "platform/d3d9/gl_replay.h"

#include <cstdio>
#include <cstring>

#include "platform/d3d9/d3d_values.h"
#include "platform/system/gl_context.h"

namespace {

// Signed arguments were sign-extended to 64 bits, so keeping the low 32 gives the value back: a
// word with all bits set becomes -1.
GLint Int(uint64_t word) { return static_cast<GLint>(static_cast<int64_t>(word)); }
GLuint Uint(uint64_t word) { return static_cast<GLuint>(word); }
GLintptr Offset(uint64_t word) { return static_cast<GLintptr>(word); }
const void* Pointer(uint64_t word) { return reinterpret_cast<const void*>(static_cast<uintptr_t>(word)); }
GLboolean Bool(uint64_t word) { return static_cast<GLboolean>(word); }

// The float's bits are in the low half of the word; converting the word as a number would give
// 1065353216 for 1.0f instead of 1.0f.
GLfloat Float(uint64_t word) { return FloatFromBits(static_cast<DWORD>(word)); }

// A double fills the whole word, so its bits are copied, not converted.
GLdouble Double(uint64_t word) {
  GLdouble value;
  std::memcpy(&value, &word, sizeof(value));
  return value;
}

// The names lie in the recording's byte data, which need not be aligned for GLuint, hence the copy
// instead of a cast. Name `i` starts at byte 4 * i.
GLuint NameAt(const uint8_t* names, GLsizei i) {
  GLuint name;
  std::memcpy(&name, names + static_cast<size_t>(i) * sizeof(GLuint), sizeof(name));
  return name;
}

// How objects of each kind that has names of its own are made and deleted (shaders and programs are created).
struct ObjectCalls {
  void (*Generate)(GLsizei, GLuint*);
  void (*Delete)(GLsizei, const GLuint*);
};
// Indexed by Kind, so the entries must stay in the order of that enum, from kTexture to
// kVertexArray. There is none for kProgram: Generate and Delete must not be called with it. The
// lambdas go through libepoxy's entry point at the time of each call instead of keeping a pointer
// that may since have been changed.
const ObjectCalls kObjectCalls[] = {
    {[](GLsizei n, GLuint* names) { glGenTextures(n, names); },
     [](GLsizei n, const GLuint* names) { glDeleteTextures(n, names); }},
    {[](GLsizei n, GLuint* names) { glGenBuffers(n, names); },
     [](GLsizei n, const GLuint* names) { glDeleteBuffers(n, names); }},
    {[](GLsizei n, GLuint* names) { glGenFramebuffers(n, names); },
     [](GLsizei n, const GLuint* names) { glDeleteFramebuffers(n, names); }},
    {[](GLsizei n, GLuint* names) { glGenRenderbuffers(n, names); },
     [](GLsizei n, const GLuint* names) { glDeleteRenderbuffers(n, names); }},
    {[](GLsizei n, GLuint* names) { glGenSamplers(n, names); },
     [](GLsizei n, const GLuint* names) { glDeleteSamplers(n, names); }},
    {[](GLsizei n, GLuint* names) { glGenVertexArrays(n, names); },
     [](GLsizei n, const GLuint* names) { glDeleteVertexArrays(n, names); }},
};

// Image data carried by the call, or the offset into the pixel unpack buffer it was recorded with.
const void* Pixels(const uint8_t* data, uint64_t offsetWord) { return data ? data : Pointer(offsetWord); }

} // namespace

// Takes the recording over in either case: without a context it is destroyed here and null
// returned.
std::unique_ptr<GLReplay> GLReplay::Create(std::unique_ptr<GLRecording> recording) {
  std::unique_ptr<GLContext> context = GLContext::CreateHeadless();
  if (!context) {
    std::fprintf(stderr, "ERR: GL replay: no OpenGL context to replay on\n");
    return nullptr;
  }
  // The constructor is private, which std::make_unique could not reach.
  return std::unique_ptr<GLReplay>(new GLReplay(std::move(recording), std::move(context)));
}

// The order matters: GL calls need the current context, and the state can only be captured once
// the set-up has made its objects and left its bindings. The set-up is played with `frame` false,
// so Generate does not look for objects of an earlier play.
GLReplay::GLReplay(std::unique_ptr<GLRecording> recording, std::unique_ptr<GLContext> context)
    : recording_(std::move(recording)), context_(std::move(context)) {
  context_->MakeCurrent();
  Play(0, recording_->FrameStart, false);
  start_.Capture(LiveObjects());
}

// The members go after this body, last declared first: `start_` is destroyed while `context_`
// still exists and is current, so GL calls made in doing so would reach the right context.
GLReplay::~GLReplay() { context_->MakeCurrent(); }

// The finish comes after the restore, so that neither work left from an earlier play nor the
// restore itself runs on into the frame.
void GLReplay::Rewind() {
  context_->MakeCurrent();
  start_.Restore();
  glFinish(); // the frame then starts on an idle context
}

// Passing `frame` as true makes the Gen calls first delete what an earlier play put under the same
// recorded names; otherwise each play would leave another set of objects behind.
void GLReplay::PlayFrame() { Play(recording_->FrameStart, recording_->Words.size(), true); }

// Lists the replay's names, not the recorded ones. Textures come from `textureTargets_`, so one
// that was generated but never bound is left out: it has no target yet. Zeros in the name tables
// are recorded names without a live object and are skipped.
GLFrameState::Objects GLReplay::LiveObjects() const {
  GLFrameState::Objects objects;
  for (const auto& [name, target] : textureTargets_) objects.Textures.emplace_back(name, target);
  for (GLuint name : names_[kSampler]) {
    if (name) objects.Samplers.push_back(name);
  }
  for (GLuint name : names_[kFramebuffer]) {
    if (name) objects.Framebuffers.push_back(name);
  }
  return objects;
}

// The key holds the recorded program name, because the same location number can mean different
// uniforms in different programs. A location never looked up in the recording passes through
// unchanged, so -1 stays -1, which GL ignores.
GLint GLReplay::UniformLocation(GLint recorded) const {
  auto location = uniformLocations_.find({program_, recorded});
  return location != uniformLocations_.end() ? location->second : recorded;
}

// Unknown and deleted names give 0, and so does a recorded 0, which keeps the calls that unbind an
// object working.
GLuint GLReplay::Name(Kind kind, uint64_t recorded) const {
  const std::vector<GLuint>& names = names_[kind];
  return recorded < names.size() ? names[recorded] : 0;
}

// The table is indexed directly by the recorded name and grows as needed: mapping name 7 in an
// empty table makes 8 entries, of which 0 to 6 are 0, meaning no object.
void GLReplay::MapName(Kind kind, uint64_t recorded, GLuint name) {
  std::vector<GLuint>& names = names_[kind];
  if (recorded >= names.size()) names.resize(recorded + 1, 0);
  names[recorded] = name;
}

// `recorded` holds the `n` names the driver gave out while recording; the new ones are paired with
// them by position. In a frame the old objects must be deleted before MapName overwrites the only
// record of their names. On the first play there is usually nothing mapped and Delete passes over
// those names.
void GLReplay::Generate(Kind kind, GLsizei n, const uint8_t* recorded, bool frame) {
  std::vector<GLuint> fresh(static_cast<size_t>(std::max(n, 0)));
  if (frame) Delete(kind, n, recorded);
  kObjectCalls[kind].Generate(n, fresh.data());
  for (GLsizei i = 0; i < n; ++i) MapName(kind, NameAt(recorded, i), fresh[static_cast<size_t>(i)]);
}

// Names without a live object are passed over, so recorded names {4, 5} with only 4 mapped delete
// one object. Clearing each mapping at once also keeps a name listed twice from being deleted
// twice.
void GLReplay::Delete(Kind kind, GLsizei n, const uint8_t* recorded) {
  std::vector<GLuint> names;
  for (GLsizei i = 0; i < n; ++i) {
    const GLuint at = NameAt(recorded, i);
    const GLuint name = Name(kind, at);
    if (!name) continue;
    names.push_back(name);
    MapName(kind, at, 0);
    // GL may give this name to a later texture with another target, and BindTexture's emplace
    // would not replace an entry left here.
    if (kind == kTexture) textureTargets_.erase(name);
  }
  if (!names.empty()) kObjectCalls[kind].Delete(static_cast<GLsizei>(names.size()), names.data());
}

// `begin` and `end` must lie on call boundaries, since nothing in the words marks where a call
// starts. A call takes one header word, its arguments and, with data, two more: glBufferData with
// contents has 3 arguments and takes 1 + 3 + 2 = 6 words, without contents 4.
void GLReplay::Play(size_t begin, size_t end, bool frame) {
  const std::vector<uint64_t>& words = recording_->Words;
  for (size_t at = begin; at < end;) {
    const uint64_t header = words[at++];
    const uint64_t* arguments = &words[at];
    at += GLRecording::Arguments(header);
    const uint8_t* data = nullptr;
    size_t size = 0;
    if (GLRecording::HasData(header)) {
      // The two words after the arguments are the offset into `Data` and the size. The bytes are
      // used in place, so the recording must not change during a play.
      data = recording_->Data.data() + words[at];
      size = static_cast<size_t>(words[at + 1]);
      at += 2;
    }
    Issue(GLRecording::Operation(header), arguments, data, size, frame);
  }
}

// `a` holds the arguments in the order they were recorded, with a call's answer, where it has one,
// among them. `data` is null when the call carried no bytes. Object names must go through Name, or
// the call would reach some other object of this context.
void GLReplay::Issue(GLOp op, const uint64_t* a, const uint8_t* data, size_t size, bool frame) {
  const auto* floats = reinterpret_cast<const GLfloat*>(data);
  const auto* ints = reinterpret_cast<const GLint*>(data);
  const auto* text = reinterpret_cast<const GLchar*>(data);
  switch (op) {
    case GLOp::ActiveTexture: glActiveTexture(Uint(a[0])); break;
    // Shaders are looked up under kProgram too, because GL numbers shaders and programs from one
    // set of names.
    case GLOp::AttachShader: glAttachShader(Name(kProgram, a[0]), Name(kProgram, a[1])); break;
    case GLOp::BindBuffer: glBindBuffer(Uint(a[0]), Name(kBuffer, a[1])); break;
    case GLOp::BindBufferRange:
      glBindBufferRange(Uint(a[0]), Uint(a[1]), Name(kBuffer, a[2]), Offset(a[3]), Offset(a[4]));
      break;
    case GLOp::BindFramebuffer: glBindFramebuffer(Uint(a[0]), Name(kFramebuffer, a[1])); break;
    case GLOp::BindRenderbuffer: glBindRenderbuffer(Uint(a[0]), Name(kRenderbuffer, a[1])); break;
    case GLOp::BindSampler: glBindSampler(Uint(a[0]), Name(kSampler, a[1])); break;
    case GLOp::BindTexture: {
      const GLuint name = Name(kTexture, a[1]);
      glBindTexture(Uint(a[0]), name);
      // A texture's target is fixed by its first bind, so emplace keeping an existing entry is
      // enough. Name 0 is no object of the replay's and is not noted.
      if (name) textureTargets_.emplace(name, Uint(a[0]));
      break;
    }
    case GLOp::BindVertexArray: glBindVertexArray(Name(kVertexArray, a[0])); break;
    case GLOp::BlendColor: glBlendColor(Float(a[0]), Float(a[1]), Float(a[2]), Float(a[3])); break;
    case GLOp::BlendEquationSeparate: glBlendEquationSeparate(Uint(a[0]), Uint(a[1])); break;
    case GLOp::BlendFuncSeparate: glBlendFuncSeparate(Uint(a[0]), Uint(a[1]), Uint(a[2]), Uint(a[3])); break;
    case GLOp::BlitFramebuffer:
      glBlitFramebuffer(Int(a[0]), Int(a[1]), Int(a[2]), Int(a[3]), Int(a[4]), Int(a[5]), Int(a[6]), Int(a[7]),
                        Uint(a[8]), Uint(a[9]));
      break;
    // Without recorded bytes `data` is null, and GL allocates the storage with undefined contents,
    // as it did for the device.
    case GLOp::BufferData: glBufferData(Uint(a[0]), Offset(a[1]), data, Uint(a[2])); break;
    case GLOp::BufferSubData: glBufferSubData(Uint(a[0]), Offset(a[1]), Offset(a[2]), data); break;
    case GLOp::Clear: glClear(Uint(a[0])); break;
    case GLOp::ClearBufferfv: glClearBufferfv(Uint(a[0]), Int(a[1]), floats); break;
    case GLOp::ClearColor: glClearColor(Float(a[0]), Float(a[1]), Float(a[2]), Float(a[3])); break;
    case GLOp::ClearDepth: glClearDepth(Double(a[0])); break;
    case GLOp::ClearStencil: glClearStencil(Int(a[0])); break;
    case GLOp::ColorMask: glColorMask(Bool(a[0]), Bool(a[1]), Bool(a[2]), Bool(a[3])); break;
    case GLOp::CompileShader: glCompileShader(Name(kProgram, a[0])); break;
    case GLOp::CompressedTexImage2D:
      glCompressedTexImage2D(Uint(a[0]), Int(a[1]), Uint(a[2]), Int(a[3]), Int(a[4]), Int(a[5]), Int(a[6]),
                             Pixels(data, a[7]));
      break;
    case GLOp::CompressedTexSubImage2D:
      glCompressedTexSubImage2D(Uint(a[0]), Int(a[1]), Int(a[2]), Int(a[3]), Int(a[4]), Int(a[5]), Uint(a[6]),
                                Int(a[7]), Pixels(data, a[8]));
      break;
    case GLOp::CreateProgram: MapName(kProgram, a[0], glCreateProgram()); break;
    // The name the driver answered with is the second argument here, after the shader type; for
    // CreateProgram it is the only one.
    case GLOp::CreateShader: MapName(kProgram, a[1], glCreateShader(Uint(a[0]))); break;
    case GLOp::CullFace: glCullFace(Uint(a[0])); break;
    case GLOp::DeleteBuffers: Delete(kBuffer, Int(a[0]), data); break;
    case GLOp::DeleteFramebuffers: Delete(kFramebuffer, Int(a[0]), data); break;
    case GLOp::DeleteProgram:
      // Deleting name 0 is ignored by GL, so a later play that finds the program already gone does
      // no harm here.
      glDeleteProgram(Name(kProgram, a[0]));
      MapName(kProgram, a[0], 0);
      break;
    case GLOp::DeleteRenderbuffers: Delete(kRenderbuffer, Int(a[0]), data); break;
    case GLOp::DeleteSamplers: Delete(kSampler, Int(a[0]), data); break;
    case GLOp::DeleteShader:
      glDeleteShader(Name(kProgram, a[0]));
      MapName(kProgram, a[0], 0);
      break;
    case GLOp::DeleteTextures: Delete(kTexture, Int(a[0]), data); break;
    case GLOp::DeleteVertexArrays: Delete(kVertexArray, Int(a[0]), data); break;
    case GLOp::DepthFunc: glDepthFunc(Uint(a[0])); break;
    case GLOp::DepthMask: glDepthMask(Bool(a[0])); break;
    case GLOp::DepthRange: glDepthRange(Double(a[0]), Double(a[1])); break;
    case GLOp::Disable: glDisable(Uint(a[0])); break;
    case GLOp::DisableVertexAttribArray: glDisableVertexAttribArray(Uint(a[0])); break;
    case GLOp::DrawArrays: glDrawArrays(Uint(a[0]), Int(a[1]), Int(a[2])); break;
    case GLOp::DrawElementsBaseVertex:
      glDrawElementsBaseVertex(Uint(a[0]), Int(a[1]), Uint(a[2]), Pointer(a[3]), Int(a[4]));
      break;
    case GLOp::Enable: glEnable(Uint(a[0])); break;
    case GLOp::EnableVertexAttribArray: glEnableVertexAttribArray(Uint(a[0])); break;
    case GLOp::Finish: glFinish(); break;
    case GLOp::Flush: glFlush(); break;
    case GLOp::FramebufferRenderbuffer:
      glFramebufferRenderbuffer(Uint(a[0]), Uint(a[1]), Uint(a[2]), Name(kRenderbuffer, a[3]));
      break;
    case GLOp::FramebufferTexture2D:
      glFramebufferTexture2D(Uint(a[0]), Uint(a[1]), Uint(a[2]), Name(kTexture, a[3]), Int(a[4]));
      break;
    case GLOp::GenBuffers: Generate(kBuffer, Int(a[0]), data, frame); break;
    case GLOp::GenFramebuffers: Generate(kFramebuffer, Int(a[0]), data, frame); break;
    case GLOp::GenRenderbuffers: Generate(kRenderbuffer, Int(a[0]), data, frame); break;
    case GLOp::GenSamplers: Generate(kSampler, Int(a[0]), data, frame); break;
    case GLOp::GenTextures: Generate(kTexture, Int(a[0]), data, frame); break;
    case GLOp::GenVertexArrays: Generate(kVertexArray, Int(a[0]), data, frame); break;
    case GLOp::GenerateMipmap: glGenerateMipmap(Uint(a[0])); break;
    case GLOp::GetAttribLocation: {
      // Attribute locations are not passed back through a program: the same program links them the same way.
      const GLint location = glGetAttribLocation(Name(kProgram, a[0]), text);
      // The calls that enable and point attributes use the recorded number as it is, so a
      // different location would feed the wrong attribute. The replay reports that and goes on.
      if (location != Int(a[1])) {
        std::fprintf(stderr, "WAR: GL replay: attribute %s linked at %d, recorded at %d\n", text, location, Int(a[1]));
      }
      break;
    }
    case GLOp::GetUniformBlockIndex:
      // Looked up again here because a driver may number blocks differently. The index is stored
      // as GLint and cast back in UniformBlockBinding, which keeps its bits, GL_INVALID_INDEX
      // included.
      blockIndices_[{Uint(a[0]), static_cast<int64_t>(a[1])}] =
          static_cast<GLint>(glGetUniformBlockIndex(Name(kProgram, a[0]), text));
      break;
    case GLOp::GetUniformLocation:
      // Each play repeats the lookup and overwrites the entry, so a program made anew by the frame
      // gets its own locations.
      uniformLocations_[{Uint(a[0]), Int(a[1])}] = glGetUniformLocation(Name(kProgram, a[0]), text);
      break;
    case GLOp::LinkProgram: glLinkProgram(Name(kProgram, a[0])); break;
    case GLOp::PixelStorei: glPixelStorei(Uint(a[0]), Int(a[1])); break;
    case GLOp::PointParameteri: glPointParameteri(Uint(a[0]), Int(a[1])); break;
    case GLOp::PolygonMode: glPolygonMode(Uint(a[0]), Uint(a[1])); break;
    case GLOp::PolygonOffset: glPolygonOffset(Float(a[0]), Float(a[1])); break;
    case GLOp::ProvokingVertex: glProvokingVertex(Uint(a[0])); break;
    case GLOp::ReadPixels: {
      // Into application memory (a[7] bytes), the replay reads into memory of its own.
      void* pixels = const_cast<void*>(Pointer(a[6]));
      // With a[7] at 0, a[6] is an offset into the bound pixel pack buffer and goes to GL as it
      // is.
      if (a[7]) {
        scratch_.resize(static_cast<size_t>(a[7]));
        pixels = scratch_.data();
      }
      glReadPixels(Int(a[0]), Int(a[1]), Int(a[2]), Int(a[3]), Uint(a[4]), Uint(a[5]), pixels);
      break;
    }
    case GLOp::RenderbufferStorage: glRenderbufferStorage(Uint(a[0]), Uint(a[1]), Int(a[2]), Int(a[3])); break;
    case GLOp::SamplerParameterf: glSamplerParameterf(Name(kSampler, a[0]), Uint(a[1]), Float(a[2])); break;
    case GLOp::SamplerParameterfv: glSamplerParameterfv(Name(kSampler, a[0]), Uint(a[1]), floats); break;
    case GLOp::SamplerParameteri: glSamplerParameteri(Name(kSampler, a[0]), Uint(a[1]), Int(a[2])); break;
    case GLOp::Scissor: glScissor(Int(a[0]), Int(a[1]), Int(a[2]), Int(a[3])); break;
    case GLOp::ShaderSource: {
      // The length is passed explicitly, so the source needs no terminating zero.
      const GLint length = static_cast<GLint>(size);
      glShaderSource(Name(kProgram, a[0]), 1, &text, &length);
      break;
    }
    case GLOp::StencilFuncSeparate: glStencilFuncSeparate(Uint(a[0]), Uint(a[1]), Int(a[2]), Uint(a[3])); break;
    case GLOp::StencilMaskSeparate: glStencilMaskSeparate(Uint(a[0]), Uint(a[1])); break;
    case GLOp::StencilOpSeparate: glStencilOpSeparate(Uint(a[0]), Uint(a[1]), Uint(a[2]), Uint(a[3])); break;
    case GLOp::TexImage2D:
      glTexImage2D(Uint(a[0]), Int(a[1]), Int(a[2]), Int(a[3]), Int(a[4]), Int(a[5]), Uint(a[6]), Uint(a[7]),
                   Pixels(data, a[8]));
      break;
    case GLOp::TexParameteri: glTexParameteri(Uint(a[0]), Uint(a[1]), Int(a[2])); break;
    case GLOp::TexParameteriv: glTexParameteriv(Uint(a[0]), Uint(a[1]), ints); break;
    case GLOp::TexSubImage2D:
      glTexSubImage2D(Uint(a[0]), Int(a[1]), Int(a[2]), Int(a[3]), Int(a[4]), Int(a[5]), Uint(a[6]), Uint(a[7]),
                      Pixels(data, a[8]));
      break;
    case GLOp::Uniform1i: glUniform1i(UniformLocation(Int(a[0])), Int(a[1])); break;
    case GLOp::Uniform4fv: glUniform4fv(UniformLocation(Int(a[0])), Int(a[1]), floats); break;
    case GLOp::UniformBlockBinding: {
      auto index = blockIndices_.find({Uint(a[0]), static_cast<int64_t>(a[1])});
      glUniformBlockBinding(Name(kProgram, a[0]),
                            index != blockIndices_.end() ? static_cast<GLuint>(index->second) : Uint(a[1]),
                            Uint(a[2]));
      break;
    }
    case GLOp::UseProgram:
      // The recorded name is kept, not the replay's, because `uniformLocations_` is keyed by it.
      program_ = Uint(a[0]);
      glUseProgram(Name(kProgram, a[0]));
      break;
    case GLOp::VertexAttribPointer:
      glVertexAttribPointer(Uint(a[0]), Int(a[1]), Uint(a[2]), Bool(a[3]), Int(a[4]), Pointer(a[5]));
      break;
    case GLOp::Viewport: glViewport(Int(a[0]), Int(a[1]), Int(a[2]), Int(a[3])); break;
    case GLOp::MappedWrite:
      // The whole mapping happens here at once: map, copy, unmap. `size` must not exceed the
      // mapped length a[2]. When GL cannot map the range, the write is skipped.
      if (void* target = glMapBufferRange(Uint(a[0]), Offset(a[1]), Offset(a[2]), Uint(a[3]))) {
        std::memcpy(target, data, size);
        glUnmapBuffer(Uint(a[0]));
      }
      break;
    case GLOp::MappedRead:
      if (const void* source = glMapBufferRange(Uint(a[0]), Offset(a[1]), Offset(a[2]), Uint(a[3]))) {
        scratch_.resize(static_cast<size_t>(a[2]));
        // The bytes are copied out so that the mapped memory is really read; nothing uses the copy
        // afterwards.
        std::memcpy(scratch_.data(), source, scratch_.size());
        glUnmapBuffer(Uint(a[0]));
      }
      break;
  }
}

// Takes the recorded name and expects a 2D texture, since it is bound and attached as
// GL_TEXTURE_2D.
std::vector<uint8_t> GLReplay::ReadTexture(GLuint recordedTexture) {
  const GLuint texture = Name(kTexture, recordedTexture);
  if (!texture) return {};
  context_->MakeCurrent();
  GLint width = 0, height = 0;
  glBindTexture(GL_TEXTURE_2D, texture);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
  GLuint framebuffer = 0;
  glGenFramebuffers(1, &framebuffer);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
  glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
  // With a pack buffer bound, GL would take `pixels.data()` for an offset into it. The frame may
  // also have left a row length or alignment that does not match the tightly packed vector.
  glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glPixelStorei(GL_PACK_ROW_LENGTH, 0);
  // Four bytes per pixel with no padding between rows: 256 by 128 gives 131072 bytes.
  std::vector<uint8_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
  glReadPixels(0, 0, width, height, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, pixels.data());
  glDeleteFramebuffers(1, &framebuffer);
  // What this read changed is put back as the frame found it.
  start_.Restore();
  return pixels;
}
