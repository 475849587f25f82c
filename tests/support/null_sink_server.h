#pragma once
// A PulseAudio server of the process's own, with a null sink whose monitor is offered as an ordinary capture
// device: what plays into the sink is what a capture of "vexa_in" records, a real capture path on a machine
// without a sound card. The server's socket is private, so concurrent test runs never hear each other.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

class NullSinkServer {
 public:
  static constexpr const char* kCaptureDevice = "vexa_in";

  // Starts the server and points this process's PulseAudio clients and SDL at it; Ready() tells whether it runs.
  NullSinkServer() {
    char folder[] = "/tmp/vexa_pulse_XXXXXX";
    if (!mkdtemp(folder)) return;
    Folder = folder;
    const std::string socket = Folder + "/native";
    std::ofstream(Folder + "/server.pa") << "load-module module-native-protocol-unix auth-anonymous=1 socket=" << socket
                                         << "\nload-module module-null-sink sink_name=vexa_out rate=44100\n"
                                            "load-module module-remap-source master=vexa_out.monitor source_name="
                                         << kCaptureDevice << " source_properties=device.description=" << kCaptureDevice
                                         << "\nset-default-sink vexa_out\nset-default-source "
                                         << kCaptureDevice << "\n";
    Server = fork();
    if (Server == 0) {
      setenv("HOME", Folder.c_str(), 1);
      setenv("XDG_RUNTIME_DIR", Folder.c_str(), 1);
      setenv("PULSE_RUNTIME_PATH", Folder.c_str(), 1);
      const std::string config = Folder + "/server.pa";
      execlp("pulseaudio", "pulseaudio", "-n", "-F", config.c_str(), "--daemonize=no", "--exit-idle-time=-1",
             "--use-pid-file=no", "--log-level=error", static_cast<char*>(nullptr));
      _exit(127);
    }
    setenv("PULSE_SERVER", ("unix:" + socket).c_str(), 1);
    setenv("SDL_AUDIODRIVER", "pulseaudio", 1);
    // Up to ten seconds for the socket to appear: a guard against a loaded machine, not a timing requirement.
    for (int i = 0; i < 1000 && !std::filesystem::exists(socket); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    Started = std::filesystem::exists(socket);
  }
  ~NullSinkServer() {
    if (Server > 0) {
      kill(Server, SIGTERM);
      waitpid(Server, nullptr, 0);
    }
    unsetenv("PULSE_SERVER");
    unsetenv("SDL_AUDIODRIVER");
    if (!Folder.empty()) std::filesystem::remove_all(Folder);
  }
  NullSinkServer(const NullSinkServer&) = delete;
  NullSinkServer& operator=(const NullSinkServer&) = delete;

  static bool Installed() { return std::system("command -v pulseaudio > /dev/null 2>&1") == 0; }
  bool Ready() const { return Started; }
  // True once something plays into the sink; false if nothing does within ten seconds.
  bool WaitUntilPlaying() const {
    for (int i = 0; i < 1000; ++i) {
      if (std::system("pactl list short sinks 2>/dev/null | grep -q RUNNING") == 0) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }
  // Plays a sound file into the sink through PulseAudio's own client, in the background.
  void Play(const std::string& file) const {
    std::system(("paplay '" + file + "' > /dev/null 2>&1 &").c_str());
  }

 private:
  std::string Folder;
  pid_t Server = -1;
  bool Started = false;
};
