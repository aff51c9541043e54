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

using fakes::FakeFiles;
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
      {"LF alone ends an item", "a\nb\nc\nd\ne\n", {"a", "b", "c", "d", "e"}},
      {"LF CR is two line ends", "ab\n\rcd\r\ne", {"ab", "", "cd", "e"}},
      {"LF after a closing quote", "\"a b\"  \nc", {"a b", "c"}},
      {"quoted value keeps an LF", "\"a\nb\"\nc", {"a\nb", "c"}},
      {"byte-order mark skipped",
       "\xEF\xBB\xBF"
       "CALLER.DAT\nCOM1",
       {"CALLER.DAT", "COM1"}},
      {"byte-order mark before a quote", "\xEF\xBB\xBF\"a,b\"", {"a,b"}},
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
  EXPECT_EQ(readAll(std::string(100'000, '\0') + "x", readConfigItem), (Texts{"x"}));
}

// The items before the end, the end as error 62, and nothing past the fifth.
TEST(ConfigItemTest, ReadsFiveItemsOrStopsWhereTheFileEnds) {
  const ReadCase cases[] = {
      {"empty file", "", {}},
      {"ends after item 2", "a\r\nb\r\n", {"a", "b"}},
      {"five and more", "a,b,c,d,e,f\r\n", {"a", "b", "c", "d", "e"}},
  };
  for (const ReadCase& c : cases) {
    MemoryFile file(c.bytes);
    TextReader reader(file);
    const SetupTexts items = readConfigItems(reader);
    EXPECT_EQ(items.texts, c.texts) << c.name;
    if (c.texts.size() < kConfigItemCount) {
      ASSERT_TRUE(items.stop) << c.name;
      EXPECT_EQ(items.stop->code(), kInputPastEnd) << c.name;
    } else {
      EXPECT_FALSE(items.stop) << c.name;
      EXPECT_EQ(reader.readLine(), "f") << c.name;  // the sixth left unread
    }
  }
}

class SetupFilesTest : public ::testing::Test {
 protected:
  template <typename Read>
  void expectError(Read read, int code, const std::string& file) {
    EXPECT_EQ(raisedBy([&] { read(files); }), (RaisedError{code, file}));
  }

  FakeFiles files;
};

TEST_F(SetupFilesTest, ReadsTheFiveItems) {
  files.contents["kvrn.cfg"] = "C:\\DOOR.SYS\r\nCOM2\r\nThe Den\r\n 5\r\n30 minutes\r\nextra\r\n";
  const DoorConfig config = readConfig(files);
  EXPECT_EQ(config.dropFilePath, "C:\\DOOR.SYS");
  EXPECT_EQ(config.portName, "COM2");
  EXPECT_EQ(config.bbsName, "The Den");
  EXPECT_EQ(config.idleLimitText, "5");
  EXPECT_EQ(config.allowedMinutes, 30);
}

TEST_F(SetupFilesTest, AnUnquotedCommaMovesTheLaterItems) {
  files.contents["KVRN.CFG"] = "D.SYS\r\nCOM1\r\nDog, Cat\r\n5\r\n30\r\n";
  const DoorConfig config = readConfig(files);
  EXPECT_EQ(config.bbsName, "Dog");
  EXPECT_EQ(config.idleLimitText, "Cat");
  EXPECT_EQ(config.allowedMinutes, 5);
}

TEST_F(SetupFilesTest, AFifthItemWithoutANumberAllowsNoMinutes) {
  files.contents["KVRN.CFG"] = "D.SYS,COM1,Den,5,none";
  const DoorConfig config = readConfig(files);
  EXPECT_EQ(config.allowedMinutes, 0);
}

// Shown exactly as written, leading blanks, quotes and commas included,
// whatever the line ends.
TEST_F(SetupFilesTest, ReadsTheSevenLines) {
  for (const std::string end : {"\r\n", "\n", "\r"}) {
    files.contents["MAIN.MNU"] = " 1) Help  " + end + "\"2\", b" + end + "3" + end + "4" + end +
                                 "Choice?" + end + "File?" + end + "Disk?\x1a";
    const MenuText menu = readMenuText(files);
    EXPECT_EQ(menu.menuLines[0], " 1) Help  ");
    EXPECT_EQ(menu.menuLines[1], "\"2\", b");
    EXPECT_EQ(menu.menuLines[3], "4");
    EXPECT_EQ(menu.menuPrompt, "Choice?");
    EXPECT_EQ(menu.fileQuestion, "File?");
    EXPECT_EQ(menu.extraQuestion, "Disk?");
  }
}

TEST_F(SetupFilesTest, FailuresNameTheFile) {
  expectError(readConfig, kFileNotFound, "KVRN.CFG");
  expectError(readMenuText, kFileNotFound, "MAIN.MNU");

  files.contents["KVRN.CFG"] = "D.SYS\r\nCOM1\r\nDen\r\n5\r\n";
  files.contents["MAIN.MNU"] = "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n";
  expectError(readConfig, kInputPastEnd, "KVRN.CFG");
  expectError(readMenuText, kInputPastEnd, "MAIN.MNU");
  files.contents["KVRN.CFG"] = "D.SYS\nCOM1\nDen\n5\n";
  files.contents["MAIN.MNU"] = "1\n2\n3\n4\n5\n6\n";
  expectError(readConfig, kInputPastEnd, "KVRN.CFG");
  expectError(readMenuText, kInputPastEnd, "MAIN.MNU");

  files.contents.clear();
  files.directories = {"KVRN.CFG", "MAIN.MNU"};
  expectError(readConfig, kPathFileAccessError, "KVRN.CFG");
  expectError(readMenuText, kPathFileAccessError, "MAIN.MNU");
}

}  // namespace
}  // namespace door
