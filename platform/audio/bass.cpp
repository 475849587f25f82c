/*
 * Serves the BASS calls from one shared state: an output device, a map of streams by handle and a
 * spectrum analyser. Calls that take a handle go through WithStream, which takes the lock, finds
 * the stream and runs a body on it. A stream has two decoders: one feeds playback, the other
 * answers lengths, spectra, sample reads and WAV export without moving the sound. BASS_Init must
 * succeed before streams can be made. Fail and Succeed set the error code, which is kept per
 * thread.
 */
#include "platform/audio/bass.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>

#include "platform/audio/audio_output.h"
#include "platform/audio/decoder.h"
#include "platform/audio/music_playback.h"
#include "platform/audio/spectrum512.h"
#include "platform/audio/wav_export.h"

namespace {

constexpr DWORD kVersion2_1 = 0x00010002; // MAKELONG(2, 1)
constexpr DWORD kFailedDword = 0xFFFFFFFF;
constexpr QWORD kFailedQword = ~QWORD{0};

struct Stream {
  std::unique_ptr<MusicPlayback> playback;
  std::unique_ptr<Decoder> reader; // random access for spectra at any time and WAV export, apart from playback
  DWORD bytesPerFrame = 0;         // of the decoded data as BASS counts it: 16-bit samples unless asked for float
};

struct Bass {
  std::mutex mutex; // every call holds it; the output thread only touches MusicPlayback, which locks itself
  std::map<DWORD, std::unique_ptr<Stream>> streams;
  DWORD nextHandle = 1; // handles are never reused, so a freed one stays invalid
  Spectrum512 spectrum;
  std::unique_ptr<AudioOutput> output; // declared last: destroyed first, so no stream is freed while mixing
};

Bass& State() {
  static Bass bass;
  return bass;
}

thread_local int g_error = BASS_OK;

template <typename T> T Fail(int error, T result) {
  g_error = error;
  return result;
}

template <typename T> T Succeed(T result) {
  g_error = BASS_OK;
  return result;
}

// Runs a call on the stream a handle names, holding the lock; without such a stream, sets the error and
// returns `failed`.
template <typename T, typename Body> T WithStream(DWORD handle, T failed, Body body) {
  Bass& bass = State();
  // The mutex is not recursive, so a body must not call another BASS function: it would wait for
  // itself.
  std::lock_guard<std::mutex> lock(bass.mutex);
  if (!bass.output) {
    return Fail(BASS_ERROR_INIT, failed);
  }
  const auto found = bass.streams.find(handle);
  if (found == bass.streams.end()) {
    return Fail(BASS_ERROR_HANDLE, failed);
  }
  return body(bass, *found->second);
}

// Seconds to a whole frame; -1 for negative, non-finite or absurd times.
int64_t SecondsToFrame(const Stream& stream, double seconds) {
  // Floor, not truncation, so -0.00001 s becomes frame -1 and is refused; 1.5 s at 44100 Hz is
  // frame 66150. NaN fails the comparison below, whose upper bound lies under 2^53, where a double
  // still holds whole numbers exactly.
  const double frame = std::floor(seconds * stream.reader->Rate());
  return frame >= 0.0 && frame < 9.0e15 ? static_cast<int64_t>(frame) : -1;
}

// Takes its window from the reader, zero-filled past the end, and returns the bytes that window
// counts for: 512 frames of 16-bit stereo are 2048. The spectrum object is shared by the streams,
// so the caller must hold the lock.
DWORD Analyse(Bass& bass, Stream& stream, int64_t frame, bool hannWindow, float* magnitudes) {
  float window[kFftFrames * kMaxChannels];
  ReadFramesAt(*stream.reader, frame, window, kFftFrames);
  bass.spectrum.Compute(window, stream.reader->Channels(), hannWindow, magnitudes);
  return Succeed(static_cast<DWORD>(kFftFrames * stream.bytesPerFrame));
}

// Zeros the bins so that a caller that ignores the result shows silence instead of what the buffer
// held before.
DWORD FailWithSilence(int error, float* magnitudes) {
  std::fill(magnitudes, magnitudes + kFftBins, 0.0f);
  return Fail(error, kFailedDword);
}

} // namespace

DWORD BASS_GetVersion() { return kVersion2_1; }

int BASS_ErrorGetCode() { return g_error; }

BOOL BASS_Init(int device, DWORD freq, DWORD, HWND, void*) {
  Bass& bass = State();
  std::lock_guard<std::mutex> lock(bass.mutex);
  if (bass.output) {
    return Fail(BASS_ERROR_ALREADY, FALSE);
  }
  int error = BASS_OK;
  // Clamping to one above the maximum keeps a huge freq from turning negative as an int, while
  // Open still refuses it with BASS_ERROR_FORMAT.
  bass.output = AudioOutput::Open(device, static_cast<int>(std::min<DWORD>(freq, kMaxSampleRate + 1)), &error);
  return bass.output ? Succeed(TRUE) : Fail(error, FALSE);
}

