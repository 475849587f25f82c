/*
 * Reads a set of OpenGL state out of the current context and writes the same set back. Capture
 * fills the members by queries, some of which need bindings changed, so it ends by running
 * Restore. Restore sets the captured objects first, since editing them disturbs bindings, and the
 * context's own bindings and values afterwards. It changes no member, so one Capture serves
 * repeated Restores. Both need the same context current, and the captured objects must still exist
 * when Restore runs.
 */
#include "platform/d3d9/gl_frame_state.h"

#include <algorithm>

namespace {

constexpr GLenum kPixelStore[] = {GL_PACK_ROW_LENGTH,   GL_PACK_ALIGNMENT,    GL_PACK_SKIP_ROWS,
                                  GL_PACK_SKIP_PIXELS,  GL_UNPACK_ROW_LENGTH, GL_UNPACK_ALIGNMENT,
                                  GL_UNPACK_SKIP_ROWS, GL_UNPACK_SKIP_PIXELS};
constexpr GLenum kSwitches[] = {GL_BLEND,        GL_DEPTH_TEST,          GL_STENCIL_TEST, GL_CULL_FACE,
                                GL_SCISSOR_TEST, GL_POLYGON_OFFSET_FILL, GL_DEPTH_CLAMP,  GL_PROGRAM_POINT_SIZE};
// Index i here is index i of Framebuffer::Attachments. Depth and stencil are handled apart, so a
// packed depth-stencil image shows up in both slots and is attached twice.
constexpr GLenum kAttachments[3] = {GL_COLOR_ATTACHMENT0, GL_DEPTH_ATTACHMENT, GL_STENCIL_ATTACHMENT};
// The column order is fixed by Restore, which passes columns 0 to 2 to the stencil function, 3 to
// 5 to the operation and 6 to the write mask.
constexpr GLenum kStencil[2][7] = {
    {GL_STENCIL_FUNC, GL_STENCIL_REF, GL_STENCIL_VALUE_MASK, GL_STENCIL_FAIL, GL_STENCIL_PASS_DEPTH_FAIL,
     GL_STENCIL_PASS_DEPTH_PASS, GL_STENCIL_WRITEMASK},
    {GL_STENCIL_BACK_FUNC, GL_STENCIL_BACK_REF, GL_STENCIL_BACK_VALUE_MASK, GL_STENCIL_BACK_FAIL,
     GL_STENCIL_BACK_PASS_DEPTH_FAIL, GL_STENCIL_BACK_PASS_DEPTH_PASS, GL_STENCIL_BACK_WRITEMASK}};
// Vertex attributes the device uses.
constexpr GLuint kAttributes = 16;

// For states of a single value: a query that yields more would write past `value`. A query that GL
// rejects leaves the 0.
GLint Integer(GLenum name) {
  GLint value = 0;
  glGetIntegerv(name, &value);
  return value;
}

} // namespace

