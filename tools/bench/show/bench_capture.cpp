// bench_capture: how fast vexa captures a show to a video with its music, against real time and against
// playing the same frames without capturing, both measured in this run by running the vexa program; and the
// video's bit rate.
//
// Usage: bench_capture [SHOWDIR] [--mode WxH] [--fps N] [--frames N] [--loop A B]
// (default: the bundled show, 1280x720, 30 fps, 240 frames). A show shorter than the frames asked for is played
// with --loop, so that every run draws and writes that many frames; the times include the start-up.
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Seconds the program took, or a negative number when it did not exit cleanly.
double Run(const std::vector<std::string>& arguments) {
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    std::vector<char*> argv;
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

int main(int argc, char** argv) {
  std::string show = VEXA_EXAMPLE, mode = "1280x720", fps = "30", frames = "240";
  std::vector<std::string> loop;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    std::string* value = arg == "--mode" ? &mode : arg == "--fps" ? &fps : arg == "--frames" ? &frames : nullptr;
    if (value && i + 1 < argc) {
      *value = argv[++i];
    } else if (arg == "--loop" && i + 2 < argc) {
      loop = {arg, argv[i + 1], argv[i + 2]};
      i += 2;
    } else if (arg[0] != '-') {
      show = arg;
    } else {
      std::fprintf(stderr, "usage: bench_capture [SHOWDIR] [--mode WxH] [--fps N] [--frames N] [--loop A B]\n");
      return 2;
    }
  }
  const std::string video =
      (std::filesystem::temp_directory_path() / ("vexa-bench-capture-" + std::to_string(getpid()) + ".mp4")).string();
  std::vector<std::string> play = {VEXA_PROGRAM, show, "--headless", "--mode", mode, "--fps", fps, "--frames", frames};
  play.insert(play.end(), loop.begin(), loop.end());
  std::vector<std::string> capture = play;
  capture.insert(capture.end(), {"--capture", video});

  const double played = Run(play);
  const double captured = Run(capture);
  std::error_code error;
  const auto bytes = std::filesystem::file_size(video, error);
  std::filesystem::remove(video, error);
  if (played <= 0 || captured <= 0 || bytes == 0) {
    std::fprintf(stderr, "bench_capture: vexa did not play or capture %s\n", show.c_str());
    return 1;
  }
  const double count = std::atof(frames.c_str()), rate = std::atof(fps.c_str());
  std::printf("play_fps: %.1f\n", count / played);
  std::printf("capture_fps: %.1f\n", count / captured);
  std::printf("capture_vs_real_time: %.2f\n", count / captured / rate);
  std::printf("capture_vs_play: %.2f\n", captured / played);
  std::printf("video_kbit_per_s: %.0f\n", static_cast<double>(bytes) * 8 / 1000 / (count / rate));
  return 0;
}
