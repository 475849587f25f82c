#pragma once
// The filter plug-in interface, version 2: a shared library exports the seven Filter_* functions below with C
// linkage under their plain names; the engine loads it by the file name a filter definition gives
// ("<library>mosaic.dll</library>" loads "mosaic.so") and forwards a layer's filter operations to it.
//
// Calling order for one instance: Filter_Init -> Filter_GetVars (any time after) -> every frame Filter_Run,
// then Filter_Draw while the layer's effect is enabled (it may call the host callback) -> Filter_SetVar between
// frames whenever a layout or timeline event sets a variable -> Filter_End once. Several instances of one
// library may live at once, each with its own host value. Everything runs on the engine's one thread.
//
// Binary conventions (x86-64 Linux, LP64): the System V calling convention; int32_t is 4 bytes, float is IEEE
// single, pointers are 8 bytes. Records keep the field order and meaning of the 32-bit interface; only the
// pointers grow.
#include <cstddef>
#include <cstdint>

#include "platform/d3d9/d3d9.h"
#include "plugin-api/var.h"

// The version the host passes to Filter_Init; a plug-in built for another one returns -1.
#define FILTER_PLUGIN_VERSION 2

// What Filter_Draw is given. The host keeps one record for all plug-in filters and rewrites it before every
// Filter_Draw: the pointer is valid only during that call.
//
//   offset size field
//        0    8 Texture   the layer's effect target (the image to filter)
//        8    4 U0        texture coordinate u of the image's top-left corner
//       12    4 V0        v of the top-left corner
//       16    4 U1        u of the bottom-right corner
//       20    4 V1        v of the bottom-right corner
//       24    4 Left      the current viewport, in pixels
//       28    4 Top
//       32    4 Right
//       36    4 Bottom
//   40 bytes, 8-byte aligned (the 32-bit interface had a 4-byte pointer and 36 bytes).
struct TFilterDrawInfo {
  IDirect3DTexture9* Texture;
  float U0, V0, U1, V1;
  int32_t Left, Top, Right, Bottom;
};

static_assert(sizeof(void*) == 8, "the plug-in interface is defined for 64-bit pointers");
static_assert(sizeof(TFilterDrawInfo) == 40, "TFilterDrawInfo crosses the plug-in boundary: 40 bytes");
static_assert(offsetof(TFilterDrawInfo, Texture) == 0 && offsetof(TFilterDrawInfo, U0) == 8 &&
                  offsetof(TFilterDrawInfo, V0) == 12 && offsetof(TFilterDrawInfo, U1) == 16 &&
                  offsetof(TFilterDrawInfo, V1) == 20 && offsetof(TFilterDrawInfo, Left) == 24 &&
                  offsetof(TFilterDrawInfo, Top) == 28 && offsetof(TFilterDrawInfo, Right) == 32 &&
                  offsetof(TFilterDrawInfo, Bottom) == 36,
              "TFilterDrawInfo field offsets are part of the plug-in interface");

// The host callback. Called by the plug-in from inside Filter_Draw only, with the host value of its
// Filter_Init: the engine applies its default render states and the layer's alpha and blend mode. It binds no
// texture; the plug-in binds the draw record's Texture itself.
typedef void (*TFilterHostCallback)(void* host);

#if defined(__GNUC__)
#define FILTER_EXPORT __attribute__((visibility("default")))
#else
#define FILTER_EXPORT
#endif

extern "C" {

// Makes an instance and stores its handle in *instance; returns 0. Returns -1, allocating nothing, when version
// is not the one the plug-in was built for; any other value is a failure code. device, host and callback stay
// valid while the instance lives. The option arrays (numOptions names and values from the definition file's
// "option" elements) belong to the host and are freed as soon as the call returns.
FILTER_EXPORT int32_t Filter_Init(int32_t version, void* host, TFilterHostCallback callback, IDirect3DDevice9* device,
                                  int32_t numOptions, const char* const* optionNames,
                                  const char* const* optionValues, void** instance);
// Releases everything the instance made, the instance included.
FILTER_EXPORT void Filter_End(void* instance);
// Advances the instance's own time by dt seconds; every frame.
FILTER_EXPORT void Filter_Run(void* instance, float dt);
// Draws the layer onto the current render target (the back buffer) with the device from Filter_Init.
FILTER_EXPORT void Filter_Draw(void* instance, const TFilterDrawInfo* info);
// value points at the representation the variable's class prescribes (see plugin-api/var.h); a number the
// plug-in does not know is ignored.
FILTER_EXPORT void Filter_SetVar(void* instance, int32_t var, const void* value);
// The current value in the same representation; null for a number the plug-in does not know.
FILTER_EXPORT const void* Filter_GetVar(void* instance, int32_t var);
// The plug-in's variable list, ended by a record of class VAR_END; never null, valid while the instance lives.
FILTER_EXPORT const TVar* Filter_GetVars(void* instance);

} // extern "C"

// The exports as the host sees them.
typedef int32_t (*TFilterInitFunc)(int32_t, void*, TFilterHostCallback, IDirect3DDevice9*, int32_t,
                                   const char* const*, const char* const*, void**);
typedef void (*TFilterEndFunc)(void*);
typedef void (*TFilterRunFunc)(void*, float);
typedef void (*TFilterDrawFunc)(void*, const TFilterDrawInfo*);
typedef void (*TFilterSetVarFunc)(void*, int32_t, const void*);
typedef const void* (*TFilterGetVarFunc)(void*, int32_t);
typedef const TVar* (*TFilterGetVarsFunc)(void*);
