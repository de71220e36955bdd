// Names each instance of a parameterised test after its case's `name`, so that a
// failure and --gtest_filter speak of the case rather than of its index.
#pragma once
#include <gtest/gtest.h>

#include <string>

struct CaseName {
  template <class Case>
  std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
    return info.param.name;
  }
};
