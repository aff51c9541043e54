#include "terminal/status_line.h"

#include <gtest/gtest.h>

#include "fakes/door_fixture.h"
#include "startup/profiles.h"

namespace door {
namespace {

using fakes::DoorFixture;

// Written in every mode, also when the conversation is not mirrored.
TEST(StatusLineTest, NameTitleAndTimeOnRow25) {
  DoorFixture f;
  f.fake.clock.setTimeOfDay("14:05:09");
  f.fake.console.printLine("above");
  drawStatusLine(f.door);

  const std::string row = f.fake.console.rowText(25);
  EXPECT_EQ(row.substr(0, 25), "Ada Lovelace             ");
  EXPECT_EQ(row.substr(25, 2), "  ");
  EXPECT_EQ(row.substr(27, 7), "Vorbeck");
  EXPECT_EQ(row.substr(34, 35), std::string(35, ' '));
  EXPECT_EQ(row.substr(69, 8), "14:05:09");
  for (int column : {1, 26, 28, 69, 70, 77}) {
    EXPECT_EQ(f.fake.console.cell(25, column).foreground, 15) << "column " << column;
    EXPECT_EQ(f.fake.console.cell(25, column).background, 0) << "column " << column;
  }
  EXPECT_EQ(f.fake.console.foreground(), 7);
  EXPECT_EQ(f.fake.console.background(), 0);
  // The line end on row 25 scrolled the text area and left row 25 alone.
  EXPECT_EQ(f.fake.console.cursorRow(), 24);
  EXPECT_EQ(f.fake.console.cursorColumn(), 1);
  EXPECT_EQ(f.fake.console.rowText(1).substr(0, 6), std::string(6, ' '));
  EXPECT_EQ(f.fake.link.sent, "");
}

TEST(StatusLineTest, TitlePastColumn70PushesTheTimeOffRow25) {
  VariantProfile longTitle = vorbeckProfile();
  longTitle.title = std::string(45, 'T');
  DoorFixture f({}, longTitle);
  drawStatusLine(f.door);
  EXPECT_EQ(f.fake.console.rowText(25).substr(27, 45), std::string(45, 'T'));
  EXPECT_EQ(f.fake.console.rowText(23).substr(69, 8), "10:00:00");
}

}  // namespace
}  // namespace door
