#include "core/numbers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fakes/raised_error.h"
#include "platform/errors.h"

namespace door {
namespace {

using fakes::raisedBy;
using Texts = std::vector<std::string>;

struct ValueCase {
  std::string text;
  float value;
};

TEST(NumericValueTest, ReadsTheNumberAtTheStart) {
  const ValueCase cases[] = {
      {"", 0},
      {"abc", 0},
      {"19200", 19200},
      {" 19200", 19200},
      {"2400 baud", 2400},
      {"1 9\t2\r0\n0", 19200},
      {"-1", -1},
      {"- 1", -1},
      {"+5", 5},
      {" 0", 0},
      {"  ", 0},
      {"30 minutes", 30},
      {"3.5", 3.5f},
      {".5", 0.5f},
      {"1.2.3", 1.2f},
      {"0.05", 0.05f},
      {"007", 7},
      {"1E3", 1000},
      {"1e3", 1000},
      {"25D-1", 2.5f},
      {"1E+2x", 100},
      {"1E", 1},
      {"1E3.5", 1000},
      {"E5", 0},
      {"--5", 0},
      {"1E-60", 0},
      {"3.4E38", 3.4e38f},
      {std::string("\0\0\0\0\0", 5), 0},
      {std::string("5\0", 2) + "5", 5},
      {"11520", 11520},
  };
  for (const ValueCase& c : cases) {
    EXPECT_FLOAT_EQ(numericValue(c.text), c.value) << '"' << c.text << '"';
  }
}

TEST(NumericValueTest, KeepsManyDigitsWithoutLosingTheMagnitude) {
  EXPECT_FLOAT_EQ(numericValue("1" + std::string(30, '0')), 1e30f);
  EXPECT_FLOAT_EQ(numericValue("0." + std::string(20, '0') + "1"), 1e-21f);
  EXPECT_FLOAT_EQ(numericValue("1E" + std::string(300, '0') + "5"), 1e5f);
}

TEST(NumericValueTest, BeyondSinglePrecisionIsAnOverflow) {
  for (const std::string& text :
       Texts{"1E39", "-1E39", "4E38", "1E99999999999", std::string(50, '9')}) {
    EXPECT_EQ(raisedBy([&] { numericValue(text); }).code, kOverflow) << text;
  }
}

struct TextCase {
  float value;
  std::string text;
};

TEST(NumberTextTest, WritesLikeTheClassicStringOfASingle) {
  const TextCase cases[] = {
      {0, " 0"},
      {-0.0f, " 0"},
      {19200, " 19200"},
      {11520, " 11520"},
      {-1, "-1"},
      {30, " 30"},
      {0.5f, " .5"},
      {-0.25f, "-.25"},
      {3.5f, " 3.5"},
      {1.0f / 3, " .3333333"},
      {2.0f / 3, " .6666667"},
      {0.001f, " .001"},
      {1e-7f, " .0000001"},
      {1.5e-7f, " 1.5E-07"},
      {1.0f / 300, " 3.333333E-03"},
      {9999999, " 9999999"},
      {10000000, " 1E+07"},
      {12345678, " 1.234568E+07"},
      {1e30f, " 1E+30"},
      {-2.5e-20f, "-2.5E-20"},
      {123.456f, " 123.456"},
  };
  for (const TextCase& c : cases) EXPECT_EQ(numberText(c.value), c.text) << c.value;
}

TEST(NumberTextTest, ReadsBackAsTheSameValue) {
  for (float value : {19200.0f, -1.0f, 0.5f, 1e-7f, 12345678.0f, 3.4e38f}) {
    EXPECT_FLOAT_EQ(numericValue(numberText(value)), value);
  }
}

}  // namespace
}  // namespace door
