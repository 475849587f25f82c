#include "core/frame_capture.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb/stb_image_write.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "base/log.h"
#include "core/capture_sound.h"
#include "core/demo.h"
#include "core/run_options.h"
#include "core/video_capture.h"
#include "platform/audio/bass.h"
#include "render/renderer.h"

namespace {

bool FailureLogged = false;
CVideoCapture Video;
std::optional<CCaptureSound> MusicSpans; // set when a video opens
int MusicChannels = 0;                   // 0: the video has no sound
std::vector<float> MusicSamples;
std::vector<uint8_t> FrameRGB; // reused from frame to frame: a capture writes thousands of equal-sized frames

bool Fail(const char* what, const char* path) {
  if (!FailureLogged) LogPrint("ERR: Can't capture frame %s: %s\n", path, what);
  FailureLogged = true;
  return false;
}

// The surface's A8R8G8B8 or X8R8G8B8 pixels (B, G, R, A in memory) as tightly packed RGB rows.
void ToRGB(const D3DLOCKED_RECT& locked, int width, int height, std::vector<uint8_t>& rgb) {
  rgb.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
  for (int y = 0; y < height; ++y) {
    const uint8_t* row = static_cast<const uint8_t*>(locked.pBits) + static_cast<ptrdiff_t>(y) * locked.Pitch;
    uint8_t* out = rgb.data() + static_cast<size_t>(y) * static_cast<size_t>(width) * 3;
    for (int x = 0; x < width; ++x) {
      out[3 * x + 0] = row[4 * x + 2];
      out[3 * x + 1] = row[4 * x + 1];
      out[3 * x + 2] = row[4 * x + 0];
    }
  }
}

// The back buffer as packed RGB rows; false when it cannot be read.
bool ReadBackBuffer(CRenderer& renderer, std::vector<uint8_t>& rgb, int& width, int& height, const char* path) {
  if (!renderer.Device || !renderer.BackBuffer) return Fail("no device", path);
  D3DSURFACE_DESC desc;
  renderer.BackBuffer->GetDesc(&desc);
  if (desc.Format != D3DFMT_A8R8G8B8 && desc.Format != D3DFMT_X8R8G8B8) return Fail("not a 32-bit back buffer", path);
  IDirect3DSurface9* copy = nullptr;
  if (FAILED(renderer.Device->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM,
                                                           &copy, nullptr)))
    return Fail("no system-memory surface", path);
  bool read = false;
  D3DLOCKED_RECT locked;
  if (SUCCEEDED(renderer.Device->GetRenderTargetData(renderer.BackBuffer, copy)) &&
      SUCCEEDED(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY))) {
    width = static_cast<int>(desc.Width);
    height = static_cast<int>(desc.Height);
    ToRGB(locked, width, height, rgb);
    copy->UnlockRect();
    read = true;
  }
  copy->Release();
  return read || Fail("the back buffer could not be read", path);
}

bool OpenVideo(const char* path, int width, int height) {
  BASS_CHANNELINFO info{};
  const bool withMusic = g_Demo && g_Demo->Music && BASS_ChannelGetInfo(g_Demo->Music, &info);
  const int rate = withMusic ? static_cast<int>(info.freq) : 0;
  MusicChannels = withMusic ? static_cast<int>(info.chans) : 0;
  const double fps = g_Run.Fps > 0 ? g_Run.Fps : 60;
  MusicSpans.emplace(rate, fps);
  std::string error;
  if (!Video.Open(path, width, height, fps, rate, MusicChannels, error)) return Fail(error.c_str(), path);
  return true;
}

// The music under the frame about to be written, from the show time it shows.
void QueueMusic() {
  if (!MusicChannels) return;
  const CCaptureSound::TSpan span = MusicSpans->Next(g_Demo->ShowTime());
  MusicSamples.resize(static_cast<size_t>(span.Count) * static_cast<size_t>(MusicChannels));
  if (span.Silent ||
      BASS_ChannelGetSamplesAt(g_Demo->Music, span.First, MusicSamples.data(), static_cast<DWORD>(span.Count)) !=
          static_cast<DWORD>(span.Count))
    std::fill(MusicSamples.begin(), MusicSamples.end(), 0.0f);
  Video.QueueSound(MusicSamples.data(), MusicSamples.size());
}

} // namespace

bool CaptureFrame(CRenderer& renderer, const char* dir, int64_t index) {
  std::vector<uint8_t>& rgb = FrameRGB;
  int width = 0, height = 0;
  if (CVideoCapture::IsVideoName(dir)) {
    if (FailureLogged) return false;
    if (!ReadBackBuffer(renderer, rgb, width, height, dir)) return false;
    if (!Video.IsOpen() && !OpenVideo(dir, width, height)) return false;
    QueueMusic();
    return Video.Write(rgb.data(), rgb.size()) || Fail("the encoder stopped", dir);
  }

  char path[4096];
  std::snprintf(path, sizeof path, "%s/frame_%06" PRId64 ".png", dir, index);
  std::error_code error;
  std::filesystem::create_directories(dir, error);
  if (!ReadBackBuffer(renderer, rgb, width, height, path)) return false;
  return stbi_write_png(path, width, height, 3, rgb.data(), width * 3) != 0 || Fail("the file could not be written", path);
}

void FinishCapture() {
  if (Video.IsOpen() && !Video.Close() && !FailureLogged)
    LogPrint("ERR: Can't capture frame %s: the encoder failed\n", g_Run.Capture.c_str());
  MusicSpans.reset();
  MusicSamples = {};
  FrameRGB = {};
}
