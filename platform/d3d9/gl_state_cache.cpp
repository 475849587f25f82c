/*
 * Keeps a copy of the GL state last set and issues a call only when the wanted value differs from
 * it, counting the calls it makes. The copy stays true only while changes to this state go through
 * these methods. Blend, depth, stencil, cull and scissor values that have no effect while their
 * feature is off are held back; the copy keeps what GL last received, so the difference is sent
 * once the feature is on. The Forget methods belong with an object's deletion, because GL can hand
 * out the same name again.
 */
#include "platform/d3d9/gl_state_cache.h"

#include <cstring>

// Two disabled arrays are equal whatever their other fields hold, since GL fetches nothing through
// them. SetAttribute thus makes no call for an unused attribute that arrives with a different
// stride or offset.
bool GLStateCache::Attribute::operator==(const Attribute& o) const {
  if (Enabled != o.Enabled) return false;
  if (!Enabled) return true;
  return Buffer == o.Buffer && Size == o.Size && Type == o.Type && Normalized == o.Normalized &&
         Stride == o.Stride && Offset == o.Offset;
}

namespace {

void Toggle(GLenum capability, bool enable) {
  if (enable) {
    glEnable(capability);
  } else {
    glDisable(capability);
  }
}

} // namespace

void GLStateCache::UseProgram(GLuint program) {
  if (program_ == program) return;
  program_ = program;
  glUseProgram(program);
  ++calls_;
}

void GLStateCache::BindDrawFramebuffer(GLuint framebuffer) {
  if (drawFramebuffer_ == framebuffer) return;
  drawFramebuffer_ = framebuffer;
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer);
  ++calls_;
}

// Draw and read bindings are tracked apart. A raw bind to GL_FRAMEBUFFER sets both in GL and would
// leave both fields stale.
void GLStateCache::BindReadFramebuffer(GLuint framebuffer) {
  if (readFramebuffer_ == framebuffer) return;
  readFramebuffer_ = framebuffer;
  glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
  ++calls_;
}

void GLStateCache::BindArrayBuffer(GLuint buffer) {
  if (arrayBuffer_ == buffer) return;
  arrayBuffer_ = buffer;
  glBindBuffer(GL_ARRAY_BUFFER, buffer);
  ++calls_;
}

// GL stores this binding in the bound vertex array object, so the cached value, like those in
// `attributes_`, holds only while the same vertex array stays bound.
void GLStateCache::BindElementBuffer(GLuint buffer) {
  if (elementBuffer_ == buffer) return;
  elementBuffer_ = buffer;
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffer);
  ++calls_;
}

void GLStateCache::ActiveTexture(int unit) {
  if (activeUnit_ == unit) return;
  activeUnit_ = unit;
  glActiveTexture(GL_TEXTURE0 + unit);
  ++calls_;
}

// A unit has separate 2D and cube bindings in GL, hence a slot for each; a target other than
// GL_TEXTURE_CUBE_MAP is filed as 2D. When the slot already matches, the method returns before
// ActiveTexture, so a caller can't rely on `unit` being active afterwards.
void GLStateCache::BindTexture(int unit, GLenum target, GLuint texture) {
  GLuint* slot = target == GL_TEXTURE_CUBE_MAP ? &texturesCube_[unit] : &textures2D_[unit];
  if (*slot == texture) return;
  *slot = texture;
  ActiveTexture(unit);
  glBindTexture(target, texture);
  ++calls_;
}

// glTex* calls act on the active unit's binding: the upload unit is made active even when it already holds the
// texture, or the call lands in whatever texture the last draw bound on the active unit.
void GLStateCache::BindTextureForUpload(GLenum target, GLuint texture) {
  ActiveTexture(kMaxUnits);
  BindTexture(kMaxUnits, target, texture);
}

// Units run from 0 to 19 here: unlike the texture arrays, `samplers_` has no slot for the upload
// unit, 20.
void GLStateCache::BindSampler(int unit, GLuint sampler) {
  if (samplers_[unit] == sampler) return;
  samplers_[unit] = sampler;
  glBindSampler(unit, sampler);
  ++calls_;
}

// Deleting a bound texture makes GL revert that binding to 0, and the slots follow, the upload
// unit's included. Otherwise a new texture given the same name would look bound already and its
// bind would be skipped.
void GLStateCache::ForgetTexture(GLuint texture) {
  for (int unit = 0; unit <= kMaxUnits; ++unit) {
    if (textures2D_[unit] == texture) textures2D_[unit] = 0;
    if (texturesCube_[unit] == texture) texturesCube_[unit] = 0;
  }
}

