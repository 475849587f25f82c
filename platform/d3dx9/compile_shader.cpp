// D3DXCompileShaderFromFileA: one function of an HLSL file to a ShaderCode stream.
#include <cstring>

#include "platform/d3dx9/d3dx9shader.h"
#include "platform/d3dx9/effect_parser.h"
#include "platform/d3dx9/shader_entry.h"

// Parses the file into an effect model, compiles the named function as a single entry for the
// given profile and returns the serialized words in a new buffer, which the caller releases. The
// include handler and the flags are ignored.
HRESULT D3DXCompileShaderFromFileA(LPCSTR pSrcFile, const D3DXMACRO* pDefines, LPD3DXINCLUDE, LPCSTR pFunctionName,
                                   LPCSTR pProfile, DWORD, LPD3DXBUFFER* ppShader, LPD3DXBUFFER* ppErrorMsgs,
                                   LPD3DXCONSTANTTABLE* ppConstantTable) {
  // Cleared before the argument check, so that a failed call leaves no stale pointers in the
  // outputs.
  if (ppShader) *ppShader = nullptr;
  if (ppErrorMsgs) *ppErrorMsgs = nullptr;
  if (ppConstantTable) *ppConstantTable = nullptr;
  if (!pSrcFile || !pFunctionName || !pProfile || !ppShader) return D3DERR_INVALIDCALL;
  std::string messages;
  // Every return after the argument check goes through here, so messages reach the caller on
  // success as well; without messages the pointer becomes null.
  auto finish = [&](HRESULT hr) {
    if (ppErrorMsgs) *ppErrorMsgs = CreateTextBuffer(messages);
    return hr;
  };
  PreprocessedSource source;
  EffectModel model;
  HRESULT hr = ParseEffectFile(pSrcFile, pDefines, source, model, messages);
  if (FAILED(hr)) return finish(hr);
  ShaderEntry entry;
  entry.Profile = pProfile;
  entry.Entry = pFunctionName;
  entry.Line = 1;
  HlslTranslation translation;
  if (!CompileShaderEntry(model, source, entry, false, translation, messages)) return finish(D3DXERR_INVALIDDATA);
  std::vector<DWORD> stream = SerializeShaderCode(translation.Code);
  D3DXCreateBuffer(static_cast<DWORD>(stream.size() * sizeof(DWORD)), ppShader);
  std::memcpy((*ppShader)->GetBufferPointer(), stream.data(), stream.size() * sizeof(DWORD));
  return finish(D3D_OK);
}
