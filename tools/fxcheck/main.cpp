// vexa-fxcheck [--any-valid] [-D NAME[=VALUE]]... FILE...: for show authors. Loads each effect file as the player
// would, on a headless device, and prints each technique with whether it compiled, then the errors with file and
// line. -D defines a macro for every file, as a host program passes them to the effect compiler (VALUE defaults
// to 1). Exit status 1 when any technique of any file has a compile error (a technique left out by design, for
// assembly shaders, is none), or with --any-valid only when a file has no valid technique; 2 on a usage error or
// when no device can be made.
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

struct Report {
  bool AnyValid = false;
  bool CompileErrors = false;
};

// Prints the file's report: each technique, valid or not and why, then the messages.
Report Check(IDirect3DDevice9* device, const char* path, const D3DXMACRO* defines) {
  ID3DXEffect* effect = nullptr;
  ID3DXBuffer* messages = nullptr;
  HRESULT hr = D3DXCreateEffectFromFileA(device, path, defines, nullptr, 0, nullptr, &effect, &messages);
  std::string text = messages ? static_cast<const char*>(messages->GetBufferPointer()) : "";
  if (messages) messages->Release();
  Report report;
  report.CompileErrors = FAILED(hr) || text.find(": error: ") != std::string::npos;
  std::string valid, techniques;
  if (SUCCEEDED(hr)) {
    D3DXEFFECT_DESC desc{};
    effect->GetDesc(&desc);
    for (UINT i = 0; i < desc.Techniques; ++i) {
      D3DXHANDLE technique = effect->GetTechnique(i);
      D3DXTECHNIQUE_DESC techniqueDesc{};
      effect->GetTechniqueDesc(technique, &techniqueDesc);
      std::string name = techniqueDesc.Name && *techniqueDesc.Name ? techniqueDesc.Name : "(unnamed)";
      bool ok = effect->ValidateTechnique(technique) == D3D_OK;
      bool byDesign = text.find(": warning: technique '" + name + "' cannot run") != std::string::npos;
      report.AnyValid = report.AnyValid || ok;
      if (ok) valid += (valid.empty() ? "" : ", ") + name;
      techniques += "  technique " + name + ": " +
                    (ok ? "compiled" : byDesign ? "cannot run here (assembly shaders)" : "does not compile") + "\n";
    }
    effect->Release();
  }
  if (report.AnyValid)
    std::printf("%s: valid techniques: %s\n", path, valid.c_str());
  else
    std::printf("%s: no valid technique\n", path);
  std::fputs(techniques.c_str(), stdout);
  std::fputs(text.c_str(), stdout);
  return report;
}

const char kUsage[] =
    "usage: vexa-fxcheck [--any-valid] [-D NAME[=VALUE]]... FILE...\n"
    "\n"
    "Loads each effect file as the player would, on a headless device, and prints each technique with whether\n"
    "it compiled, then the errors with file and line.\n"
    "\n"
    "  -D NAME[=VALUE]  define a macro for every file, as a host program passes them (VALUE defaults to 1)\n"
    "  --any-valid      fail only for a file with no valid technique, not for any technique's compile error\n"
    "  -h, --help       print this text\n"
    "  --version        print the version\n"
    "\n"
    "Exit status: 0 when every technique compiled (or, with --any-valid, every file has a valid technique), 1\n"
    "otherwise, 2 on a usage error or when no device can be made.\n";

} // namespace

int main(int argc, char** argv) {
  std::vector<std::string> definitions; // "NAME=VALUE", split in place below
  std::vector<const char*> files;
  bool anyValidEnough = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--any-valid") == 0) {
      anyValidEnough = true;
    } else if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (std::strcmp(argv[i], "--version") == 0) {
      std::puts("vexa-fxcheck " VEXA_VERSION);
      return 0;
    } else if (std::strncmp(argv[i], "--", 2) == 0) {
      std::fprintf(stderr, "vexa-fxcheck: unknown option '%s'\n\n%s", argv[i], kUsage);
      return 2;
    } else if (std::strncmp(argv[i], "-D", 2) != 0) {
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
    std::fputs(kUsage, stderr);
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
  bool failed = false;
  for (const char* file : files) {
    Report report = Check(device, file, defines.data());
    failed = failed || (anyValidEnough ? !report.AnyValid : report.CompileErrors);
  }
  device->Release();
  d3d->Release();
  return failed ? 1 : 0;
}
