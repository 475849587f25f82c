/*
 * Keeps two tables of pool ids, one for the shared work targets and one for the built-in effects,
 * which the image passes read through the two getters. InitPostProcess fills them and needs g_Pool
 * in place; FreePostProcess gives the references back and must run while the pool still exists. A
 * resize keeps the ids and changes only the sizes recorded in the textures. An entry of -1 means
 * there is nothing to use.
 */
#include "render/post_process.h"

#include <algorithm>
#include <string>

#include "base/directory_stack.h"
#include "base/log.h"
#include "platform/d3dx9/effect_preparation.h"
#include "platform/system/data_path.h"
#include "platform/system/engine_data.h"
#include "render/renderer.h"
#include "render/resource_pool.h"
#include "render/texture.h"

namespace {

// Every entry needs its own -1: one left out of the list would start as 0, which is a valid
// texture id.
int32_t WorkTargets[WORK_TARGET_COUNT] = {-1, -1, -1, -1, -1, -1, -1, -1, -1};
int32_t BuiltinEffects[BUILTIN_EFFECT_COUNT] = {-1, -1, -1, -1, -1, -1};

const char* const kBuiltinEffectFiles[BUILTIN_EFFECT_COUNT] = {"blurxglow.fx", "blurx.fx",  "blury.fx",
                                                               "boxblur.fx",   "heat1.fx", "heat2.fx"};

enum TSizeKind { SIZE_COPY, SIZE_HALF, SIZE_SMALL, SIZE_FULL };

// Indexed by the WORK_TARGET_ constants, so a new target needs its size at the same place here.
const TSizeKind kWorkTargetSizes[WORK_TARGET_COUNT] = {SIZE_COPY,  SIZE_HALF,  SIZE_SMALL, SIZE_SMALL, SIZE_HALF,
                                                       SIZE_SMALL, SIZE_SMALL, SIZE_HALF,  SIZE_FULL};

constexpr int kCopySize = 1024;
constexpr int kSmallSize = 128;

// Work target 0 holds a copy of a whole layer, so a screen wider or taller than 1024 widens it.
void WorkTargetSize(TSizeKind kind, int width, int height, int* outWidth, int* outHeight) {
  // The two sides are clamped separately: a 1280 x 720 screen gives a 1280 x 1024 copy. Halves
  // round down, so 1365 becomes 682.
  switch (kind) {
    case SIZE_COPY: *outWidth = std::max(kCopySize, width), *outHeight = std::max(kCopySize, height); break;
    case SIZE_HALF: *outWidth = width / 2, *outHeight = height / 2; break;
    case SIZE_SMALL: *outWidth = *outHeight = kSmallSize; break;
    case SIZE_FULL: *outWidth = width, *outHeight = height; break;
  }
}

// The show's own "resources" folder when it has the file, so a show may replace a built-in effect.
std::string EffectFolder(const char* file) {
  FILE* own = OpenDataFile((std::string("resources/") + file).c_str(), "rb");
  if (!own) return EngineDataFolder();
  std::fclose(own);
  return "resources";
}

// Parses the file where its load will read it, so that the shaders of all six are translated at once.
void PrepareBuiltinEffect(const char* file) {
  PushDir(EffectFolder(file).c_str());
  PrepareEffectFile(file);
  PopDir();
}

int32_t LoadBuiltinEffect(const char* file) {
  const std::string folder = EffectFolder(file);
  LogPrint("Built-in effect %s from %s\n", file, folder.c_str());
  PushDir(folder.c_str());
  int32_t id = g_Pool->LoadShader(file);
  PopDir();
  return id;
}

} // namespace

void InitPostProcess(CRenderer* renderer) {
  std::fill(std::begin(WorkTargets), std::end(WorkTargets), -1);
  std::fill(std::begin(BuiltinEffects), std::end(BuiltinEffects), -1);
  for (int i = 0; i < WORK_TARGET_COUNT; ++i) {
    int width = 0, height = 0;
    // During CRenderer::Init the back buffer is current, so the target size equals the screen size
    // that ResizeWorkTargets uses later.
    WorkTargetSize(kWorkTargetSizes[i], renderer->TargetWidth, renderer->TargetHeight, &width, &height);
    // GetRenderTargetData needs a system-memory destination, and a texture there cannot be a
    // render target, so this entry differs in both arguments.
    const bool readBack = i == WORK_TARGET_READBACK;
    WorkTargets[i] = g_Pool->CreateTexture(width, height, D3DFMT_A8R8G8B8, false, !readBack, false,
                                           readBack ? kTextureSystemMemory : 0);
  }
  // Three rounds, in this order: all files are prepared, then translated together, and only then
  // loaded one by one.
  for (const char* file : kBuiltinEffectFiles) PrepareBuiltinEffect(file);
  TranslatePreparedEffects();
  for (int i = 0; i < BUILTIN_EFFECT_COUNT; ++i) BuiltinEffects[i] = LoadBuiltinEffect(kBuiltinEffectFiles[i]);
}

void FreePostProcess() {
  if (!g_Pool) return;
  for (int32_t& id : WorkTargets) {
    // An entry of -1 is ignored by the pool, so targets that failed to be created need no check,
    // and a second call releases nothing.
    g_Pool->ReleaseTexture(id);
    id = -1;
  }
  for (int32_t& id : BuiltinEffects) {
    g_Pool->ReleaseShader(id);
    id = -1;
  }
}

void ResizeWorkTargets(CRenderer* renderer) {
  if (!g_Pool) return;
  for (int i = 0; i < WORK_TARGET_COUNT; ++i) {
    // Only the recorded size changes here; the GPU texture follows when the pool restores its
    // device resources.
    if (CTexture* texture = g_Pool->GetTexture(WorkTargets[i]))
      WorkTargetSize(kWorkTargetSizes[i], renderer->ScreenWidth, renderer->ScreenHeight, &texture->Width,
                     &texture->Height);
  }
}

int32_t GetWorkTarget(int index) { return index >= 0 && index < WORK_TARGET_COUNT ? WorkTargets[index] : -1; }

int32_t GetBuiltinEffect(int index) {
  return index >= 0 && index < BUILTIN_EFFECT_COUNT ? BuiltinEffects[index] : -1;
}
