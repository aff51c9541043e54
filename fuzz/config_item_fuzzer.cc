// KVRN.CFG read as the door reads it. Item by item until the file ends:
// every read either gives an item or fails with "input past end", always
// moves on, and never keeps a NUL or more than the text limit; a quoted
// item holds no quote, an unquoted one no line end and no blank at either
// end; how the reads split the file changes none of the items. As a whole
// file: the first four items and the fifth's number, or a run-time error
// that names KVRN.CFG.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/door.h"
#include "fakes/fake_platform.h"
#include "fuzz/fuzz_file.h"
#include "platform/errors.h"
#include "program/assembled_door.h"
#include "startup/config.h"

namespace {

bool wellFormed(const std::string& item, bool quoted) {
  if (item.find('\0') != std::string::npos || item.size() > door::kMaxTextBytes) return false;
  if (quoted) return item.find('"') == std::string::npos;
  if (item.find_first_of("\r\n") != std::string::npos) return false;
  return item.empty() || (item.front() != ' ' && item.front() != '\t' && item.back() != ' ');
}

// Blanks before an item are skipped whether quoted or not, so skipping
// them here first shows which kind of item comes.
bool quotedItemNext(door::TextReader& reader) {
  while (reader.peekByte() == ' ') reader.readByte();
  return reader.peekByte() == '"';
}

std::vector<std::string> readItems(door::InputFile& file, std::size_t size) {
  door::TextReader reader(file);
  std::vector<std::string> items;
  for (;;) {
    if (items.size() > size) std::abort();  // an item that takes nothing
    const bool quoted = quotedItemNext(reader);
    try {
      items.push_back(door::readConfigItem(reader));
    } catch (const door::RuntimeError& error) {
      if (error.code() != door::kInputPastEnd) std::abort();
      return items;
    }
    if (!wellFormed(items.back(), quoted)) std::abort();
  }
}

void readConfigFile(std::string bytes, const std::vector<std::string>& items) {
  door::fakes::FakePlatform fake;
  fake.files.contents["KVRN.CFG"] = std::move(bytes);
  const door::VariantProfile profile;
  door::AssembledDoor assembled(profile, fake.devices());
  door::Door& door = assembled.door;
  try {
    door.state.config = door::readConfig(fake.files);
  } catch (const door::RuntimeError& error) {
    if (error.file() != "KVRN.CFG") std::abort();
    if (error.code() == door::kInputPastEnd && items.size() < 5) return;
    if (error.code() == door::kOverflow && items.size() >= 5) return;
    std::abort();
  }
  const door::DoorConfig& c = door.state.config;
  const std::vector<std::string> read = {c.dropFilePath, c.portName, c.bbsName, c.idleLimitText};
  if (items.size() < 5 || !std::equal(read.begin(), read.end(), items.begin())) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  door::fakes::MemoryFile inPieces = door::fuzz::fuzzFile(data, size);
  door::fakes::MemoryFile whole = door::fuzz::wholeFile(data, size);
  const std::vector<std::string> items = readItems(inPieces, size);
  if (readItems(whole, size) != items) std::abort();
  if (size > 0)
    readConfigFile(std::string(reinterpret_cast<const char*>(data) + 1, size - 1), items);
  return 0;
}