void GLStateCache::ForgetBuffer(GLuint buffer) {
  if (arrayBuffer_ == buffer) arrayBuffer_ = 0;
  if (elementBuffer_ == buffer) elementBuffer_ = 0;
  // GL unbinds the buffer from the attributes that read it but leaves their arrays enabled: the cache keeps
  // them enabled, with no buffer, so the next draw points them elsewhere or switches them off.
  for (Attribute& attribute : attributes_) {
    // Buffer 0 makes the entry differ from an enabled attribute that names a real buffer, so
    // SetAttribute sends the pointer again even if a new buffer gets the old name.
    if (attribute.Buffer == buffer) attribute.Buffer = 0;
  }
}

void GLStateCache::ForgetProgram(GLuint program) {
  if (program_ == program) program_ = 0;
}

// Factors, equations and colour are compared only while blending is on. If factors change while it
// is off, nothing is sent; when it comes on, they are compared with what GL last received, and
// sent then if they differ.
void GLStateCache::SetBlend(const GLBlendState& blend) {
  if (blend.Enable != blend_.Enable) {
    Toggle(GL_BLEND, blend.Enable);
    ++calls_;
  }
  if (blend.Enable) {
    if (blend.SrcRgb != blend_.SrcRgb || blend.DstRgb != blend_.DstRgb || blend.SrcAlpha != blend_.SrcAlpha ||
        blend.DstAlpha != blend_.DstAlpha) {
      glBlendFuncSeparate(blend.SrcRgb, blend.DstRgb, blend.SrcAlpha, blend.DstAlpha);
      ++calls_;
    }
    if (blend.EquationRgb != blend_.EquationRgb || blend.EquationAlpha != blend_.EquationAlpha) {
      glBlendEquationSeparate(blend.EquationRgb, blend.EquationAlpha);
      ++calls_;
    }
    // Compares bits, not values: going from 0.0 to -0.0 costs one extra call, while an unchanged
    // NaN isn't sent again.
    if (std::memcmp(blend.Color, blend_.Color, sizeof(blend.Color)) != 0) {
      glBlendColor(blend.Color[0], blend.Color[1], blend.Color[2], blend.Color[3]);
      ++calls_;
    }
    blend_ = blend;
  } else {
    blend_.Enable = false; // the other values stay as GL has them
  }
}

void GLStateCache::SetDepth(bool test, GLenum func, bool write) {
  if (test != depthTest_) {
    Toggle(GL_DEPTH_TEST, test);
    depthTest_ = test;
    ++calls_;
  }
  if (test && func != depthFunc_) {
    glDepthFunc(func);
    depthFunc_ = func;
    ++calls_;
  }
  // Sent even with the test off, because the depth mask also decides whether glClear writes depth.
  if (write != depthWrite_) {
    glDepthMask(write ? GL_TRUE : GL_FALSE);
    depthWrite_ = write;
    ++calls_;
  }
}

void GLStateCache::SetStencil(bool enable, const GLStencilFace& front, const GLStencilFace& back) {
  if (enable != stencilEnable_) {
    Toggle(GL_STENCIL_TEST, enable);
    stencilEnable_ = enable;
    ++calls_;
  }
  // The write mask also governs clears, so it is kept exact even with the test off.
  const GLStencilFace* faces[2] = {&front, &back};
  GLStencilFace* cached[2] = {&stencilFront_, &stencilBack_};
  const GLenum glFaces[2] = {GL_FRONT, GL_BACK};
  for (int i = 0; i < 2; ++i) {
    const GLStencilFace& want = *faces[i];
    GLStencilFace& have = *cached[i];
    // Only fields that were sent are copied into `have`. A change asked for while the test is off
    // therefore still shows as a difference when the test comes on.
    if (enable && (want.Func != have.Func || want.Ref != have.Ref || want.ReadMask != have.ReadMask)) {
      glStencilFuncSeparate(glFaces[i], want.Func, want.Ref, want.ReadMask);
      have.Func = want.Func;
      have.Ref = want.Ref;
      have.ReadMask = want.ReadMask;
      ++calls_;
    }
    if (enable && (want.Fail != have.Fail || want.DepthFail != have.DepthFail || want.Pass != have.Pass)) {
      glStencilOpSeparate(glFaces[i], want.Fail, want.DepthFail, want.Pass);
      have.Fail = want.Fail;
      have.DepthFail = want.DepthFail;
      have.Pass = want.Pass;
      ++calls_;
    }
    if (want.WriteMask != have.WriteMask) {
      glStencilMaskSeparate(glFaces[i], want.WriteMask);
      have.WriteMask = want.WriteMask;
      ++calls_;
    }
  }
}

