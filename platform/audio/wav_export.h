#pragma once
// Writes decoded music as a 16-bit WAV file, to mux it into a captured video.
#include "platform/audio/decoder.h"

// From startFrame to the end of the data; false when the file cannot be created or written.
bool ExportWav(Decoder& decoder, int64_t startFrame, const char* path);
