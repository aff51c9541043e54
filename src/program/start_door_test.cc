#include "program/start_door.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "fakes/fake_platform.h"
#include "startup/profiles.h"

namespace door {
namespace {

using fakes::FakePlatform;

const std::string kGoodConfig = "CALLER.DAT\r\nCOM1\r\nThe Den\r\n5\r\n30\r\n";
const std::string kGoodMenu = "1\r\n2\r\n3\r\n4\r\nChoice?\r\nFile?\r\nDisk?\r\n";

// Every byte value once, CR, LF, comma and CTRL-Z among them.
std::string binaryBytes() {
  std::string bytes;
  for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
  return bytes;
}

struct FailureCase {
  std::string name;
  std::string file;                     // the broken one
  std::optional<std::string> contents;  // none: missing, or a directory
  bool isDirectory;
  std::string report;  // the one local line; empty for a silent end
};

TEST(StartDoorTest, BrokenSetUpFilesEndTheDoorBeforeTheCallerHearsAnything) {
  const FailureCase cases[] = {
      {"missing KVRN.CFG", "KVRN.CFG", std::nullopt, false, "Error 53: File not found (KVRN.CFG)"},
      {"empty KVRN.CFG", "KVRN.CFG", "", false, "Error 62: Input past end of file (KVRN.CFG)"},
      {"KVRN.CFG of blanks and a CTRL-Z", "KVRN.CFG", "   \x1a", false,
       "Error 62: Input past end of file (KVRN.CFG)"},
      {"four items", "KVRN.CFG", "CALLER.DAT,COM1,Den,5\r\n", false,
       "Error 62: Input past end of file (KVRN.CFG)"},
      {"four items with LF line ends", "KVRN.CFG", "CALLER.DAT\nCOM1\nDen\n5\n", false,
       "Error 62: Input past end of file (KVRN.CFG)"},
      {"binary KVRN.CFG", "KVRN.CFG", binaryBytes(), false,
       "Error 62: Input past end of file (KVRN.CFG)"},
      {"KVRN.CFG a directory", "KVRN.CFG", std::nullopt, true,
       "Error 75: Path/File access error (KVRN.CFG)"},
      {"garbled drop file name", "KVRN.CFG", "\x89\x05\x02,COM1,Den,5,30", false,
       "Error 64: Bad file name (\x89\\x05\\x02)"},
      {"allowance beyond any number", "KVRN.CFG", "CALLER.DAT,COM1,Den,5,1E39", false, ""},
      {"missing MAIN.MNU", "MAIN.MNU", std::nullopt, false, "Error 53: File not found (MAIN.MNU)"},
      {"empty MAIN.MNU", "MAIN.MNU", "", false, "Error 62: Input past end of file (MAIN.MNU)"},
      {"six lines", "MAIN.MNU", "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n", false,
       "Error 62: Input past end of file (MAIN.MNU)"},
      {"binary MAIN.MNU", "MAIN.MNU", binaryBytes(), false,
       "Error 62: Input past end of file (MAIN.MNU)"},
      {"MAIN.MNU a directory", "MAIN.MNU", std::nullopt, true,
       "Error 75: Path/File access error (MAIN.MNU)"},
  };
  for (const FailureCase& c : cases) {
    FakePlatform fake;
    fake.files.contents["KVRN.CFG"] = kGoodConfig;
    fake.files.contents["MAIN.MNU"] = kGoodMenu;
    fake.files.contents["CALLER.DAT"] = std::string(18, ' ') + " 2400";
    fake.files.contents.erase(c.file);
    if (c.isDirectory) fake.files.directories.insert(c.file);
    if (c.contents) fake.files.contents[c.file] = *c.contents;

    EXPECT_EQ(startDoor(vorbeckProfile(), fake.devices()), 0) << c.name;
    EXPECT_EQ(fake.console.transcript, c.report.empty() ? "" : c.report + "\n") << c.name;
    EXPECT_TRUE(fake.link.openedWith.empty()) << c.name;
    EXPECT_EQ(fake.link.sent, "") << c.name;
  }
}

TEST(StartDoorTest, OpensTheLinkAtTheLockedRateWhenACallerIsOn) {
  FakePlatform fake;
  fake.env.args = {"/c"};
  fake.files.contents["KVRN.CFG"] = kGoodConfig;
  fake.files.contents["MAIN.MNU"] = kGoodMenu;
  fake.files.contents["caller.dat"] = std::string(18, ' ') + " 2400";

  EXPECT_EQ(startDoor(vorbeckProfile(), fake.devices()), 0);
  EXPECT_EQ(fake.link.openedWith, (std::vector<LineSettings>{{"COM1", 19200}}));
  EXPECT_FALSE(fake.link.isOpen);
}

TEST(StartDoorTest, Com0RunsLocallyAfterTheNotice) {
  FakePlatform fake;
  fake.files.contents["KVRN.CFG"] = "CALLER.DAT,COM0,The Den,5,30";
  fake.files.contents["MAIN.MNU"] = kGoodMenu;

  EXPECT_EQ(startDoor(quandrelProfile(), fake.devices()), 0);
  EXPECT_TRUE(fake.link.openedWith.empty());
  EXPECT_TRUE(fake.console.transcript.starts_with(" Local Mode\n"));
  EXPECT_TRUE(fake.files.exists("CALLER.DAT"));
}

// A BBS that writes 0 minutes left has no time left for the caller:
// KVRN.CFG's 30 minutes do not apply. The warning follows the main screen's
// first line, and the tick one second after the start ends the visit,
// with no goodbye for the caller.
TEST(StartDoorTest, ADropFileWithNoMinutesLeftEndsTheVisitAfterItsFirstSecond) {
  const struct {
    std::string name;
    std::string bytes;
  } cases[] = {
      {"DOOR32.SYS", "2\r\n0\r\n38400\r\nBBS\r\n1\r\nAnne Read\r\nA\r\n20\r\n0\r\n1\r\n4\r\n"},
      {"DOOR.SYS",
       "COM1\n38400\n8\n4\n38400\nN\nN\nN\nN\nAnne Read\nNassau\n1\n2\nX\n20\n12\n"
       "12/20/26\n45\n0\nGR\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakePlatform fake;
    fake.files.contents["KVRN.CFG"] = c.name + "\r\nCOM1\r\nThe Den\r\n5\r\n30\r\n";
    fake.files.contents["MAIN.MNU"] = kGoodMenu;
    fake.files.contents[c.name] = c.bytes;

    EXPECT_EQ(startDoor(vorbeckProfile(), fake.devices()), 0);
    EXPECT_EQ(fake.clock.steadyMillis(), 1000);
    const std::string warning = "** YOU HAVE 0 MINUTES REMAINING!! **";
    const std::size_t warned = fake.link.sent.find(warning);
    ASSERT_NE(warned, std::string::npos) << fake.link.sent;
    EXPECT_EQ(fake.link.sent.find(warning, warned + 1), std::string::npos);
    EXPECT_LT(fake.link.sent.find('\n'), warned) << "after the first line";
    EXPECT_NE(fake.link.sent.find("Choice?"), std::string::npos) << "the whole main screen";
    EXPECT_EQ(fake.link.sent.find("Returning you"), std::string::npos);
    EXPECT_TRUE(fake.console.transcript.ends_with(" User's Time Limit Has Ended!!\n"))
        << fake.console.transcript;
    EXPECT_EQ(fake.files.contents[c.name], c.bytes);
  }
}

}  // namespace
}  // namespace door
