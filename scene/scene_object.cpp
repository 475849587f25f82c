/*
 * Brings one mesh object to a given frame and reaches its settings by number. Update blends the
 * morph frames into Vertices, turns the moving tracks into matrices, joins these in World and runs
 * the deformer last. SetVar changes the modes and amounts the next Update works with and marks the
 * vertices kept on the device as out of date.
 */
#include "scene/scene_object.h"

#include <algorithm>
#include <cstdio>

#include "base/text.h"
#include "scene/deformers.h"
#include "scene/music.h"

namespace {

// Combo box entries count by position: EnvMap is 1 and EnvMapFlat 2, the numbers OrderObjects
// tests RenderMode for, and the MorphMode list follows MorphModeCode.
const TVar kObjectVars[] = {
    {VAR_COMBO_BOX, OBJ_RENDER_MODE, "RenderMode", 0, {}, 4, {"Normal", "EnvMap", "EnvMapFlat", "PointSprite"}},
    {VAR_CHECK_BOX, OBJ_WAVE_XFORM, "WaveXform", 0, {}, 0, {}},
    {VAR_EDIT_BOX, OBJ_XFORM_CHAN, "XformChan", 0, {}, 0, {}},
    {VAR_COMBO_BOX, OBJ_MORPH_MODE, "MorphMode", 0, {}, 5, {"None", "MorphA", "MorphY", "MorphG", "MorphT"}},
    {VAR_SLIDER, OBJ_MORPH_SCALE, "MorphScale", 0, {}, 0, {}},
    {VAR_SLIDER, OBJ_MORPH_SPEED, "MorphSpeed", 1, {}, 0, {}},
    {VAR_SLIDER, OBJ_MORPH_X, "MorphX", 1, {}, 0, {}},
    {VAR_SLIDER, OBJ_MORPH_Y, "MorphY", 1, {}, 0, {}},
    {VAR_SLIDER, OBJ_MORPH_Z, "MorphZ", 1, {}, 0, {}},
    {VAR_END, 0, "", 0, {}, 0, {}},
};

} // namespace

// Update rebuilds a matrix only from a track with two keys or more; one that nothing else sets
// must be the identity to drop out of the product.
CSceneObject::CSceneObject() {
  D3DXMatrixIdentity(&TranslationMatrix);
  D3DXMatrixIdentity(&RotationMatrix);
  D3DXMatrixIdentity(&ScaleMatrix);
  D3DXMatrixIdentity(&World);
}

// D3DX multiplies row vectors, so the leftmost factor acts first. With the translation before the
// scale, the object's position would be scaled too.
void CSceneObject::ComposeWorld() {
  D3DXMatrixMultiply(&World, &ScaleMatrix, &RotationMatrix);
  D3DXMatrixMultiply(&World, &World, &TranslationMatrix);
}

// With WaveXform on, a music level of 0.5 and a FrameSpan of 100 give 1.2 * 0.5 = 0.6, so frame
// 60; from a level of about 0.83 the animation stands at FrameSpan.
void CSceneObject::Update(float frame) {
  // The music replaces the clock: the animation stands where the music level puts it.
  if (WaveXform) frame = std::min(1.2f * MusicValue(XformChan), 1.0f) * FrameSpan;
  ObjectTime = frame;
  bool morphed = false;
  if (MorphFrameCount >= 2) {
    MorphTrack.SetTime(frame);
    MorphTrack.GetValues(RestVertices.data(), Vertices.data(), VertexCount);
    morphed = true;
  }
  // A track with a single key is not evaluated: the object keeps what that key gave it at load.
  bool moved = false;
  // SetTime finds the segment that GetValue then blends in, so it has to come first.
  if (PositionKeyCount >= 2) {
    TranslationTrack.SetTime(frame);
    TranslationTrack.GetValue(Translation);
    D3DXMatrixTranslation(&TranslationMatrix, Translation.x, Translation.y, Translation.z);
    moved = true;
  }
  if (RotationKeyCount >= 2) {
    RotationTrack.SetTime(frame);
    RotationTrack.GetValue(Rotation);
    const D3DXQUATERNION q(Rotation.x, Rotation.y, Rotation.z, Rotation.w);
    D3DXMatrixRotationQuaternion(&RotationMatrix, &q);
    moved = true;
  }
  if (ScaleKeyCount >= 2) {
    ScaleTrack.SetTime(frame);
    ScaleTrack.GetValue(Scale);
    D3DXMatrixScaling(&ScaleMatrix, Scale.x, Scale.y, Scale.z);
    moved = true;
  }
  if (moved) ComposeWorld();
  // SetVar stores any number as MorphMode, so the range is tested here: a 7 runs no deformer.
  if (MorphMode >= MORPH_A && MorphMode <= MORPH_T) RunDeformer(*this, morphed, frame);
}

// Mirrors the conditions in Update for blending and deforming; change them together, or device
// vertices could be kept for a shape that moves.
bool CSceneObject::KeepsItsShape() const {
  return MorphFrameCount < 2 && !(MorphMode >= MORPH_A && MorphMode <= MORPH_T);
}

const TVar* CSceneObject::Vars() { return kObjectVars; }

void CSceneObject::SetVar(int32_t var, const void* value) {
  if (!value) return;
  // What is drawn may change with any variable: the vertices kept on the device are written again.
  for (TMaterialGroup& group : Groups) group.StillLayout = -1;
  switch (var) {
    case OBJ_RENDER_MODE: RenderMode = *static_cast<const int32_t*>(value); break;
    case OBJ_WAVE_XFORM: WaveXform = *static_cast<const uint8_t*>(value) != 0; break;
    case OBJ_XFORM_CHAN: XformChan = ParseInt(static_cast<const char*>(value)); break;
    case OBJ_MORPH_MODE:
      MorphMode = *static_cast<const int32_t*>(value);
      // Switching the deformer off shows the rest pose at once, not at the next update.
      if (MorphMode == MORPH_NONE) {
        // Frame 0 is the first VertexCount entries of RestVertices. An object with morph frames
        // leaves this pose again at its next Update.
        std::copy(RestVertices.begin(), RestVertices.begin() + VertexCount, Vertices.begin());
        TexCoords = FileTexCoords;
      }
      break;
    case OBJ_MORPH_SCALE: MorphScale = *static_cast<const float*>(value); break;
    case OBJ_MORPH_SPEED: MorphSpeed = *static_cast<const float*>(value); break;
    case OBJ_MORPH_X: MorphX = *static_cast<const float*>(value); break;
    case OBJ_MORPH_Y: MorphY = *static_cast<const float*>(value); break;
    case OBJ_MORPH_Z: MorphZ = *static_cast<const float*>(value); break;
    default: break;
  }
}

const void* CSceneObject::GetVar(int32_t var) {
  switch (var) {
    case OBJ_RENDER_MODE: return &RenderMode;
    case OBJ_WAVE_XFORM: return &WaveXform;
    // The edit box deals in text. The longest value, -2147483648, takes 12 bytes with its
    // terminator, and the next call overwrites the buffer.
    case OBJ_XFORM_CHAN: std::snprintf(XformChanText, sizeof XformChanText, "%d", XformChan); return XformChanText;
    case OBJ_MORPH_MODE: return &MorphMode;
    case OBJ_MORPH_SCALE: return &MorphScale;
    case OBJ_MORPH_SPEED: return &MorphSpeed;
    case OBJ_MORPH_X: return &MorphX;
    case OBJ_MORPH_Y: return &MorphY;
    case OBJ_MORPH_Z: return &MorphZ;
    default: return nullptr;
  }
}