// Replaces whatever an earlier capture held, as each list is cleared or reassigned. Textures,
// samplers and framebuffers have their own state saved only if `objects` lists them.
void GLFrameState::Capture(const Objects& objects) {
  // Both extensions share one enum value for the anisotropy limit. Without either, asking for it
  // is a GL error, so the flag guards the query here and the set call in Restore.
  anisotropic_ = epoxy_has_gl_extension("GL_EXT_texture_filter_anisotropic") ||
                 epoxy_has_gl_extension("GL_ARB_texture_filter_anisotropic");
  program_ = Integer(GL_CURRENT_PROGRAM);
  drawFramebuffer_ = Integer(GL_DRAW_FRAMEBUFFER_BINDING);
  readFramebuffer_ = Integer(GL_READ_FRAMEBUFFER_BINDING);
  renderbuffer_ = Integer(GL_RENDERBUFFER_BINDING);
  arrayBuffer_ = Integer(GL_ARRAY_BUFFER_BINDING);
  uniformBuffer_ = Integer(GL_UNIFORM_BUFFER_BINDING);
  packBuffer_ = Integer(GL_PIXEL_PACK_BUFFER_BINDING);
  unpackBuffer_ = Integer(GL_PIXEL_UNPACK_BUFFER_BINDING);
  vertexArray_ = Integer(GL_VERTEX_ARRAY_BINDING);
  elementBuffer_ = Integer(GL_ELEMENT_ARRAY_BUFFER_BINDING);
  // Has to be read before the loop below, which changes the active unit.
  activeTexture_ = Integer(GL_ACTIVE_TEXTURE);

  // Units from 32 up are neither saved nor restored.
  units_.assign(static_cast<size_t>(std::min(Integer(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS), 32)), Unit{});
  for (size_t unit = 0; unit < units_.size(); ++unit) {
    glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
    units_[unit] = {Integer(GL_TEXTURE_BINDING_2D), Integer(GL_TEXTURE_BINDING_CUBE_MAP), Integer(GL_SAMPLER_BINDING)};
  }
  uniformRanges_.assign(static_cast<size_t>(Integer(GL_MAX_UNIFORM_BUFFER_BINDINGS)), UniformRange{});
  // Start and Size read 0 for a buffer bound whole with glBindBufferBase; Restore tells the two
  // kinds of binding apart by that.
  for (GLuint i = 0; i < uniformRanges_.size(); ++i) {
    UniformRange& range = uniformRanges_[i];
    glGetIntegeri_v(GL_UNIFORM_BUFFER_BINDING, i, &range.Buffer);
    glGetInteger64i_v(GL_UNIFORM_BUFFER_START, i, &range.Start);
    glGetInteger64i_v(GL_UNIFORM_BUFFER_SIZE, i, &range.Size);
  }
  // Attribute arrays are state of the bound vertex array; a core profile has none without one.
  attributes_.assign(vertexArray_ ? kAttributes : 0, Attribute{});
  for (GLuint i = 0; i < attributes_.size(); ++i) {
    Attribute& a = attributes_[i];
    glGetVertexAttribiv(i, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &a.Enabled);
    glGetVertexAttribiv(i, GL_VERTEX_ATTRIB_ARRAY_SIZE, &a.Size);
    glGetVertexAttribiv(i, GL_VERTEX_ATTRIB_ARRAY_TYPE, &a.Type);
    glGetVertexAttribiv(i, GL_VERTEX_ATTRIB_ARRAY_NORMALIZED, &a.Normalized);
    glGetVertexAttribiv(i, GL_VERTEX_ATTRIB_ARRAY_STRIDE, &a.Stride);
    glGetVertexAttribiv(i, GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING, &a.Buffer);
    // For an attribute with a buffer, this pointer is a byte offset into that buffer.
    glGetVertexAttribPointerv(i, GL_VERTEX_ATTRIB_ARRAY_POINTER, &a.Pointer);
  }
  pixelStore_.clear();
  for (GLenum name : kPixelStore) pixelStore_.emplace_back(name, Integer(name));
  switches_.clear();
  for (GLenum capability : kSwitches) switches_.emplace_back(capability, glIsEnabled(capability));

  const GLenum blendFactors[4] = {GL_BLEND_SRC_RGB, GL_BLEND_DST_RGB, GL_BLEND_SRC_ALPHA, GL_BLEND_DST_ALPHA};
  for (int i = 0; i < 4; ++i) blendFactors_[i] = Integer(blendFactors[i]);
  blendEquations_[0] = Integer(GL_BLEND_EQUATION_RGB);
  blendEquations_[1] = Integer(GL_BLEND_EQUATION_ALPHA);
  glGetFloatv(GL_BLEND_COLOR, blendColor_);
  glGetFloatv(GL_COLOR_CLEAR_VALUE, clearColor_);
  glGetBooleanv(GL_COLOR_WRITEMASK, colorMask_);
  depthFunc_ = Integer(GL_DEPTH_FUNC);
  glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask_);
  glGetDoublev(GL_DEPTH_RANGE, depthRange_);
  glGetDoublev(GL_DEPTH_CLEAR_VALUE, &clearDepth_);
  clearStencil_ = Integer(GL_STENCIL_CLEAR_VALUE);
  for (int face = 0; face < 2; ++face) {
    for (int i = 0; i < 7; ++i) stencil_[face][i] = Integer(kStencil[face][i]);
  }
  cullFace_ = Integer(GL_CULL_FACE_MODE);
  // GL may return a front and a back mode here, so the query needs room for two values.
  glGetIntegerv(GL_POLYGON_MODE, polygonMode_);
  glGetFloatv(GL_POLYGON_OFFSET_FACTOR, &polygonOffset_[0]);
  glGetFloatv(GL_POLYGON_OFFSET_UNITS, &polygonOffset_[1]);
  glGetIntegerv(GL_SCISSOR_BOX, scissor_);
  glGetIntegerv(GL_VIEWPORT, viewport_);
  provokingVertex_ = Integer(GL_PROVOKING_VERTEX);
  spriteOrigin_ = Integer(GL_POINT_SPRITE_COORD_ORIGIN);

  samplers_.clear();
  for (GLuint name : objects.Samplers) {
    Sampler s;
    s.Name = name;
    glGetSamplerParameteriv(name, GL_TEXTURE_MAG_FILTER, &s.MagFilter);
    glGetSamplerParameteriv(name, GL_TEXTURE_MIN_FILTER, &s.MinFilter);
    const GLenum wraps[3] = {GL_TEXTURE_WRAP_S, GL_TEXTURE_WRAP_T, GL_TEXTURE_WRAP_R};
    for (int i = 0; i < 3; ++i) glGetSamplerParameteriv(name, wraps[i], &s.Wrap[i]);
    glGetSamplerParameterfv(name, GL_TEXTURE_BORDER_COLOR, s.Border);
    glGetSamplerParameterfv(name, GL_TEXTURE_LOD_BIAS, &s.LodBias);
    if (anisotropic_) glGetSamplerParameterfv(name, GL_TEXTURE_MAX_ANISOTROPY_EXT, &s.Anisotropy);
    samplers_.push_back(s);
  }
  // Texture and framebuffer queries go through a binding, put back below.
  textures_.clear();
  // The active unit is still the last one of the loop over the units; its bindings were saved
  // there, so they can be overwritten.
  for (const auto& [name, target] : objects.Textures) {
    TextureLevels t;
    t.Name = name;
    t.Target = target;
    glBindTexture(target, name);
    glGetTexParameteriv(target, GL_TEXTURE_BASE_LEVEL, &t.Base);
    glGetTexParameteriv(target, GL_TEXTURE_MAX_LEVEL, &t.Max);
    textures_.push_back(t);
  }
  framebuffers_.clear();
  for (GLuint name : objects.Framebuffers) {
    Framebuffer f;
    f.Name = name;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, name);
    for (int i = 0; i < 3; ++i) {
      Attachment& a = f.Attachments[i];
      const GLenum at = kAttachments[i];
      glGetFramebufferAttachmentParameteriv(GL_READ_FRAMEBUFFER, at, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &a.Type);
      // An empty slot keeps name, level and face at 0, which Restore turns into a detach.
      if (a.Type == GL_NONE) continue;
      glGetFramebufferAttachmentParameteriv(GL_READ_FRAMEBUFFER, at, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &a.Name);
      // A renderbuffer has no level or cube face, and asking for them is a GL error.
      if (a.Type != GL_TEXTURE) continue;
      glGetFramebufferAttachmentParameteriv(GL_READ_FRAMEBUFFER, at, GL_FRAMEBUFFER_ATTACHMENT_TEXTURE_LEVEL,
                                            &a.Level);
      glGetFramebufferAttachmentParameteriv(GL_READ_FRAMEBUFFER, at, GL_FRAMEBUFFER_ATTACHMENT_TEXTURE_CUBE_MAP_FACE,
                                            &a.CubeFace);
    }
    framebuffers_.push_back(f);
  }
  // Undoes the changes to the active unit, the texture bindings and the read framebuffer made
  // while querying.
  Restore();
}

