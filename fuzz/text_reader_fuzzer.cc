// Text files read line by line to their end, by the plain rules and by
// MAIN.MNU's: no line holds a NUL or a CTRL-Z, none is over the text limit,
// the lines never hold more bytes than the file, and reading past the end
// fails with "input past end". A plain line never holds a CR; a menu line
// holds one only right after an LF. How the reads split the file changes
// none of the lines.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/text_file.h"
#include "fuzz/fuzz_file.h"
#include "platform/errors.h"
#include "startup/config.h"

namespace {

bool plainLine(const std::string& line) {
  return line.find_first_of(std::string("\r\0\x1a", 3)) == std::string::npos;
}

bool menuLine(const std::string& line) {
  if (line.find_first_of(std::string("\0\x1a", 2)) != std::string::npos) return false;
  for (std::size_t cr = line.find('\r'); cr != std::string::npos; cr = line.find('\r', cr + 1)) {
    if (cr == 0 || line[cr - 1] != '\n') return false;
  }
  return true;
}

template <typename Read, typename Check>
std::vector<std::string> readToEnd(door::InputFile& file, std::size_t size, Read read,
                                   Check check) {
  door::TextReader reader(file);
  std::vector<std::string> lines;
  std::size_t total = 0;
  while (!reader.atEnd()) {
    if (lines.size() > size) std::abort();  // a line that takes nothing
    lines.push_back(read(reader));
    if (!check(lines.back()) || lines.back().size() > door::kMaxTextBytes) std::abort();
    total += lines.back().size();
  }
  if (total > size) std::abort();
  try {
    read(reader);
  } catch (const door::RuntimeError& error) {
    if (error.code() == door::kInputPastEnd) return lines;
  }
  std::abort();
}

template <typename Read, typename Check>
void readBothWays(const std::uint8_t* data, std::size_t size, Read read, Check check) {
  door::fakes::MemoryFile inPieces = door::fuzz::fuzzFile(data, size);
  door::fakes::MemoryFile whole = door::fuzz::wholeFile(data, size);
  if (readToEnd(inPieces, size, read, check) != readToEnd(whole, size, read, check)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  readBothWays(
      data, size, [](door::TextReader& r) { return r.readLine(); }, plainLine);
  readBothWays(data, size, door::readMenuLine, menuLine);
  return 0;
}