BOOL BASS_Free() {
  Bass& bass = State();
  std::lock_guard<std::mutex> lock(bass.mutex);
  if (!bass.output) {
    return Fail(BASS_ERROR_INIT, FALSE);
  }
  // The output goes first: closing the device ends the callback, which uses bare pointers to the
  // playbacks freed on the next line. nextHandle is left alone, so old handles stay invalid after
  // another BASS_Init.
  bass.output.reset();
  bass.streams.clear();
  return Succeed(TRUE);
}

// The pointer lies inside the output object and dies with it in BASS_Free. The error code is left
// untouched.
const char* BASS_GetOutputDriver() {
  Bass& bass = State();
  std::lock_guard<std::mutex> lock(bass.mutex);
  return bass.output ? bass.output->DriverName() : nullptr;
}

HSTREAM BASS_StreamCreateFile(BOOL mem, const void* file, DWORD offset, DWORD length, DWORD flags) {
  Bass& bass = State();
  std::lock_guard<std::mutex> lock(bass.mutex);
  if (!bass.output) {
    return Fail(BASS_ERROR_INIT, HSTREAM{0});
  }
  // Length 0 means "to the end" for a file, but a memory block has no end to find, so it is
  // refused.
  if (!file || (mem && length == 0)) {
    return Fail(BASS_ERROR_ILLPARAM, HSTREAM{0});
  }
  SourceSpec spec;
  spec.inMemory = mem != FALSE;
  if (spec.inMemory) {
    spec.memory = static_cast<const unsigned char*>(file);
  } else {
    spec.path = static_cast<const char*>(file);
    spec.offset = offset;
  }
  spec.length = length;
  const bool prescan = (flags & BASS_STREAM_PRESCAN) != 0;
  int error = BASS_OK;
  DecoderPair decoders = OpenDecoderPair(spec, prescan, &error);
  if (!decoders.reader) {
    return Fail(error, HSTREAM{0});
  }
  auto stream = std::make_unique<Stream>();
  const DWORD bytesPerSample = (flags & BASS_SAMPLE_FLOAT) ? 4 : 2;
  stream->bytesPerFrame = bytesPerSample * static_cast<DWORD>(decoders.reader->Channels());
  stream->reader = std::move(decoders.reader);
  stream->playback =
      MusicPlayback::Create(std::move(decoders.playback), bass.output->Rate(), bass.output->BufferFrames());
  if (!stream->playback) {
    return Fail(BASS_ERROR_FORMAT, HSTREAM{0});
  }
  // From here on the audio thread may mix this playback. Moving the unique_ptr into the map leaves
  // the object where it is, so the registered pointer stays valid.
  bass.output->Add(stream->playback.get());
  const DWORD handle = bass.nextHandle++;
  bass.streams[handle] = std::move(stream);
  return Succeed(handle);
}

BOOL BASS_StreamFree(HSTREAM handle) {
  return WithStream(handle, FALSE, [handle](Bass& bass, Stream& stream) {
    // Unregister before freeing: Remove takes the device lock, so the callback is not using the
    // playback when erase destroys it.
    bass.output->Remove(stream.playback.get());
    bass.streams.erase(handle);
    return Succeed(TRUE);
  });
}

QWORD BASS_StreamGetLength(HSTREAM handle) {
  return WithStream(handle, kFailedQword, [](Bass&, Stream& stream) {
    return Succeed(static_cast<QWORD>(stream.reader->Frames()) * stream.bytesPerFrame);
  });
}

QWORD BASS_ChannelSeconds2Bytes(DWORD handle, float secs) {
  return WithStream(handle, kFailedQword, [secs](Bass&, Stream& stream) {
    // 1.5 s of 16-bit stereo at 44100 Hz is frame 66150, byte 264600. Going through whole frames
    // keeps the result off the middle of one.
    const int64_t frame = SecondsToFrame(stream, secs);
    return frame >= 0 ? Succeed(static_cast<QWORD>(frame) * stream.bytesPerFrame)
                      : Fail(BASS_ERROR_ILLPARAM, kFailedQword);
  });
}

float BASS_ChannelBytes2Seconds(DWORD handle, QWORD pos) {
  return WithStream(handle, -1.0f, [pos](Bass&, Stream& stream) {
    return Succeed(static_cast<float>(static_cast<double>(pos) / stream.bytesPerFrame / stream.reader->Rate()));
  });
}

BOOL BASS_ChannelSetPosition(DWORD handle, QWORD pos) {
  return WithStream(handle, FALSE, [pos](Bass&, Stream& stream) {
    // A position inside a frame is rounded down: with 4-byte frames, 10 becomes frame 2. The range
    // is checked unsigned, before the cast, so a huge pos cannot pass as a negative frame. The end
    // itself passes this check, and Seek decides.
    const QWORD frame = pos / stream.bytesPerFrame;
    if (frame > static_cast<QWORD>(stream.reader->Frames()) || !stream.playback->Seek(static_cast<int64_t>(frame))) {
      return Fail(BASS_ERROR_POSITION, FALSE);
    }
    return Succeed(TRUE);
  });
}

QWORD BASS_ChannelGetPosition(DWORD handle) {
  return WithStream(handle, kFailedQword, [](Bass&, Stream& stream) {
    return Succeed(static_cast<QWORD>(stream.playback->Position()) * stream.bytesPerFrame);
  });
}

