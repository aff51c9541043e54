// Text files read line by line to their end: no line holds a CR, an LF, a
// NUL or a CTRL-Z, none is over the text limit, the lines never hold more
// bytes than the file, and reading past the end fails with "input past
// end". How the reads split the file changes none of the lines, and a
// byte-order mark put in front of the file changes none either.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/text_file.h"
#include "fuzz/fuzz_file.h"
#include "platform/errors.h"

namespace {

constexpr char kMark[] = "\xEF\xBB\xBF";

bool plainLine(const std::string& line) {
  return line.find_first_of(std::string("\r\n\0\x1a", 4)) == std::string::npos &&
         line.size() <= door::kMaxTextBytes;
}

std::vector<std::string> readToEnd(door::InputFile& file, std::size_t size) {
  door::TextReader reader(file);
  std::vector<std::string> lines;
  std::size_t total = 0;
  while (!reader.atEnd()) {
    if (lines.size() > size) std::abort();  // a line that takes nothing
    lines.push_back(reader.readLine());
    if (!plainLine(lines.back())) std::abort();
    total += lines.back().size();
  }
  if (total > size) std::abort();
  try {
    reader.readLine();
  } catch (const door::RuntimeError& error) {
    if (error.code() == door::kInputPastEnd) return lines;
  }
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  door::fakes::MemoryFile inPieces = door::fuzz::fuzzFile(data, size);
  door::fakes::MemoryFile whole = door::fuzz::wholeFile(data, size);
  const std::vector<std::string> lines = readToEnd(inPieces, size);
  if (readToEnd(whole, size) != lines) std::abort();
  if (size == 0) return 0;
  const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  if (text.starts_with(kMark)) return 0;
  door::fakes::MemoryFile marked(kMark + text, data[0] % 17 + 1);
  if (readToEnd(marked, size + 3) != lines) std::abort();
  return 0;
}
