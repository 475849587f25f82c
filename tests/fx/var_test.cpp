/*
 * Checks FindVar on lists closed by a VAR_END entry: it gives the index of the first entry whose
 * whole name matches, whatever the case, and -1 when none matches or when the list or name is
 * null.
 */
#include <gtest/gtest.h>

#include "fx/var.h"

namespace {

// The sample plug-in's list: a combo box, two sliders, a check box.
const TVar kPluginVars[] = {
    {VAR_COMBO_BOX, 0, "Type", 0, {}, 3, {"Stretch WH", "Stretch W", "Stretch H"}},
    {VAR_SLIDER, 1, "Intens", 0, {}, 0, {}},
    {VAR_SLIDER, 2, "Size", 0, {}, 0, {}},
    {VAR_CHECK_BOX, 3, "Alpha", 0, {}, 0, {}},
    {VAR_END, 0, "", 0, {}, 0, {}},
};

} // namespace

TEST(FindVar, FindsTheFirstMatchIgnoringCase) {
  // Both names equal "SPEED" once case is ignored, so the expected 0 proves that the earlier entry
  // wins.
  const TVar duplicates[] = {
      {VAR_SLIDER, 0, "Speed", 0, {}, 0, {}},
      {VAR_CHECK_BOX, 1, "speed", 0, {}, 0, {}},
      {VAR_END, 0, "", 0, {}, 0, {}},
  };
  const TVar onlyEnd[] = {{VAR_END, 0, "", 0, {}, 0, {}}};
  struct Case {
    const TVar* Vars;
    const char* Name;
    int32_t Expected;
  } cases[] = {
      {kPluginVars, "Type", 0},    {kPluginVars, "SIZE", 2},   {kPluginVars, "alpha", 3},
      {kPluginVars, "Siz", -1},    {kPluginVars, "Sizes", -1}, {duplicates, "SPEED", 0},
      {onlyEnd, "Type", -1},       {nullptr, "Type", -1},      {kPluginVars, nullptr, -1},
  };
  for (const Case& c : cases) EXPECT_EQ(FindVar(c.Vars, c.Name), c.Expected) << (c.Name ? c.Name : "(null)");
}
