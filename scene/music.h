#pragma once
// The music level that scenes follow: channel 0 is the whole signal ("WAVE"), 1 to 5 its bands
// ("WAVEFREQ1" to "WAVEFREQ5"), read from the shader-constant table.

// Channels outside 0 to 5 name no music value and read as silence (0).
float MusicValue(int channel);
