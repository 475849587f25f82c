// bench_layout_load: what a layout costs to load. Generated shows load 10, 50 or 200 layouts (a colour effect
// under a shader filter) that share 1, 10 or 50 effect files between them; each show is played for one frame
// by the player with an empty shader cache (cold) and again with the cache it filled (warm). Reports the time
// to the end of that frame and the peak memory, and per layout the growth from 10 to 200 layouts, which is
// what a layout adds when its effect file is already loaded by another.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

struct Run {
  double Seconds = -1, PeakMb = 0;
};

void WriteShow(const fs::path& show, int layouts, int files) {
  fs::create_directories(show / "Layouts");
  fs::create_directories(show / "filters");
  for (int f = 0; f < files; ++f) {
    std::ofstream(show / "filters" / ("tint" + std::to_string(f) + ".xml"))
        << "<filter filterclass=\"FilterShader\"><shader>tint" << f << ".fx</shader></filter>\n";
    std::ofstream(show / "filters" / ("tint" + std::to_string(f) + ".fx"))
        << "float Alpha : ALPHA;\nsampler2D Layer : register(s0);\n"
        << "float4 Tint(float2 uv : TEXCOORD0) : COLOR0 {\n"
        << "  return tex2D(Layer, uv) * float4(1, " << f << " / 64.0, 0.5, Alpha);\n}\n"
        << "technique Tint { pass P { PixelShader = compile ps_2_0 Tint(); } }\n";
  }
  std::ofstream script(show / "demo.lua");
  script << "CInit(1, 0, " << layouts << ")\n";
  for (int l = 0; l < layouts; ++l) {
    std::ofstream(show / "Layouts" / ("layer" + std::to_string(l) + ".xml"))
        << "<layer><effect fxclass=\"FXColor\"/><filter name=\"tint" << l % files << ".xml\"/></layer>\n";
    script << "CLoadFX(\"layer" << l << ".xml\")\n";
  }
}

// Plays one frame of the show with the shader cache in `cache`.
Run Play(const fs::path& show, const fs::path& cache) {
  const std::string command = "XDG_CACHE_HOME='" + cache.string() + "' SDL_AUDIODRIVER=dummy '" VEXA_PROGRAM "' '" +
                              show.string() + "' --headless --mode 160x120 --frames 1 > /dev/null 2>&1";
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = fork();
  if (child == 0) {
    execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  if (child < 0 || wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return {};
  return {std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
          static_cast<double>(usage.ru_maxrss) / 1024.0};
}

} // namespace

int main() {
  const fs::path root = fs::temp_directory_path() / ("bench_layout_load_" + std::to_string(getpid()));
  for (int files : {1, 10, 50}) {
    Run warmest[2];
    for (int layouts : {10, 50, 200}) {
      const fs::path show = root / ("show_" + std::to_string(layouts) + "_" + std::to_string(files));
      const fs::path cache = root / ("cache_" + std::to_string(layouts) + "_" + std::to_string(files));
      WriteShow(show, layouts, files);
      const Run cold = Play(show, cache), warm = Play(show, cache);
      if (cold.Seconds < 0 || warm.Seconds < 0) {
        std::fprintf(stderr, "bench_layout_load: the player failed on %d layouts of %d files\n", layouts, files);
        fs::remove_all(root);
        return 1;
      }
      const std::string name = std::to_string(layouts) + "_layouts_" + std::to_string(files) + "_files";
      std::printf("%s_cold_s: %.3f\n", name.c_str(), cold.Seconds);
      std::printf("%s_warm_s: %.3f\n", name.c_str(), warm.Seconds);
      std::printf("%s_peak_mb: %.1f\n", name.c_str(), warm.PeakMb);
      if (layouts == 10) warmest[0] = warm;
      if (layouts == 200) warmest[1] = warm;
    }
    std::printf("warm_ms_per_layout_%d_files: %.2f\n", files, (warmest[1].Seconds - warmest[0].Seconds) * 1e3 / 190);
    std::printf("peak_mb_per_layout_%d_files: %.3f\n", files, (warmest[1].PeakMb - warmest[0].PeakMb) / 190);
  }
  fs::remove_all(root);
  return 0;
}
