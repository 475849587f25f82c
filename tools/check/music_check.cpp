/*
 * Finds the music file, opens a decoder on it and compares its length with the show's end; a
 * missing or undecodable file is an error and ends the check there.
 */
#include "tools/check/music_check.h"

#include <cstdio>
#include <filesystem>

#include "platform/audio/decoder.h"
#include "platform/audio/sound_format.h"
#include "platform/system/data_path.h"

void CheckMusic(const std::string& file, double endTime, const TSource& where, CCheckReport& report) {
  const std::string path = ResolveDataPath(file);
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) {
    report.Error(where, "music \"" + file + "\" not found (looked for " + DataPathLookedFor(file) +
                            "); the show plays in silence");
    return;
  }
  SourceSpec spec;
  spec.path = path;
  int code = 0;
  DecoderPair decoders = OpenDecoderPair(spec, true, &code);
  if (!decoders.playback) {
    const std::string reason =
        DecoderFailureReason().empty() ? "not a sound file that can be decoded" : DecoderFailureReason();
    report.Error(where, "music \"" + file + "\" does not decode: " + reason + SoundFormatNote(path) +
                            "; the show plays in silence");
    return;
  }
  const Decoder& music = *decoders.playback;
  // A rate of 0 counts as a length of 0 s, which avoids the division.
  const double seconds = music.Rate() > 0 ? static_cast<double>(music.Frames()) / music.Rate() : 0;
  // Allows 0.05 s of slack: for 180 s of music an end at 180.03 passes and 185 warns. A negative
  // endTime, meaning unknown, stays below the limit.
  if (endTime > seconds + 0.05) {
    char text[160];
    std::snprintf(text, sizeof text, "the music lasts %.1f s; the show runs on in silence to its end at %.1f s",
                  seconds, endTime);
    report.Warning(where, text);
  }
}
