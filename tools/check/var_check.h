#pragma once
// Values given to effect and filter variables, by layouts and by events, against the variables' classes.
#include <string>

#include "plugin-api/var.h"
#include "tools/check/check_report.h"

// "Speed, Color, Technique": the names of a variable list, for messages.
std::string VarNames(const TVar* vars);
// The number of variables of a list (null: none).
int VarCount(const TVar* vars);
// A combo box index that is not one of its options; true when it is one.
bool CheckComboIndex(const TVar& var, double index, const TSource& where, CCheckReport& report);
