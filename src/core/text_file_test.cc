#include "core/text_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "fakes/memory_file.h"
#include "fakes/raised_error.h"
#include "platform/errors.h"

namespace door {
namespace {

using fakes::MemoryFile;
using fakes::raisedBy;

std::vector<std::string> allLines(const std::string& bytes, std::size_t chunk) {
  MemoryFile file(bytes, chunk);
  TextReader reader(file);
  std::vector<std::string> lines;
  while (!reader.atEnd()) lines.push_back(reader.readLine());
  return lines;
}

using Lines = std::vector<std::string>;

struct LineCase {
  std::string name;
  std::string bytes;
  Lines lines;
};

TEST(TextReaderTest, SplitsLinesByTheOneRule) {
  const LineCase cases[] = {
      {"empty file", "", {}},
      {"CR LF ends", "one\r\ntwo\r\n", {"one", "two"}},
      {"CR alone ends", "one\rtwo\r", {"one", "two"}},
      {"last line without end", "one\r\ntwo", {"one", "two"}},
      {"LF alone ends", "one\ntwo\n", {"one", "two"}},
      {"LF CR is two line ends", "one\n\rtwo", {"one", "", "two"}},
      {"an LF after CR LF ends a line of its own", "one\r\n\ntwo", {"one", "", "two"}},
      {"line ends mixed", "a\r\nb\nc\rd\r\r\ne", {"a", "b", "c", "d", "", "e"}},
      {"NUL before an LF", std::string("a\0\nb", 4), {"a", "b"}},
      {"empty lines", "\r\n\r\nx", {"", "", "x"}},
      {"NUL dropped", std::string("o\0ne\r\n\0", 7), {"one", ""}},
      {"CTRL-Z ends the file", "one\r\n\x1atwo\r\n", {"one"}},
      {"CTRL-Z inside a line",
       "on\x1a"
       "e\r\n",
       {"on"}},
      {"blanks kept", "  a b  \r\n", {"  a b  "}},
      {"high bytes kept", "\xb0\xdb\xff\r\n", {"\xb0\xdb\xff"}},
      {"byte-order mark skipped", "\xEF\xBB\xBFone\ntwo", {"one", "two"}},
      {"byte-order mark alone", "\xEF\xBB\xBF", {}},
      {"byte-order mark before a line end", "\xEF\xBB\xBF\r\n", {""}},
      {"byte-order mark later kept", "a\r\n\xEF\xBB\xBF", {"a", "\xEF\xBB\xBF"}},
      {"a byte-order mark's start kept", "\xEF\xBB", {"\xEF\xBB"}},
      {"only one byte-order mark skipped", "\xEF\xBB\xBF\xEF\xBB\xBFx", {"\xEF\xBB\xBFx"}},
  };
  for (const LineCase& c : cases) {
    for (std::size_t chunk : {1, 3, 4096}) {
      EXPECT_EQ(allLines(c.bytes, chunk), c.lines) << c.name << ", chunk " << chunk;
    }
  }
}

TEST(TextReaderTest, EndTestSeesACtrlZAhead) {
  MemoryFile file(
      "a\r\n\x1a"
      "b",
      4096);
  TextReader reader(file);
  EXPECT_FALSE(reader.atEnd());
  EXPECT_EQ(reader.readLine(), "a");
  EXPECT_TRUE(reader.atEnd());
  EXPECT_EQ(reader.peekByte(), -1);
  EXPECT_EQ(reader.readByte(), -1);
}

TEST(TextReaderTest, ReadingPastTheEndIsError62) {
  for (const std::string bytes : {"", "\x1a", "one\r\n"}) {
    MemoryFile file(bytes, 4096);
    TextReader reader(file);
    while (!reader.atEnd()) reader.readLine();
    EXPECT_EQ(raisedBy([&] { reader.readLine(); }).code, kInputPastEnd)
        << "after " << bytes.size() << " bytes";
  }
}

TEST(TextReaderTest, CutsLongLinesAtTheLimit) {
  const std::string full(kMaxTextBytes, 'a');
  EXPECT_EQ(allLines(full + "bcd\r\nx", 4096), (Lines{full, "bcd", "x"}));
  // A line end right at the cut ends that line, not an empty one after it.
  EXPECT_EQ(allLines(full + "\r\nx", 4096), (Lines{full, "x"}));
  EXPECT_EQ(allLines(full + "\rx", 1000), (Lines{full, "x"}));
  EXPECT_EQ(allLines(full + "\nx", 1000), (Lines{full, "x"}));
  EXPECT_EQ(allLines(full + std::string("\0b\r\n", 4), 1000), (Lines{full, "b"}));
}

TEST(TextReaderTest, HoldsEveryLineOfAHugeFileToTheLimit) {
  const Lines lines = allLines(std::string(1'000'000, 'z'), 4096);
  ASSERT_EQ(lines.size(), 1'000'000 / kMaxTextBytes + 1);
  for (const std::string& line : lines) EXPECT_LE(line.size(), kMaxTextBytes);
}

}  // namespace
}  // namespace door
