#pragma once
// Music playback through the BASS calls, and the spectrum analysis that turns the playing music into six
// band values every second frame.
#include "platform/system/win_types.h"

class AudioCapture;

// A music stream for the file, pre-scanned so that seeking is exact; 0 when it cannot be opened, with a WAR line
// that gives the decoder's reason (the show then plays in silence). The sound output must be open.
DWORD LoadMusic(const char* file);

// Opens the sound output (the first time: a show without music never opens it) and the stream of `file`, named
// from the current folder, on a thread of their own, so that probing the sound drivers and pre-scanning the file
// overlap with the loading of the show's effects. A load begun before is taken and freed first.
void BeginLoadMusic(const char* file);
// Waits for the load BeginLoadMusic began and writes its log lines: the stream, or 0 when it could not be opened
// (the show then plays in silence) or no load was begun.
DWORD TakeMusic();
// Waits for a load still going, frees its stream and closes the sound output if it was opened.
void SoundShutdown();
// Positions the stream at startTime seconds and plays it from there.
void StartMusic(DWORD music, float startTime);
// Positions the stream at showTime seconds, playing from there or holding there.
void PlaceMusic(DWORD music, float showTime, bool playing);
void PauseMusic(DWORD music);
void FreeMusic(DWORD music);

// Folds one analysis (256 FFT magnitudes, bin 0 first) into the smoothed spectrum and derives the six bands:
// fast attack clamped to 1, release of 0.04 per refresh, the overall peak and five windows of 51 values.
void ApplySpectrum(const float raw[256], float spectrum[256], float bands[6]);

// Runs once per frame and analyses on every second call. With a fixed-step clock the analysis reads the
// decoded music at showTime, so a capture is the same on every run; otherwise it reads what is playing.
void RefreshSpectrum(DWORD music, double showTime, bool fixedClock, float spectrum[256], float bands[6]);
// As RefreshSpectrum, from a live input instead of the music: the same analysis of the 512 frames it captured last.
void RefreshSpectrumFromInput(AudioCapture& input, float spectrum[256], float bands[6]);
// Silence, and the refresh count as at start-up: the next refresh is the second call from now.
void ResetSpectrum(float spectrum[256], float bands[6]);
