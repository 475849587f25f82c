/*
 * Looks a variable up by walking its list until the VAR_END entry.
 */
#include "fx/var.h"

#include "base/text.h"

int32_t FindVar(const TVar* vars, const char* name) {
  if (!vars || !name) return -1;
  for (int32_t i = 0; vars[i].Class != VAR_END; ++i)
    if (StrEqualNoCase(vars[i].Name, name) == 0) return i;
  return -1;
}