// The order matters in three places: objects come before bindings, the vertex array before its
// attributes and element buffer, and the indexed uniform bindings before the generic one.
void GLFrameState::Restore() const {
  // Objects first: setting them goes through bindings that are put back afterwards.
  for (const Sampler& s : samplers_) {
    glSamplerParameteri(s.Name, GL_TEXTURE_MAG_FILTER, s.MagFilter);
    glSamplerParameteri(s.Name, GL_TEXTURE_MIN_FILTER, s.MinFilter);
    const GLenum wraps[3] = {GL_TEXTURE_WRAP_S, GL_TEXTURE_WRAP_T, GL_TEXTURE_WRAP_R};
    for (int i = 0; i < 3; ++i) glSamplerParameteri(s.Name, wraps[i], s.Wrap[i]);
    glSamplerParameterfv(s.Name, GL_TEXTURE_BORDER_COLOR, s.Border);
    glSamplerParameterf(s.Name, GL_TEXTURE_LOD_BIAS, s.LodBias);
    if (anisotropic_) glSamplerParameterf(s.Name, GL_TEXTURE_MAX_ANISOTROPY_EXT, s.Anisotropy);
  }
  glActiveTexture(GL_TEXTURE0);
  for (const TextureLevels& t : textures_) {
    glBindTexture(t.Target, t.Name);
    glTexParameteri(t.Target, GL_TEXTURE_BASE_LEVEL, t.Base);
    glTexParameteri(t.Target, GL_TEXTURE_MAX_LEVEL, t.Max);
  }
  for (const Framebuffer& f : framebuffers_) {
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, f.Name);
    // All three slots are written, empty ones too, so that something attached during a frame is
    // removed again.
    for (int i = 0; i < 3; ++i) {
      const Attachment& a = f.Attachments[i];
      const GLuint name = static_cast<GLuint>(a.Name);
      if (a.Type == GL_RENDERBUFFER) {
        glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, kAttachments[i], GL_RENDERBUFFER, name);
      } else {
        // The face is nonzero only for a cube map, where it is the face's own target, such as
        // GL_TEXTURE_CUBE_MAP_POSITIVE_X; other textures are taken as 2D. An empty slot goes the
        // same way with texture 0, which detaches.
        const GLenum target = a.Type == GL_TEXTURE && a.CubeFace ? static_cast<GLenum>(a.CubeFace) : GL_TEXTURE_2D;
        glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, kAttachments[i], target, a.Type == GL_TEXTURE ? name : 0,
                               a.Level);
      }
    }
  }
  // Attribute arrays and the element buffer binding are stored in the bound vertex array, so it
  // must be bound before they are set; otherwise they would change another one.
  glBindVertexArray(static_cast<GLuint>(vertexArray_));
  for (GLuint i = 0; i < attributes_.size(); ++i) {
    const Attribute& a = attributes_[i];
    // glVertexAttribPointer takes the buffer from GL_ARRAY_BUFFER at the time of the call, so that
    // is bound first. With no buffer the pointer call is left out and just the enable switch is
    // set.
    if (a.Buffer) {
      glBindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(a.Buffer));
      glVertexAttribPointer(i, a.Size, static_cast<GLenum>(a.Type), a.Normalized ? GL_TRUE : GL_FALSE, a.Stride,
                            a.Pointer);
    }
    if (a.Enabled) {
      glEnableVertexAttribArray(i);
    } else {
      glDisableVertexAttribArray(i);
    }
  }
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLuint>(elementBuffer_));

  for (GLuint i = 0; i < uniformRanges_.size(); ++i) {
    const UniformRange& range = uniformRanges_[i];
    // glBindBufferRange rejects a size of 0, so whole-buffer and empty bindings go through
    // glBindBufferBase. Start 256 with size 128 comes back as that range; buffer 5 with size 0
    // comes back whole; buffer 0 clears the slot.
    if (range.Buffer && range.Size > 0) {
      glBindBufferRange(GL_UNIFORM_BUFFER, i, static_cast<GLuint>(range.Buffer), range.Start, range.Size);
    } else {
      glBindBufferBase(GL_UNIFORM_BUFFER, i, static_cast<GLuint>(range.Buffer));
    }
  }
  for (size_t unit = 0; unit < units_.size(); ++unit) {
    glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(units_[unit].Texture2D));
    glBindTexture(GL_TEXTURE_CUBE_MAP, static_cast<GLuint>(units_[unit].TextureCube));
    glBindSampler(static_cast<GLuint>(unit), static_cast<GLuint>(units_[unit].Sampler));
  }
  glActiveTexture(static_cast<GLenum>(activeTexture_));
  glUseProgram(static_cast<GLuint>(program_));
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(drawFramebuffer_));
  glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(readFramebuffer_));
  glBindRenderbuffer(GL_RENDERBUFFER, static_cast<GLuint>(renderbuffer_));
  // The attribute loop may have left another buffer here, and glBindBufferRange and
  // glBindBufferBase also set the generic uniform binding, so both are put back now.
  glBindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(arrayBuffer_));
  glBindBuffer(GL_UNIFORM_BUFFER, static_cast<GLuint>(uniformBuffer_));
  glBindBuffer(GL_PIXEL_PACK_BUFFER, static_cast<GLuint>(packBuffer_));
  glBindBuffer(GL_PIXEL_UNPACK_BUFFER, static_cast<GLuint>(unpackBuffer_));

  for (const auto& [name, value] : pixelStore_) glPixelStorei(name, value);
  for (const auto& [capability, enabled] : switches_) (enabled ? glEnable : glDisable)(capability);
  glBlendFuncSeparate(static_cast<GLenum>(blendFactors_[0]), static_cast<GLenum>(blendFactors_[1]),
                      static_cast<GLenum>(blendFactors_[2]), static_cast<GLenum>(blendFactors_[3]));
  glBlendEquationSeparate(static_cast<GLenum>(blendEquations_[0]), static_cast<GLenum>(blendEquations_[1]));
  glBlendColor(blendColor_[0], blendColor_[1], blendColor_[2], blendColor_[3]);
  glClearColor(clearColor_[0], clearColor_[1], clearColor_[2], clearColor_[3]);
  glColorMask(colorMask_[0], colorMask_[1], colorMask_[2], colorMask_[3]);
  glDepthFunc(static_cast<GLenum>(depthFunc_));
  glDepthMask(depthMask_);
  glDepthRange(depthRange_[0], depthRange_[1]);
  glClearDepth(clearDepth_);
  glClearStencil(clearStencil_);
  const GLenum faces[2] = {GL_FRONT, GL_BACK};
  for (int face = 0; face < 2; ++face) {
    const GLint* s = stencil_[face];
    glStencilFuncSeparate(faces[face], static_cast<GLenum>(s[0]), s[1], static_cast<GLuint>(s[2]));
    glStencilOpSeparate(faces[face], static_cast<GLenum>(s[3]), static_cast<GLenum>(s[4]), static_cast<GLenum>(s[5]));
    glStencilMaskSeparate(faces[face], static_cast<GLuint>(s[6]));
  }
  glCullFace(static_cast<GLenum>(cullFace_));
  // A core profile accepts only both faces together, so the front mode stands for both.
  glPolygonMode(GL_FRONT_AND_BACK, static_cast<GLenum>(polygonMode_[0]));
  glPolygonOffset(polygonOffset_[0], polygonOffset_[1]);
  glScissor(scissor_[0], scissor_[1], scissor_[2], scissor_[3]);
  glViewport(viewport_[0], viewport_[1], viewport_[2], viewport_[3]);
  glProvokingVertex(static_cast<GLenum>(provokingVertex_));
  glPointParameteri(GL_POINT_SPRITE_COORD_ORIGIN, spriteOrigin_);
}
