#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "e2e/visit.h"

namespace door::e2e {
namespace {

struct RateCase {
  const char* name;
  std::string rate;      // bytes 18 to 22 of the drop record
  const char* rateWord;  // what the batch file gets
};

void PrintTo(const RateCase& c, std::ostream* out) {
  *out << c.name;
}

class PseudoTerminalRateTest : public ::testing::TestWithParam<RateCase> {};

// A pseudo-terminal the BBS names has no speed: whatever rate the drop
// record gives, even one no serial port takes, the caller is served, and
// the batch file gets the rate text as read.
TEST_P(PseudoTerminalRateTest, AnyRateServesTheCaller) {
  const RateCase& c = GetParam();
  VisitFiles files;
  files.caller.rate = c.rate;
  ScriptedVisit visit("KVRN2", files);

  visit.request("GAME.ZIP", "VOL7");
  EXPECT_EQ(visit.door().readFile("ARGS.TXT"),
            std::string("[GAME.ZIP]\n[2]\n[") + c.rateWord + "]\n[VOL7]\n");
  visit.closingAnswer("N");
  visit.mainScreenAgain(12);
  visit.leave();
  visit.ended();
}

INSTANTIATE_TEST_SUITE_P(Rates, PseudoTerminalRateTest,
                         ::testing::Values(RateCase{"NotAStandardRate", "14400", "14400"},
                                           RateCase{"Fast", "57600", "57600"},
                                           RateCase{"CutShortByAZeroByte", std::string("3840\0", 5),
                                                    "3840"},
                                           RateCase{"NotADigit", "2400X", "2400X"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace door::e2e
