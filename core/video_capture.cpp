#include "core/video_capture.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <strings.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <vector>

#include "core/yuv_frame.h"

namespace {

bool EndsWith(const std::string& name, const char* suffix) {
  const size_t n = std::char_traits<char>::length(suffix);
  return name.size() >= n && strcasecmp(name.c_str() + name.size() - n, suffix) == 0;
}

// Codec arguments by container: H.264 with AAC for .mp4 and .mkv, VP8 with Opus for .webm. The encoder shares the
// cores with the renderer, so H.264 takes x264's fastest preset with its two cheap quality tools put back
// (arithmetic coding and the deblocking filter): at 1280x720 it costs about 13 ms of one core a frame where
// "veryfast" costs 29, and its files are about 2.3 times the size (a third smaller than plain "ultrafast").
// A lossless video keeps the converted planes and the float samples exactly, so that videos of consecutive frame
// ranges joined end to end equal one video of them all.
std::vector<std::string> CodecArguments(const std::string& path, bool lossless) {
  if (lossless) return {"-c:v", "ffv1", "-level", "3", "-c:a", "pcm_f32le", "-f", "matroska"};
  if (EndsWith(path, ".webm"))
    return {"-c:v", "libvpx", "-deadline", "realtime", "-cpu-used", "8", "-b:v", "4M", "-c:a", "libopus"};
  return {"-c:v",       "libx264", "-preset", "ultrafast", "-x264-params", "cabac=1:deblock=1", "-crf", "18",
          "-pix_fmt",   "yuv420p", "-c:a",    "aac"};
}

// The descriptor the encoder reads the sound from ("pipe:3"), beside the frames on its standard input.
constexpr int kSoundInput = 3;

// Runs ffmpeg with the arguments as given (no shell: names from the command line stay names), its standard
// input the returned pipe's reading end and, when sound is not null, descriptor 3 the reading end of a second
// pipe whose writing end is returned in sound; quiet sends what it prints nowhere.
pid_t Spawn(const std::vector<std::string>& arguments, int& input, int* sound, bool quiet) {
  int fds[2], soundFds[2] = {-1, -1};
  if (pipe2(fds, O_CLOEXEC) != 0) return -1;
  if (sound && pipe2(soundFds, O_CLOEXEC) != 0) {
    close(fds[0]);
    close(fds[1]);
    return -1;
  }
  pid_t pid = fork();
  if (pid == 0) {
    // Its own process group: Ctrl+C in the terminal stops vexa, which then ends the video properly, instead of
    // killing the encoder mid-file.
    setpgid(0, 0);
    dup2(fds[0], STDIN_FILENO);
    if (sound && soundFds[0] == kSoundInput)
      fcntl(kSoundInput, F_SETFD, 0); // dup2 onto itself would leave it closed at exec
    else if (sound)
      dup2(soundFds[0], kSoundInput);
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
  if (sound) close(soundFds[0]);
  if (pid < 0) {
    close(fds[1]);
    if (sound) close(soundFds[1]);
    return -1;
  }
  input = fds[1];
  if (sound) *sound = soundFds[1];
  return pid;
}

} // namespace

bool CVideoCapture::IsVideoName(const std::string& name) {
  return EndsWith(name, ".mp4") || EndsWith(name, ".mkv") || EndsWith(name, ".webm");
}

bool CVideoCapture::IsMatroskaName(const std::string& name) { return EndsWith(name, ".mkv"); }

bool CVideoCapture::EncoderAvailable(std::string& error) {
  int input = -1;
  pid_t pid = Spawn({"ffmpeg", "-version"}, input, nullptr, true);
  int status = 0;
  if (pid > 0) {
    close(input);
    waitpid(pid, &status, 0);
  }
  if (pid > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0) return true;
  error = "capturing a video needs the ffmpeg program (Debian package ffmpeg)";
  return false;
}

bool CVideoCapture::Open(const std::string& path, int width, int height, double fps, int soundRate,
                         int soundChannels, bool lossless, std::string& error) {
  Close();
  // The frames go in as 4:2:0 planes of even size (see WriteFrame).
  Width = width;
  Height = height;
  char size[32], rate[32];
  std::snprintf(size, sizeof size, "%dx%d", EvenUp(width), EvenUp(height));
  std::snprintf(rate, sizeof rate, "%.6f", fps);
  std::vector<std::string> arguments = {"ffmpeg", "-hide_banner", "-loglevel", "error", "-y", "-f", "rawvideo",
                                        "-pix_fmt", "yuv420p", "-s", size, "-r", rate, "-i", "-"};
  const bool withSound = soundRate > 0 && soundChannels > 0;
  if (withSound) {
    // The sound's format is given, so the encoder need not size it up: it would wait for seconds of sound that
    // only come with the frames it is not reading meanwhile. Every frame brings exactly its own sound, so both
    // streams end together without padding or cutting (ffmpeg's -shortest cuts late by a varying amount, three
    // AAC frames behind an encoder without look-ahead).
    arguments.insert(arguments.end(), {"-probesize", "32", "-f", "f32le", "-ar", std::to_string(soundRate), "-ac",
                                       std::to_string(soundChannels), "-i", "pipe:" + std::to_string(kSoundInput),
                                       "-map", "0:v", "-map", "1:a"});
  }
  for (const std::string& a : CodecArguments(path, lossless)) arguments.push_back(a);
  arguments.push_back(path);

  signal(SIGPIPE, SIG_IGN); // an encoder that stops early must not end the show
  Pid = Spawn(arguments, Pipe, withSound ? &SoundPipe : nullptr, false);
  if (Pid < 0) {
    error = "ffmpeg could not be started";
    return false;
  }
  // Written as the encoder takes them, see Write. A frame is over a megabyte: a pipe of the largest size an ordinary
  // process may ask for (1 MiB unless the system says less; failing to grow it changes nothing else) passes one
  // in a few wake-ups of each side instead of dozens.
  fcntl(Pipe, F_SETPIPE_SZ, 1 << 20);
  fcntl(Pipe, F_SETFL, O_NONBLOCK);
  if (SoundPipe >= 0) fcntl(SoundPipe, F_SETFL, O_NONBLOCK);
  return true;
}

void CVideoCapture::QueueSound(const float* interleaved, size_t samples) {
  if (SoundPipe < 0 || !interleaved) return;
  const uint8_t* bytes = reinterpret_cast<const uint8_t*>(interleaved);
  Sound.insert(Sound.end(), bytes, bytes + samples * sizeof(float));
}

bool CVideoCapture::SendSome(int pipe, const uint8_t*& data, size_t& size) {
  const ssize_t written = write(pipe, data, size);
  if (written < 0) return errno == EINTR || errno == EAGAIN;
  data += written;
  size -= static_cast<size_t>(written);
  return true;
}

bool CVideoCapture::WriteFrame(const uint8_t* pixels, ptrdiff_t pitch) {
  if (Pipe < 0 || !pixels) return false;
  ToYuv420(pixels, pitch, Width, Height, Frame);
  return Write(Frame.data(), Frame.size());
}

bool CVideoCapture::Write(const uint8_t* pixels, size_t size) {
  // The encoder reads its two inputs in an order of its own (all of the first while it sizes it up, then both
  // as it needs them): whichever pipe has room is fed, so neither side waits for the other for ever. Sound it
  // does not take yet stays queued for the next frames.
  const uint8_t* sound = Sound.data();
  size_t soundSize = Sound.size();
  bool sent = true;
  while (sent && size > 0) {
    pollfd fds[2] = {{Pipe, POLLOUT, 0}, {soundSize > 0 ? SoundPipe : -1, POLLOUT, 0}};
    if (poll(fds, 2, -1) < 0) {
      sent = errno == EINTR;
      continue;
    }
    if (fds[0].revents) sent = SendSome(Pipe, pixels, size);
    if (sent && fds[1].revents) sent = SendSome(SoundPipe, sound, soundSize);
  }
  Sound.erase(Sound.begin(), Sound.end() - static_cast<ptrdiff_t>(soundSize));
  return sent;
}

bool CVideoCapture::Close() {
  if (Pid < 0) return false;
  // The end of the frames first: an encoder still sizing up the frames opens the sound only then.
  if (Pipe >= 0) close(Pipe);
  Pipe = -1;
  if (SoundPipe >= 0) {
    fcntl(SoundPipe, F_SETFL, 0);
    const uint8_t* sound = Sound.data();
    size_t soundSize = Sound.size();
    while (soundSize > 0 && SendSome(SoundPipe, sound, soundSize)) {
    }
    close(SoundPipe);
  }
  SoundPipe = -1;
  Sound = {};
  Frame = {};
  int status = 0;
  while (waitpid(Pid, &status, 0) < 0 && errno == EINTR) {
  }
  Pid = -1;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
