/*
 * Turns a music channel into a shader constant by offset from SC_WAVE.
 */
#include "scene/music.h"

#include "render/shader_constants.h"

float MusicValue(int channel) {
  float value = 0.0f;
  if (channel >= 0 && channel <= SC_WAVEFREQ5 - SC_WAVE) GetShaderConstant(SC_WAVE + channel, &value);
  return value;
}
