#pragma once
// Music streams with the calls, types and values of the BASS 2.1 audio library, on Linux:
// decoding through libsndfile, libmpg123 and ffmpeg's libraries, output through SDL2 audio, spectra through kissfft.
// Every call may come from any thread; the output runs on SDL's audio thread.
#include "platform/system/win_types.h"

typedef DWORD HSTREAM;

// Error codes, read with BASS_ErrorGetCode after a call failed.
constexpr int BASS_OK = 0;
constexpr int BASS_ERROR_FILEOPEN = 2;  // the file could not be opened
constexpr int BASS_ERROR_DRIVER = 3;    // no output could be opened, not even the silent one
constexpr int BASS_ERROR_HANDLE = 5;    // not a stream handle (or one already freed)
constexpr int BASS_ERROR_FORMAT = 6;    // channel count or sample rate that cannot be played
constexpr int BASS_ERROR_POSITION = 7;  // a position outside the stream
constexpr int BASS_ERROR_INIT = 8;      // BASS_Init has not been called
constexpr int BASS_ERROR_ALREADY = 14;  // BASS_Init called twice
constexpr int BASS_ERROR_ILLPARAM = 20; // a null pointer, a negative time or unsupported flags
constexpr int BASS_ERROR_DEVICE = 23;   // a device number that does not exist
constexpr int BASS_ERROR_NOPLAY = 24;   // the stream is not playing
constexpr int BASS_ERROR_CREATE = 33;   // an output file could not be created
constexpr int BASS_ERROR_FILEFORM = 41; // not a sound file that can be decoded

// BASS_StreamCreateFile flags.
constexpr DWORD BASS_SAMPLE_FLOAT = 0x100;     // byte positions count 32-bit float samples, not 16-bit
constexpr DWORD BASS_STREAM_PRESCAN = 0x20000; // scan MPEG files so that their length and seeking are exact

// BASS_ChannelGetData lengths, with their 2.1 values (2.4 renumbered the FFT sizes).
constexpr DWORD BASS_DATA_FFT512 = 0x80000000; // 256 magnitudes of a 512-sample FFT
constexpr DWORD BASS_DATA_FFT_NOWINDOW = 0x20; // no Hann window before the FFT

// BASS_ChannelIsActive results.
constexpr DWORD BASS_ACTIVE_STOPPED = 0;
constexpr DWORD BASS_ACTIVE_PLAYING = 1;

// MAKELONG(2, 1): version 2.1.
DWORD BASS_GetVersion();
int BASS_ErrorGetCode();

// device: -1 or 1 the default output, 0 no sound (the silent driver). If the default output cannot be opened, the music plays on
// SDL's silent "dummy" driver and positions still advance in real time; BASS_GetOutputDriver tells.
BOOL BASS_Init(int device, DWORD freq, DWORD flags, HWND win, void* clsid);
// Stops the output and frees every stream.
BOOL BASS_Free();
// The SDL audio driver in use ("pulseaudio", "alsa", "dummy", ...), or null before BASS_Init.
const char* BASS_GetOutputDriver();

// mem FALSE: file is a path; offset and length pick a part of the file (length 0 = to its end).
// mem TRUE: file points at length bytes that stay valid while the stream exists; offset is not used.
// Returns 0 on failure.
HSTREAM BASS_StreamCreateFile(BOOL mem, const void* file, DWORD offset, DWORD length, DWORD flags);
BOOL BASS_StreamFree(HSTREAM handle);
// In bytes of decoded data, (QWORD)-1 on error.
QWORD BASS_StreamGetLength(HSTREAM handle);

// Byte positions are of the decoded data: whole frames of 16-bit (or float) samples at the file's rate.
QWORD BASS_ChannelSeconds2Bytes(DWORD handle, float secs);
float BASS_ChannelBytes2Seconds(DWORD handle, QWORD pos);
BOOL BASS_ChannelSetPosition(DWORD handle, QWORD pos);
// The position now heard, (QWORD)-1 on error.
QWORD BASS_ChannelGetPosition(DWORD handle);
// restart TRUE plays from the start, FALSE from the current position.
BOOL BASS_ChannelPlay(DWORD handle, BOOL restart);
// Stops playing at the position now heard; BASS_ChannelPlay (restart FALSE) resumes there.
BOOL BASS_ChannelPause(DWORD handle);
DWORD BASS_ChannelIsActive(DWORD handle);

// length BASS_DATA_FFT512 (| BASS_DATA_FFT_NOWINDOW): writes 256 floats, the magnitudes of a 512-sample FFT of
// the signal from the position now heard, channels averaged. Returns the bytes of decoded data used, or
// (DWORD)-1 on error. A stream that is not playing (before play, after its end) writes 256 zeros and fails
// with BASS_ERROR_NOPLAY.
DWORD BASS_ChannelGetData(DWORD handle, void* buffer, DWORD length);

// For deterministic capture: the same 256 values as BASS_ChannelGetData with
// BASS_DATA_FFT512 | BASS_DATA_FFT_NOWINDOW, for the signal from the given time, whether playing or not.
// A negative time, or one at or past the end, writes zeros and fails with BASS_ERROR_POSITION.
DWORD BASS_ChannelGetDataAtSeconds(DWORD handle, double seconds, float* buffer256);
// The decoded music's sample rate and channel count (the file's own).
struct BASS_CHANNELINFO {
  DWORD freq;
  DWORD chans;
};
BOOL BASS_ChannelGetInfo(DWORD handle, BASS_CHANNELINFO* info);
// For capture: count frames of the decoded music from frame `first` on, as interleaved floats at the file's rate
// and channels; what lies before the start or past the end reads as silence. Returns count, or (DWORD)-1 on error.
DWORD BASS_ChannelGetSamplesAt(DWORD handle, int64_t first, float* interleaved, DWORD count);
// Writes the decoded music from startSeconds to its end as a 16-bit WAV file at the file's rate and channels,
// to mux the music into a captured video. A start past the end fails with BASS_ERROR_POSITION, a file that
// cannot be written with BASS_ERROR_CREATE (and is removed).
BOOL BASS_ChannelWriteWav(DWORD handle, double startSeconds, const char* path);