// For example, mask 0x7 writes red, green and blue and leaves the target's alpha untouched.
void GLStateCache::SetColorMask(unsigned mask) {
  if (mask == colorMask_) return;
  colorMask_ = mask;
  glColorMask(mask & 1 ? GL_TRUE : GL_FALSE, mask & 2 ? GL_TRUE : GL_FALSE, mask & 4 ? GL_TRUE : GL_FALSE,
              mask & 8 ? GL_TRUE : GL_FALSE);
  ++calls_;
}

void GLStateCache::SetCull(bool enable, GLenum face) {
  if (enable != cullEnable_) {
    Toggle(GL_CULL_FACE, enable);
    cullEnable_ = enable;
    ++calls_;
  }
  if (enable && face != cullFace_) {
    glCullFace(face);
    cullFace_ = face;
    ++calls_;
  }
}

void GLStateCache::SetPolygonMode(GLenum mode) {
  if (mode == polygonMode_) return;
  polygonMode_ = mode;
  glPolygonMode(GL_FRONT_AND_BACK, mode);
  ++calls_;
}

// Has no enable argument: an offset of 0, 0 means off. Going from 0, 0 to 1, 0 makes two calls,
// the enable and the values. Going back makes one, the disable, and stores zeros though GL still
// holds 1, 0; a later 1, 0 then differs from the zeros and is sent again.
void GLStateCache::SetPolygonOffset(float factor, float units) {
  bool enable = factor != 0 || units != 0;
  bool wasEnabled = offsetFactor_ != 0 || offsetUnits_ != 0;
  if (enable != wasEnabled) {
    Toggle(GL_POLYGON_OFFSET_FILL, enable);
    ++calls_;
  }
  if (enable && (factor != offsetFactor_ || units != offsetUnits_)) {
    glPolygonOffset(factor, units);
    ++calls_;
  }
  offsetFactor_ = factor;
  offsetUnits_ = units;
}

void GLStateCache::SetScissor(bool enable, GLint x, GLint y, GLsizei w, GLsizei h) {
  if (enable != scissorEnable_) {
    Toggle(GL_SCISSOR_TEST, enable);
    scissorEnable_ = enable;
    ++calls_;
  }
  // The box starts at -1 in each field, a size GL doesn't accept, so the first valid box is sent.
  if (enable && (scissor_[0] != x || scissor_[1] != y || scissor_[2] != w || scissor_[3] != h)) {
    glScissor(x, y, w, h);
    scissor_[0] = x;
    scissor_[1] = y;
    scissor_[2] = w;
    scissor_[3] = h;
    ++calls_;
  }
}

void GLStateCache::SetViewport(GLint x, GLint y, GLsizei w, GLsizei h) {
  if (viewport_[0] == x && viewport_[1] == y && viewport_[2] == w && viewport_[3] == h) return;
  glViewport(x, y, w, h);
  viewport_[0] = x;
  viewport_[1] = y;
  viewport_[2] = w;
  viewport_[3] = h;
  ++calls_;
}

void GLStateCache::SetDepthRange(double nearValue, double farValue) {
  if (depthRange_[0] == nearValue && depthRange_[1] == farValue) return;
  glDepthRange(nearValue, farValue);
  depthRange_[0] = nearValue;
  depthRange_[1] = farValue;
  ++calls_;
}

// Picks the vertex whose value a flat-shaded primitive takes. GL starts with the last one, which
// matches the field's initial false.
void GLStateCache::SetProvokingFirst(bool first) {
  if (first == provokingFirst_) return;
  provokingFirst_ = first;
  glProvokingVertex(first ? GL_FIRST_VERTEX_CONVENTION : GL_LAST_VERTEX_CONVENTION);
  ++calls_;
}

void GLStateCache::SetDepthClamp(bool enable) {
  if (enable == depthClamp_) return;
  depthClamp_ = enable;
  Toggle(GL_DEPTH_CLAMP, enable);
  ++calls_;
}

void GLStateCache::SetAttribute(GLuint location, const Attribute& attribute) {
  if (location >= kMaxAttributes) return;
  Attribute& have = attributes_[location];
  if (have == attribute) return;
  if (attribute.Enabled != have.Enabled) {
    if (attribute.Enabled) {
      glEnableVertexAttribArray(location);
    } else {
      glDisableVertexAttribArray(location);
    }
    ++calls_;
  }
  if (attribute.Enabled) {
    // glVertexAttribPointer records the buffer bound to GL_ARRAY_BUFFER at that moment, so the
    // bind has to come first. With a buffer bound, `Offset` is a byte offset into it, passed as a
    // pointer.
    BindArrayBuffer(attribute.Buffer);
    glVertexAttribPointer(location, attribute.Size, attribute.Type, attribute.Normalized ? GL_TRUE : GL_FALSE,
                          attribute.Stride, reinterpret_cast<const void*>(attribute.Offset));
    ++calls_;
  }
  have = attribute;
}
