#include "core/frame_capture.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb/stb_image_write.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <filesystem>
#include <future>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "base/log.h"
#include "core/capture_sound.h"
#include "core/video_capture.h"
#include "platform/audio/bass.h"
#include "render/renderer.h"

namespace {

bool FailureLogged = false;
TCaptureSettings Settings;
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
  DWORD Music = 0;
  bool Filled = false;
};
TReadBack ReadBacks[2];
int NextReadBack = 0;
D3DSURFACE_DESC CopyDesc{};

// A locked copy is written out on a thread of its own while the next frame is drawn: the encoder or the PNG
// compressor then runs beside the renderer instead of after it. One write at a time; the copy stays locked until
// it ends. The write logs nothing itself: it returns what failed, and the show's thread logs it.
struct TWriteFailure {
  std::string What, Path; // What empty: written
};
std::future<TWriteFailure> PendingWrite;
TReadBack* Writing = nullptr;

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

// The video's sound track takes the format of the music of its first frame.
bool OpenVideo(const char* path, int width, int height, DWORD music) {
  BASS_CHANNELINFO info{};
  const bool withMusic = music && BASS_ChannelGetInfo(music, &info);
  const int rate = withMusic ? static_cast<int>(info.freq) : 0;
  MusicChannels = withMusic ? static_cast<int>(info.chans) : 0;
  MusicSpans.emplace(rate, Settings.Fps);
  std::string error;
  if (!Video.Open(path, width, height, Settings.Fps, rate, MusicChannels, Settings.Lossless, error))
    return Fail(error.c_str(), path);
  return true;
}

// The music under the frame about to be written, from the show time it shows.
void QueueMusic(float showTime, DWORD music) {
  if (!MusicChannels) return;
  const CCaptureSound::TSpan span = MusicSpans->Next(showTime);
  MusicSamples.resize(static_cast<size_t>(span.Count) * static_cast<size_t>(MusicChannels));
  if (span.Silent || !music ||
      BASS_ChannelGetSamplesAt(music, span.First, MusicSamples.data(), static_cast<DWORD>(span.Count)) !=
          static_cast<DWORD>(span.Count))
    std::fill(MusicSamples.begin(), MusicSamples.end(), 0.0f);
  Video.QueueSound(MusicSamples.data(), MusicSamples.size());
}

TWriteFailure WritePng(const D3DLOCKED_RECT& locked, int width, int height, const std::string& dir, int64_t index) {
  char path[4096];
  std::snprintf(path, sizeof path, "%s/frame_%06" PRId64 ".png", dir.c_str(), index);
  std::error_code error;
  std::filesystem::create_directories(dir, error);
  ToRGB(locked, width, height, FrameRGB);
  if (stbi_write_png(path, width, height, 3, FrameRGB.data(), width * 3) != 0) return {};
  return {"the file could not be written", path};
}

// Waits for the write under way, logs its failure and unlocks its copy.
bool FinishWriting() {
  if (!Writing) return true;
  const TWriteFailure failure = PendingWrite.get();
  Writing->Copy->UnlockRect();
  Writing = nullptr;
  return failure.What.empty() || Fail(failure.What.c_str(), failure.Path.c_str());
}

// Starts writing out a filled copy (after its read-back has landed) and empties it.
bool WriteOut(TReadBack& readBack) {
  if (!readBack.Filled) return true;
  readBack.Filled = false;
  const char* target = Settings.Target.c_str();
  const bool video = CVideoCapture::IsVideoName(Settings.Target);
  if (video && FailureLogged) return false;
  const int width = static_cast<int>(CopyDesc.Width), height = static_cast<int>(CopyDesc.Height);
  if (video && !Video.IsOpen() && !OpenVideo(target, width, height, readBack.Music)) return false;
  D3DLOCKED_RECT locked;
  if (FAILED(readBack.Copy->LockRect(&locked, nullptr, D3DLOCK_READONLY)))
    return Fail("the back buffer could not be read", target);
  if (video) QueueMusic(readBack.ShowTime, readBack.Music);
  auto write = [locked, width, height, video, index = readBack.Index, target = Settings.Target]() -> TWriteFailure {
    if (!video) return WritePng(locked, width, height, target, index);
    if (Video.WriteFrame(static_cast<const uint8_t*>(locked.pBits), locked.Pitch)) return {};
    return {"the encoder stopped", target};
  };
  try {
    PendingWrite = std::async(std::launch::async, write);
  } catch (const std::system_error&) { // no thread to be had: the frame is written here and now
    std::promise<TWriteFailure> done;
    done.set_value(write());
    PendingWrite = done.get_future();
  }
  Writing = &readBack;
  return true;
}

// Writes out what is still waiting, the older copy first, and lets the copies go.
bool WriteOutAll() {
  bool written = FinishWriting();
  for (TReadBack* readBack : {&ReadBacks[NextReadBack], &ReadBacks[NextReadBack ^ 1]}) {
    written = WriteOut(*readBack) && written;
    written = FinishWriting() && written;
  }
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

void BeginCapture(const TCaptureSettings& settings) {
  FinishCapture();
  Settings = settings;
  FailureLogged = false;
}

bool CaptureFrame(CRenderer& renderer, int64_t index, float showTime, DWORD music) {
  const char* dir = Settings.Target.c_str();
  if (CVideoCapture::IsVideoName(Settings.Target) && FailureLogged) return false;
  if (!PrepareCopies(renderer, dir)) return false;
  const bool written = FinishWriting(); // of the copy this frame is read into, handed out one frame ago
  TReadBack& readBack = ReadBacks[NextReadBack];
  NextReadBack ^= 1;
  if (FAILED(renderer.Device->GetRenderTargetData(renderer.BackBuffer, readBack.Copy)))
    return Fail("the back buffer could not be read", dir);
  readBack.Index = index;
  readBack.ShowTime = showTime;
  readBack.Music = music;
  readBack.Filled = true;
  // The frame before this one is written out while the next ones are drawn.
  return WriteOut(ReadBacks[NextReadBack]) && written;
}

bool FinishCapture() {
  WriteOutAll();
  if (Video.IsOpen() && !Video.Close() && !FailureLogged)
    Fail("the encoder failed", Settings.Target.c_str());
  MusicSpans.reset();
  MusicSamples = {};
  FrameRGB = {};
  return !FailureLogged;
}

void AbandonCapture() {
  if (Video.IsOpen() && !Video.Close() && !FailureLogged) Fail("the encoder failed", Settings.Target.c_str());
}
