#pragma once
// What kind of sound file a file's first bytes say it is, for messages about music that does not decode.
#include <string>

// "Ogg", "WAV", "FLAC", "MPEG audio", "AIFF", "MP4"; empty when the bytes are of none of these or the file cannot be read.
std::string SoundFormatOf(const std::string& path);

// " (the file's first bytes are those of Ogg)", or "... of no sound format)": to follow a decoder's reason.
std::string SoundFormatNote(const std::string& path);
