#pragma once
// ALSA writes its errors straight to standard error: eight lines at every start on a machine without a sound
// card, as SDL probes for one. The player says in one line of its own what became of the sound instead.

// From now on ALSA's error messages are dropped (nothing happens where ALSA is not installed).
void SilenceAlsaErrors();
