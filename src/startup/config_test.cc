#include "startup/config.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/door.h"
#include "fakes/fake_platform.h"
#include "fakes/memory_file.h"
#include "fakes/raised_error.h"
#include "platform/errors.h"
#include "startup/profiles.h"

namespace door {
namespace {

using fakes::FakePlatform;
using fakes::MemoryFile;
using fakes::raisedBy;
using fakes::RaisedError;
using Texts = std::vector<std::string>;

// Reads with one reader until it reports the end; the end must be error 62.
template <typename Read>
Texts readAll(const std::string& bytes, Read read) {
  MemoryFile file(bytes);
  TextReader reader(file);
  Texts texts;
  for (;;) {
    const RaisedError end = raisedBy([&] { texts.push_back(read(reader)); });
    if (end.code == 0) continue;
    EXPECT_EQ(end.code, kInputPastEnd);
    return texts;
  }
}

struct ReadCase {
  std::string name;
  std::string bytes;
  Texts texts;
};

TEST(ConfigItemTest, ReadsItemsByTheItemRule) {
  const ReadCase cases[] = {
      {"one per line",
       "C:\\DROP\\DOOR.SYS\r\nCOM2\r\nThe Den\r\n5\r\n30\r\n",
       {"C:\\DROP\\DOOR.SYS", "COM2", "The Den", "5", "30"}},
      {"all on one line",
       "C:\\DOOR.SYS,COM1,The Den,5,30\r\n",
       {"C:\\DOOR.SYS", "COM1", "The Den", "5", "30"}},
      {"blanks trimmed", "   COM1   ,  The Den  \r\n", {"COM1", "The Den"}},
      {"leading tabs go, trailing tabs stay", "\t a\t  \r\n", {"a\t"}},
      {"comma cuts an unquoted name", "The Dog, The Cat\r\n5\r\n", {"The Dog", "The Cat", "5"}},
      {"quoted name keeps its comma", "\"The Dog, The Cat\"\r\n5\r\n", {"The Dog, The Cat", "5"}},
      {"quoted value is not trimmed", "\"  x  \"  ,y", {"  x  ", "y"}},
      {"quoted value keeps line ends", "\"a\r\nb\"\r\nc", {"a\r\nb", "c"}},
      {"quoted value runs to the end", "\"abc", {"abc"}},
      {"text after a closing quote", "\"ab\"cd,e", {"ab", "cd", "e"}},
      {"empty quotes", "\"\",x", {"", "x"}},
      {"blank line is an empty item", "a\r\n\r\nb\r\n", {"a", "", "b"}},
      {"trailing comma gives no item at the end", "a,", {"a"}},
      {"comma after comma", "a,,b", {"a", "", "b"}},
      {"CR alone ends an item", "a\rb\r", {"a", "b"}},
      {"LF-only file is one item", "a\nb\nc\nd\ne\n", {"abcde"}},
      {"CR after LF does not end", "ab\n\rcd\r\ne", {"abcd", "e"}},
      {"NUL dropped", std::string("C\0OM1\r\n\"a\0b\"", 12), {"COM1", "ab"}},
      {"CTRL-Z ends the file", "a\r\nb\x1a\r\nc\r\n", {"a", "b"}},
      {"only blanks", "   ", {}},
      {"empty file", "", {}},
  };
  for (const ReadCase& c : cases) {
    EXPECT_EQ(readAll(c.bytes, readConfigItem), c.texts) << c.name;
  }
}

TEST(ConfigItemTest, CutsLongItemsAtTheLimit) {
  const std::string full(kMaxTextBytes, 'a');
  EXPECT_EQ(readAll(full + "bc,d", readConfigItem), (Texts{full, "bc", "d"}));
  EXPECT_EQ(readAll("\"" + full + "bc\",d", readConfigItem), (Texts{full, "bc\"", "d"}));
  EXPECT_EQ(readAll(std::string(100'000, '\n') + "x", readConfigItem), (Texts{"x"}));
}

TEST(MenuLineTest, ReadsLinesByTheMenuRule) {
  const ReadCase cases[] = {
      {"CR LF ends", "one\r\ntwo\r\n", {"one", "two"}},
      {"last line without end", "one\r\ntwo", {"one", "two"}},
      {"nothing trimmed", "  1) Help  \r\n", {"  1) Help  "}},
      {"quotes and commas kept", "\"a\", b\r\n", {"\"a\", b"}},
      {"LF alone stays", "a\nb\r\n", {"a\nb"}},
      {"CR after a stray LF stays", "a\n\rb\r\n", {"a\n\rb"}},
      {"CR after an LF after a CR ends", "a\n\r\n\rb", {"a\n\r\n", "b"}},
      {"bare CR LF is an empty line", "\r\n\r\nx", {"", "", "x"}},
      {"CR right after a line end is an empty line", "a\r\n\rb", {"a", "", "b"}},
      {"NUL dropped", std::string("a\0b\r\n", 5), {"ab"}},
      {"CTRL-Z ends the file",
       "a\r\n\x1a"
       "b\r\n",
       {"a"}},
      {"empty file", "", {}},
  };
  for (const ReadCase& c : cases) {
    EXPECT_EQ(readAll(c.bytes, readMenuLine), c.texts) << c.name;
  }
  const std::string full(kMaxTextBytes, 'm');
  EXPECT_EQ(readAll(full + "n\r\n", readMenuLine), (Texts{full, "n"}));
}

class SetupFilesTest : public ::testing::Test {
 protected:
  void expectError(void (*read)(Door&), int code, const std::string& file) {
    EXPECT_EQ(raisedBy([&] { read(door); }), (RaisedError{code, file}));
  }

  FakePlatform fake;
  Door door{vorbeckProfile(), fake.devices()};
};

TEST_F(SetupFilesTest, ReadsTheFiveItems) {
  fake.files.contents["kvrn.cfg"] =
      "C:\\DOOR.SYS\r\nCOM2\r\nThe Den\r\n 5\r\n30 minutes\r\nextra\r\n";
  readConfig(door);
  const DoorConfig& config = door.state.config;
  EXPECT_EQ(config.dropFilePath, "C:\\DOOR.SYS");
  EXPECT_EQ(config.portName, "COM2");
  EXPECT_EQ(config.bbsName, "The Den");
  EXPECT_EQ(config.idleLimitText, "5");
  EXPECT_EQ(config.allowedMinutes, 30);
}

TEST_F(SetupFilesTest, AnUnquotedCommaMovesTheLaterItems) {
  fake.files.contents["KVRN.CFG"] = "D.SYS\r\nCOM1\r\nDog, Cat\r\n5\r\n30\r\n";
  readConfig(door);
  EXPECT_EQ(door.state.config.bbsName, "Dog");
  EXPECT_EQ(door.state.config.idleLimitText, "Cat");
  EXPECT_EQ(door.state.config.allowedMinutes, 5);
}

TEST_F(SetupFilesTest, AFifthItemWithoutANumberAllowsNoMinutes) {
  fake.files.contents["KVRN.CFG"] = "D.SYS,COM1,Den,5,none";
  readConfig(door);
  EXPECT_EQ(door.state.config.allowedMinutes, 0);
}

TEST_F(SetupFilesTest, ReadsTheSevenLines) {
  fake.files.contents["MAIN.MNU"] = " 1) Help\r\n2\r\n3\r\n4\r\nChoice?\r\nFile?\r\nDisk?\x1a";
  readMenuText(door);
  const MenuText& menu = door.state.menu;
  EXPECT_EQ(menu.menuLine1, " 1) Help");
  EXPECT_EQ(menu.menuLine4, "4");
  EXPECT_EQ(menu.menuPrompt, "Choice?");
  EXPECT_EQ(menu.requestPrompt1, "File?");
  EXPECT_EQ(menu.requestPrompt2, "Disk?");
}

TEST_F(SetupFilesTest, FailuresNameTheFile) {
  expectError(readConfig, kFileNotFound, "KVRN.CFG");
  expectError(readMenuText, kFileNotFound, "MAIN.MNU");

  fake.files.contents["KVRN.CFG"] = "D.SYS\r\nCOM1\r\nDen\r\n5\r\n";
  fake.files.contents["MAIN.MNU"] = "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n";
  expectError(readConfig, kInputPastEnd, "KVRN.CFG");
  expectError(readMenuText, kInputPastEnd, "MAIN.MNU");

  fake.files.contents.clear();
  fake.files.directories = {"KVRN.CFG", "MAIN.MNU"};
  expectError(readConfig, kPathFileAccessError, "KVRN.CFG");
  expectError(readMenuText, kPathFileAccessError, "MAIN.MNU");
}

}  // namespace
}  // namespace door
