#pragma once
// Everything of D3DX 9 the engine and plug-ins use: math, textures from image files, fonts, effects and
// HLSL shaders.
#include "platform/d3dx9/d3dx9buffer.h"
#include "platform/d3dx9/d3dx9effect.h"
#include "platform/d3dx9/d3dx9errors.h"
#include "platform/d3dx9/d3dx9font.h"
#include "platform/d3dx9/d3dx9math.h"
#include "platform/d3dx9/d3dx9shader.h"
#include "platform/d3dx9/d3dx9tex.h"
