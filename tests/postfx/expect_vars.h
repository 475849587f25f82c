#pragma once
// Checks a built-in filter's static variable list: names and classes in number order, each settable, then the end.
#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "plugin-api/var.h"

inline void ExpectVars(const TVar* vars, const std::vector<std::pair<const char*, int32_t>>& expected) {
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_STREQ(vars[i].Name, expected[i].first);
    EXPECT_EQ(vars[i].Class, expected[i].second) << expected[i].first;
    EXPECT_EQ(vars[i].Index, static_cast<int32_t>(i));
    EXPECT_EQ(vars[i].Flag, 1);
  }
  EXPECT_EQ(vars[expected.size()].Class, VAR_END);
}
