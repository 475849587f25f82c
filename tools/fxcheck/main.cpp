// vexa-fxcheck [-D NAME[=VALUE]]... FILE...: for show authors. Loads each effect file as the player would, on a
// headless device, and prints its valid techniques, or the errors with file and line. -D defines a macro for
// every file, as a host program passes them to the effect compiler (VALUE defaults to 1). Exit status 1 when a
// file has no valid technique, 2 on a usage error or when no device can be made.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/d3d9/d3d9_ext.h"
#include "platform/d3dx9/d3dx9effect.h"

namespace {

IDirect3DDevice9* CreateHeadlessDevice(IDirect3D9* d3d) {
  D3DPRESENT_PARAMETERS pp = D3D9HeadlessParameters(64, 64);
  IDirect3DDevice9* device = nullptr;
  if (FAILED(d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp,
                               &device)))
    return nullptr;
  return device;
}

// Prints the file's report; false when it has no valid technique.
bool Check(IDirect3DDevice9* device, const char* path, const D3DXMACRO* defines) {
  ID3DXEffect* effect = nullptr;
  ID3DXBuffer* messages = nullptr;
  HRESULT hr = D3DXCreateEffectFromFileA(device, path, defines, nullptr, 0, nullptr, &effect, &messages);
  std::string text = messages ? static_cast<const char*>(messages->GetBufferPointer()) : "";
  if (messages) messages->Release();
  std::string techniques;
  if (SUCCEEDED(hr)) {
    D3DXHANDLE technique = nullptr;
    while (SUCCEEDED(effect->FindNextValidTechnique(technique, &technique)) && technique) {
      D3DXTECHNIQUE_DESC desc{};
      effect->GetTechniqueDesc(technique, &desc);
      techniques += (techniques.empty() ? "" : ", ") + std::string(desc.Name && *desc.Name ? desc.Name : "(unnamed)");
    }
    effect->Release();
  }
  bool ok = !techniques.empty();
  if (ok) {
    std::printf("%s: valid techniques: %s\n", path, techniques.c_str());
  } else {
    std::printf("%s: no valid technique\n", path);
  }
  std::fputs(text.c_str(), stdout);
  return ok;
}

} // namespace

int main(int argc, char** argv) {
  std::vector<std::string> definitions; // "NAME=VALUE", split in place below
  std::vector<const char*> files;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "-D", 2) != 0) {
      files.push_back(argv[i]);
    } else if (argv[i][2]) {
      definitions.push_back(argv[i] + 2);
    } else if (i + 1 < argc) {
      definitions.push_back(argv[++i]);
    } else {
      files.clear();
      break;
    }
  }
  if (files.empty()) {
    std::fprintf(stderr, "usage: vexa-fxcheck [-D NAME[=VALUE]]... FILE...\n");
    return 2;
  }
  std::vector<D3DXMACRO> defines;
  for (std::string& d : definitions) {
    if (d.find('=') == std::string::npos) d += "=1";
    d[d.find('=')] = '\0';
    defines.push_back({d.c_str(), d.c_str() + std::strlen(d.c_str()) + 1});
  }
  defines.push_back({nullptr, nullptr});
  IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
  IDirect3DDevice9* device = d3d ? CreateHeadlessDevice(d3d) : nullptr;
  if (!device) {
    std::fprintf(stderr, "vexa-fxcheck: no Direct3D device (headless OpenGL 3.3) can be made\n");
    if (d3d) d3d->Release();
    return 2;
  }
  bool allValid = true;
  for (const char* file : files) allValid = Check(device, file, defines.data()) && allValid;
  device->Release();
  d3d->Release();
  return allValid ? 0 : 1;
}
