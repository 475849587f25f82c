// A filter plug-in written the way a plug-in author writes one, outside the engine's tree, against the
// installed SDK:  c++ -shared $(pkg-config --cflags vexa-plugin) negative.cpp -o negative.so
// It draws the complement of its layer; with the option Side=left, over the left half of the viewport only.
#include <plugin-api/filter_plugin.h>

#include <cstdlib>
#include <cstring>

namespace {

struct TNegative {
  void* Host;
  TFilterHostCallback Callback;
  IDirect3DDevice9* Device;
  bool LeftOnly;
};

struct TVertex {
  float X, Y, Z, Rhw, U, V;
};

const TVar kVars[] = {{VAR_END, 0, "", 0, {}, 0, {}}};

} // namespace

int32_t Filter_Init(int32_t version, void* host, TFilterHostCallback callback, IDirect3DDevice9* device,
                    int32_t numOptions, const char* const* optionNames, const char* const* optionValues,
                    void** instance) {
  if (version != FILTER_PLUGIN_VERSION) return -1;
  TNegative* negative = static_cast<TNegative*>(calloc(1, sizeof(TNegative)));
  negative->Host = host;
  negative->Callback = callback;
  negative->Device = device;
  for (int32_t i = 0; i < numOptions; ++i)
    if (!strcmp(optionNames[i], "Side")) negative->LeftOnly = !strcmp(optionValues[i], "left");
  *instance = negative;
  return 0;
}

void Filter_End(void* instance) { free(instance); }
void Filter_Run(void*, float) {}

void Filter_Draw(void* instance, const TFilterDrawInfo* info) {
  TNegative* negative = static_cast<TNegative*>(instance);
  IDirect3DDevice9* device = negative->Device;
  device->SetTexture(0, info->Texture);
  negative->Callback(negative->Host);
  device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE | D3DTA_COMPLEMENT);
  const float right = negative->LeftOnly ? (info->Left + info->Right) / 2.0f : float(info->Right);
  const float u1 = info->U0 + (info->U1 - info->U0) * (right - info->Left) / float(info->Right - info->Left);
  const float x0 = info->Left - 0.5f, x1 = right - 0.5f, y0 = info->Top - 0.5f, y1 = info->Bottom - 0.5f;
  const TVertex quad[4] = {{x0, y0, 0, 1, info->U0, info->V0},
                           {x1, y0, 0, 1, u1, info->V0},
                           {x0, y1, 0, 1, info->U0, info->V1},
                           {x1, y1, 0, 1, u1, info->V1}};
  device->SetFVF(D3DFVF_XYZRHW | D3DFVF_TEX1);
  device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(TVertex));
}

void Filter_SetVar(void*, int32_t, const void*) {}
const void* Filter_GetVar(void*, int32_t) { return nullptr; }
const TVar* Filter_GetVars(void*) { return kVars; }
