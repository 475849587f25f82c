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

// Two system-memory copies of the back buffer, used in turn: the frame just drawn is read into one while the
// one before is written out of the other, so that OpenGL reads a frame back while the next one is drawn.
struct TReadBack {
  IDirect3DSurface9* Copy = nullptr;
  int64_t Index = 0;
  float ShowTime = 0; // of the frame, for the music under it
  bool Filled = false;
};
TReadBack ReadBacks[2];
int NextReadBack = 0;
D3DSURFACE_DESC CopyDesc{};
std::string CaptureTarget; // the folder or video the filled copies are written to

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
void QueueMusic(float showTime) {
  if (!MusicChannels) return;
  const CCaptureSound::TSpan span = MusicSpans->Next(showTime);
  MusicSamples.resize(static_cast<size_t>(span.Count) * static_cast<size_t>(MusicChannels));
  if (span.Silent ||
      BASS_ChannelGetSamplesAt(g_Demo->Music, span.First, MusicSamples.data(), static_cast<DWORD>(span.Count)) !=
          static_cast<DWORD>(span.Count))
    std::fill(MusicSamples.begin(), MusicSamples.end(), 0.0f);
  Video.QueueSound(MusicSamples.data(), MusicSamples.size());
}

// The locked frame as the next frame of the video, with the music under it: 32-bit rows as they are in memory,
// without a copy.
bool WriteVideoFrame(const D3DLOCKED_RECT& locked, int width, int height, float showTime, const char* path) {
  if (!Video.IsOpen() && !OpenVideo(path, width, height)) return false;
  QueueMusic(showTime);
  const size_t row = static_cast<size_t>(width) * 4;
  const uint8_t* pixels = static_cast<const uint8_t*>(locked.pBits);
  if (static_cast<size_t>(locked.Pitch) == row) return Video.Write(pixels, row * static_cast<size_t>(height));
  for (int y = 0; y < height; ++y)
    if (!Video.Write(pixels + static_cast<ptrdiff_t>(y) * locked.Pitch, row)) return false;
  return true;
}

bool WritePng(const D3DLOCKED_RECT& locked, int width, int height, const char* dir, int64_t index) {
  char path[4096];
  std::snprintf(path, sizeof path, "%s/frame_%06" PRId64 ".png", dir, index);
  std::error_code error;
  std::filesystem::create_directories(dir, error);
  ToRGB(locked, width, height, FrameRGB);
  return stbi_write_png(path, width, height, 3, FrameRGB.data(), width * 3) != 0 ||
         Fail("the file could not be written", path);
}

// Writes out a filled copy (waiting for its read-back) and empties it.
bool WriteOut(TReadBack& readBack) {
  if (!readBack.Filled) return true;
  readBack.Filled = false;
  const char* target = CaptureTarget.c_str();
  const bool video = CVideoCapture::IsVideoName(CaptureTarget);
  if (video && FailureLogged) return false;
  D3DLOCKED_RECT locked;
  if (FAILED(readBack.Copy->LockRect(&locked, nullptr, D3DLOCK_READONLY)))
    return Fail("the back buffer could not be read", target);
  const int width = static_cast<int>(CopyDesc.Width), height = static_cast<int>(CopyDesc.Height);
  const bool written = video ? WriteVideoFrame(locked, width, height, readBack.ShowTime, target) ||
                                   Fail("the encoder stopped", target)
                             : WritePng(locked, width, height, target, readBack.Index);
  readBack.Copy->UnlockRect();
  return written;
}

// Writes out what is still waiting, the older copy first, and lets the copies go.
bool WriteOutAll() {
  bool written = WriteOut(ReadBacks[NextReadBack]);
  written = WriteOut(ReadBacks[NextReadBack ^ 1]) && written;
  for (TReadBack& readBack : ReadBacks) {
    if (readBack.Copy) readBack.Copy->Release();
    readBack.Copy = nullptr;
  }
  return written;
}

// Copies of the back buffer's size and format; false, logged, when there are none.
bool PrepareCopies(CRenderer& renderer, const char* target) {
  if (!renderer.Device || !renderer.BackBuffer) return Fail("no device", target);
  D3DSURFACE_DESC desc;
  renderer.BackBuffer->GetDesc(&desc);
  if (desc.Format != D3DFMT_A8R8G8B8 && desc.Format != D3DFMT_X8R8G8B8) return Fail("not a 32-bit back buffer", target);
  if (ReadBacks[0].Copy && desc.Width == CopyDesc.Width && desc.Height == CopyDesc.Height && desc.Format == CopyDesc.Format)
    return true;
  WriteOutAll(); // frames of the size before
  for (TReadBack& readBack : ReadBacks)
    if (FAILED(renderer.Device->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM,
                                                             &readBack.Copy, nullptr))) {
      WriteOutAll();
      return Fail("no system-memory surface", target);
    }
  CopyDesc = desc;
  return true;
}

} // namespace

bool CaptureFrame(CRenderer& renderer, const char* dir, int64_t index) {
  if (CVideoCapture::IsVideoName(dir) && FailureLogged) return false;
  CaptureTarget = dir;
  if (!PrepareCopies(renderer, dir)) return false;
  TReadBack& readBack = ReadBacks[NextReadBack]; // written out one frame ago
  NextReadBack ^= 1;
  if (FAILED(renderer.Device->GetRenderTargetData(renderer.BackBuffer, readBack.Copy)))
    return Fail("the back buffer could not be read", dir);
  readBack.Index = index;
  readBack.ShowTime = g_Demo ? g_Demo->ShowTime() : 0;
  readBack.Filled = true;
  // The frame before this one is written now, while OpenGL reads this one back.
  return WriteOut(ReadBacks[NextReadBack]);
}

void FinishCapture() {
  WriteOutAll();
  if (Video.IsOpen() && !Video.Close() && !FailureLogged)
    LogPrint("ERR: Can't capture frame %s: the encoder failed\n", g_Run.Capture.c_str());
  MusicSpans.reset();
  MusicSamples = {};
  FrameRGB = {};
}
