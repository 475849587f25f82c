#pragma once
// Layout files: "Layouts\<name>" describes one effect completely (its FX definition, saved speed, opacity,
// blend mode and variables, and the filter it is drawn through with that filter's variables).
#include <cstdint>

class CLayerManager;

// Loads the FX of the layout into the layer manager and applies the saved values; the FX id, or -1. With an
// id of a loaded FX, the new FX takes that FX's place (which stays when the layout no longer loads).
int32_t LoadLayout(CLayerManager& layers, const char* name, int32_t replacing = -1);

// Slider positions as layouts store them, in the units the engine uses.
float LayoutSpeed(float slider);  // 0..120 -> -5..5, 60 standing still
float LayoutAlpha(float slider);  // 0..120 -> 0..1
float LayoutSlider(float slider); // 0..200 -> 0..1
// The blend mode of a layout's blend name (ignoring case), or -1 for a name that is not one.
int32_t LayoutBlend(const char* name);
// The layout name of blend mode mode (0 to 8), or null.
const char* LayoutBlendName(int32_t mode);
