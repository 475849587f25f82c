#include "core/video_capture.h"

#include <fcntl.h>
#include <signal.h>
#include <strings.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <vector>

namespace {

bool EndsWith(const std::string& name, const char* suffix) {
  const size_t n = std::char_traits<char>::length(suffix);
  return name.size() >= n && strcasecmp(name.c_str() + name.size() - n, suffix) == 0;
}

// Codec arguments by container: H.264 with AAC for .mp4 and .mkv, VP8 with Opus for .webm.
std::vector<std::string> CodecArguments(const std::string& path) {
  if (EndsWith(path, ".webm"))
    return {"-c:v", "libvpx", "-deadline", "realtime", "-cpu-used", "8", "-b:v", "4M", "-c:a", "libopus"};
  return {"-c:v", "libx264", "-preset", "veryfast", "-crf", "18", "-pix_fmt", "yuv420p", "-c:a", "aac"};
}

// Runs ffmpeg with the arguments as given (no shell: names from the command line stay names), its standard
// input the returned pipe's reading end; quiet sends what it prints nowhere.
pid_t Spawn(const std::vector<std::string>& arguments, int& input, bool quiet) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return -1;
  pid_t pid = fork();
  if (pid == 0) {
    // Its own process group: Ctrl+C in the terminal stops vexa, which then ends the video properly, instead of
    // killing the encoder mid-file.
    setpgid(0, 0);
    dup2(fds[0], STDIN_FILENO);
    if (quiet) {
      int null = open("/dev/null", O_WRONLY);
      dup2(null, STDOUT_FILENO);
      dup2(null, STDERR_FILENO);
    }
    std::vector<char*> argv;
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  close(fds[0]);
  if (pid < 0) {
    close(fds[1]);
    return -1;
  }
  input = fds[1];
  return pid;
}

} // namespace

bool CVideoCapture::IsVideoName(const std::string& name) {
  return EndsWith(name, ".mp4") || EndsWith(name, ".mkv") || EndsWith(name, ".webm");
}

bool CVideoCapture::EncoderAvailable(std::string& error) {
  int input = -1;
  pid_t pid = Spawn({"ffmpeg", "-version"}, input, true);
  int status = 0;
  if (pid > 0) {
    close(input);
    waitpid(pid, &status, 0);
  }
  if (pid > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0) return true;
  error = "capturing a video needs the ffmpeg program (Debian package ffmpeg)";
  return false;
}

bool CVideoCapture::Open(const std::string& path, int width, int height, double fps, const std::string& musicWav,
                         std::string& error) {
  Close();
  char size[32], rate[32];
  std::snprintf(size, sizeof size, "%dx%d", width, height);
  std::snprintf(rate, sizeof rate, "%.6f", fps);
  std::vector<std::string> arguments = {"ffmpeg", "-hide_banner", "-loglevel", "error", "-y", "-f", "rawvideo",
                                        "-pix_fmt", "rgb24", "-s", size, "-r", rate, "-i", "-"};
  if (!musicWav.empty()) {
    arguments.insert(arguments.end(), {"-i", musicWav, "-map", "0:v", "-map", "1:a", "-af", "apad", "-shortest"});
  }
  // Even sizes, which the 4:2:0 encoders need.
  arguments.insert(arguments.end(), {"-vf", "pad=ceil(iw/2)*2:ceil(ih/2)*2"});
  for (const std::string& a : CodecArguments(path)) arguments.push_back(a);
  arguments.push_back(path);

  signal(SIGPIPE, SIG_IGN); // an encoder that stops early must not end the show
  Pid = Spawn(arguments, Pipe, false);
  if (Pid < 0) {
    error = "ffmpeg could not be started";
    return false;
  }
  return true;
}

bool CVideoCapture::Write(const uint8_t* rgb, size_t size) {
  if (Pipe < 0 || !rgb) return false;
  while (size > 0) {
    ssize_t written = write(Pipe, rgb, size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    rgb += written;
    size -= static_cast<size_t>(written);
  }
  return true;
}

bool CVideoCapture::Close() {
  if (Pid < 0) return false;
  if (Pipe >= 0) close(Pipe);
  Pipe = -1;
  int status = 0;
  while (waitpid(Pid, &status, 0) < 0 && errno == EINTR) {
  }
  Pid = -1;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