BOOL BASS_ChannelPlay(DWORD handle, BOOL restart) {
  return WithStream(handle, FALSE, [restart](Bass&, Stream& stream) {
    return stream.playback->Play(restart != FALSE) ? Succeed(TRUE) : Fail(BASS_ERROR_POSITION, FALSE);
  });
}

BOOL BASS_ChannelPause(DWORD handle) {
  return WithStream(handle, FALSE, [](Bass&, Stream& stream) {
    if (!stream.playback->IsPlaying()) {
      return Fail(BASS_ERROR_NOPLAY, FALSE);
    }
    stream.playback->Pause();
    return Succeed(TRUE);
  });
}

// A bad handle also yields BASS_ACTIVE_STOPPED; only the error code tells it from a stopped
// stream.
DWORD BASS_ChannelIsActive(DWORD handle) {
  return WithStream(handle, BASS_ACTIVE_STOPPED, [](Bass&, Stream& stream) {
    return Succeed(stream.playback->IsPlaying() ? BASS_ACTIVE_PLAYING : BASS_ACTIVE_STOPPED);
  });
}

DWORD BASS_ChannelGetData(DWORD handle, void* buffer, DWORD length) {
  return WithStream(handle, kFailedDword, [buffer, length](Bass& bass, Stream& stream) {
    // Here length is a selector, not a buffer size: apart from the window flag it must be exactly
    // BASS_DATA_FFT512, and the buffer must hold kFftBins floats. This failure leaves the buffer
    // unwritten.
    if (!buffer || (length & ~BASS_DATA_FFT_NOWINDOW) != BASS_DATA_FFT512) {
      return Fail(BASS_ERROR_ILLPARAM, kFailedDword);
    }
    float* magnitudes = static_cast<float*>(buffer);
    if (!stream.playback->IsPlaying()) {
      return FailWithSilence(BASS_ERROR_NOPLAY, magnitudes);
    }
    const bool hannWindow = (length & BASS_DATA_FFT_NOWINDOW) == 0;
    return Analyse(bass, stream, stream.playback->Position(), hannWindow, magnitudes);
  });
}

DWORD BASS_ChannelGetDataAtSeconds(DWORD handle, double seconds, float* buffer256) {
  return WithStream(handle, kFailedDword, [seconds, buffer256](Bass& bass, Stream& stream) {
    if (!buffer256) {
      return Fail(BASS_ERROR_ILLPARAM, kFailedDword);
    }
    const int64_t frame = SecondsToFrame(stream, seconds);
    if (frame < 0 || frame >= stream.reader->Frames()) {
      return FailWithSilence(BASS_ERROR_POSITION, buffer256);
    }
    return Analyse(bass, stream, frame, false, buffer256);
  });
}

BOOL BASS_ChannelGetInfo(DWORD handle, BASS_CHANNELINFO* info) {
  return WithStream(handle, FALSE, [info](Bass&, Stream& stream) {
    if (!info) {
      return Fail(BASS_ERROR_ILLPARAM, FALSE);
    }
    info->freq = static_cast<DWORD>(stream.reader->Rate());
    info->chans = static_cast<DWORD>(stream.reader->Channels());
    return Succeed(TRUE);
  });
}

DWORD BASS_ChannelGetSamplesAt(DWORD handle, int64_t first, float* interleaved, DWORD count) {
  return WithStream(handle, kFailedDword, [first, interleaved, count](Bass&, Stream& stream) {
    // Success returns count, so a count equal to the failure value could not be told from an
    // error.
    if (!interleaved || count == kFailedDword) {
      return Fail(BASS_ERROR_ILLPARAM, kFailedDword);
    }
    // Frames before the start are silence; the rest is read from the start on.
    const int64_t frames = count;
    // With first -100 and count 256, lead is 100 and the other 156 frames are read from frame 0. A
    // request that ends before the start is silent throughout; testing for it first also keeps the
    // lowest int64_t from being negated.
    const int64_t lead = first >= 0 ? 0 : first < -frames ? frames : -first;
    const int channels = stream.reader->Channels();
    std::fill(interleaved, interleaved + lead * channels, 0.0f);
    ReadFramesAt(*stream.reader, first + lead, interleaved + lead * channels, frames - lead);
    return Succeed(count);
  });
}

BOOL BASS_ChannelWriteWav(DWORD handle, double startSeconds, const char* path) {
  return WithStream(handle, FALSE, [startSeconds, path](Bass&, Stream& stream) {
    if (!path) {
      return Fail(BASS_ERROR_ILLPARAM, FALSE);
    }
    const int64_t frame = SecondsToFrame(stream, startSeconds);
    // A start exactly at the end is accepted here, unlike in BASS_ChannelGetDataAtSeconds.
    if (frame < 0 || frame > stream.reader->Frames()) {
      return Fail(BASS_ERROR_POSITION, FALSE);
    }
    return ExportWav(*stream.reader, frame, path) ? Succeed(TRUE) : Fail(BASS_ERROR_CREATE, FALSE);
  });
}
