/*
 * Walks variable lists up to their VAR_END entry, taking a null list as empty, and tests numbers
 * against a combo box's options.
 */
#include "tools/check/var_check.h"

#include <cmath>

std::string VarNames(const TVar* vars) {
  std::string names;
  for (int i = 0; vars && vars[i].Class != VAR_END; ++i) names += (i ? ", " : "") + std::string(vars[i].Name);
  return names.empty() ? "none" : names;
}

int VarCount(const TVar* vars) {
  int count = 0;
  while (vars && vars[count].Class != VAR_END) ++count;
  return count;
}

bool CheckComboIndex(const TVar& var, double index, const TSource& where, CCheckReport& report) {
  // The index must be whole as well as in range: with 3 options 0, 1 and 2 pass, while -1, 1.5 and
  // 3 are reported.
  if (index >= 0 && index < var.NumOptions && index == std::floor(index)) return true;
  std::string options;
  for (int i = 0; i < var.NumOptions && i < 16; ++i)
    options += (i ? ", " : "") + std::to_string(i) + " " + var.Options[i];
  report.Error(where, std::string(var.Name) + " is a list of " + std::to_string(var.NumOptions) + " (" + options +
                          "); " + Number(index) + " is not one of them");
  return false;
}
