#include "startup/drop_file.h"

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

#include "core/letter_case.h"
#include "core/numbers.h"
#include "platform/errors.h"

namespace door {
namespace {

constexpr std::size_t kNameLength = 25;
// No field of a text drop file is longer; the rest of a longer line is
// dropped, so a stray binary file cannot fill the memory.
constexpr std::size_t kMaxFieldBytes = 255;

bool isBlank(char c) {
  return c == ' ' || c == '\t';
}

std::string trimmedOfBlanksAndTabs(std::string_view text) {
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
  return std::string(text);
}

// The first blank-separated word of a field.
std::string firstWord(const std::string& field) {
  return field.substr(0, field.find_first_of(" \t"));
}

bool endsDropFile(char c) {
  return c == '\x1a' || c == '\r' || c == '\n';
}

// The lines of a text drop file, one field each, blanks around it dropped.
// A line ends at LF, CR LF or a lone CR; NUL bytes are dropped. A CTRL-Z
// ends the file only where nothing but CTRL-Z, CR and LF follows it, as a
// DOS editor leaves it: inside the file it is one byte of a field (a BBS
// may write a password hash there). Only the first `count` lines are read;
// fewer is error 62.
std::vector<std::string> readFields(Files& files, const std::string& path, std::size_t count) {
  const std::unique_ptr<InputFile> file = files.openForReading(path);
  std::vector<std::string> fields;
  std::string line;
  bool lineStarted = false;
  bool afterCr = false;
  auto endLine = [&] {
    fields.push_back(trimmedOfBlanksAndTabs(line));
    line.clear();
    lineStarted = false;
  };
  auto take = [&](char c) {
    const bool lfOfCrLf = afterCr && c == '\n';
    afterCr = c == '\r';
    if (lfOfCrLf) return;
    if (c == '\r' || c == '\n') {
      endLine();
    } else if (c != '\0') {
      lineStarted = true;
      if (line.size() < kMaxFieldBytes) line += c;
    }
  };
  // A CTRL-Z and the line ends and CTRL-Zs after it, until it is known
  // whether they end the file. Bounded: past the limit they are bytes of
  // the file after all.
  std::string held;
  std::array<char, 4096> buffer;
  while (fields.size() < count) {
    const std::size_t got = file->readSome(buffer);
    if (got == 0) break;
    for (std::size_t i = 0; i < got && fields.size() < count; ++i) {
      const char c = buffer[i];
      const bool holding = !held.empty() || c == '\x1a';
      if (holding && endsDropFile(c) && held.size() < kMaxFieldBytes) {
        held += c;
        continue;
      }
      for (const char h : held) take(h);
      held.clear();
      take(c);
    }
  }
  if (lineStarted && fields.size() < count) endLine();
  if (fields.size() < count) throw RuntimeError(kInputPastEnd, path);
  return fields;
}

// Line n (from 1) of the fields.
const std::string& line(const std::vector<std::string>& fields, std::size_t n) {
  return fields[n - 1];
}

float valueOf(const std::string& field) {
  try {
    return numericValue(field);
  } catch (const RuntimeError&) {
    // A number beyond single precision tells nothing the door can use.
    return 0;
  }
}

// Minutes left as a BBS writes them: a number of 0 or less means that no
// time is left; a field that holds no number, or one beyond any number,
// gives none.
std::optional<float> minutesIn(const std::string& field) {
  std::string_view number = field;
  if (!number.empty() && (number.front() == '+' || number.front() == '-')) number.remove_prefix(1);
  if (!number.empty() && number.front() == '.') number.remove_prefix(1);
  if (number.empty() || number.front() < '0' || number.front() > '9') return std::nullopt;
  try {
    return std::max(0.0f, numericValue(field));
  } catch (const RuntimeError&) {
    return std::nullopt;
  }
}

std::string nameField(const std::string& name) {
  std::string fitted = name.substr(0, kNameLength);
  fitted.resize(kNameLength, ' ');
  return fitted;
}

// A COM port field naming port 0 ("COM0", "COM0:") is a local log-on.
bool namesComZero(const std::string& field) {
  return sameIgnoringCase(field, "COM0") || sameIgnoringCase(field, "COM0:");
}

CallerFacts fromDoor32Sys(const std::vector<std::string>& f) {
  CallerFacts caller;
  const bool local = valueOf(line(f, 1)) == 0;
  caller.baudText = local ? std::string(kLocalRateText) : line(f, 3);
  caller.callerName = nameField(line(f, 6).empty() ? line(f, 7) : line(f, 6));
  caller.minutesLeft = minutesIn(line(f, 9));
  // The emulation is a number; some packages (Maximus) write the word.
  const float emulation = valueOf(line(f, 10));
  const bool ansi = (emulation >= 1 && emulation <= 4) || sameIgnoringCase(line(f, 10), "ANSI");
  caller.graphicsMode = ansi ? Graphics::ansi : Graphics::plain;
  caller.node = line(f, 11);
  return caller;
}

CallerFacts fromDoorSys(const std::vector<std::string>& f) {
  CallerFacts caller;
  caller.baudText = namesComZero(line(f, 1)) ? std::string(kLocalRateText) : line(f, 2);
  caller.node = line(f, 4);
  caller.sysopDisplay = sameIgnoringCase(line(f, 6), "Y");
  caller.callerName = nameField(line(f, 10));
  caller.minutesLeft = minutesIn(line(f, 19));
  caller.graphicsMode = sameIgnoringCase(line(f, 20), "GR") ? Graphics::ansi : Graphics::plain;
  return caller;
}

CallerFacts fromDorinfoDef(const std::vector<std::string>& f) {
  CallerFacts caller;
  caller.baudText = namesComZero(line(f, 4)) ? std::string(kLocalRateText) : firstWord(line(f, 5));
  const std::string& first = line(f, 7);
  const std::string& last = line(f, 8);
  caller.callerName = nameField(first.empty() || last.empty() ? first + last : first + " " + last);
  const float graphics = valueOf(line(f, 10));
  caller.graphicsMode = graphics == 1 || graphics == 2 ? Graphics::ansi : Graphics::plain;
  caller.minutesLeft = minutesIn(line(f, 12));
  return caller;
}

// The record's display flag is a number: -1, all bits set when taken as a
// whole number (nearest), has the operator watch; 0 and anything else do not.
bool displayFlagSet(float value) {
  return value > -1.5f && value < -0.5f;
}

std::string bytes(const DropRecordBytes& record, std::size_t offset, std::size_t length) {
  return std::string(record.data() + offset, length);
}

CallerFacts fromRecord(const DropRecordBytes& record) {
  CallerFacts caller;
  caller.baudText = bytes(record, 18, 5);
  if (record[11] == 'Y') caller.graphicsMode = Graphics::ansi;
  caller.sysopDisplay = displayFlagSet(numericValue(bytes(record, 0, 2)));
  caller.callerName = bytes(record, 84, kNameLength);
  return caller;
}

bool namesDoor32Sys(std::string_view name) {
  return sameIgnoringCase(name, "DOOR32.SYS");
}

bool namesDoorSys(std::string_view name) {
  return sameIgnoringCase(name, "DOOR.SYS");
}

// DORINFO1.DEF to DORINFO9.DEF, DORINFOA.DEF to DORINFOZ.DEF.
bool namesDorinfoDef(std::string_view name) {
  if (name.size() != 12 || !sameIgnoringCase(name.substr(0, 7), "DORINFO") ||
      !sameIgnoringCase(name.substr(8), ".DEF")) {
    return false;
  }
  const char n = upperCase(name[7]);
  return (n >= '1' && n <= '9') || (n >= 'A' && n <= 'Z');
}

bool namesAnyFile(std::string_view) {
  return true;
}

// The text formats by their names, then the record for every other name.
// The lines needed are the last line each reader takes.
constexpr std::array<DropFileKind, 4> kKinds = {{
    {DropFileFormat::door32Sys, "DOOR32.SYS format", namesDoor32Sys, 11, fromDoor32Sys},
    {DropFileFormat::doorSys, "DOOR.SYS format", namesDoorSys, 20, fromDoorSys},
    {DropFileFormat::dorinfoDef, "DORINFOn.DEF format", namesDorinfoDef, 12, fromDorinfoDef},
    {DropFileFormat::record, "128-byte record", namesAnyFile, 0, nullptr},
}};

// The text formats' files are read, never made: a missing one gives no
// lines.
std::optional<std::vector<std::string>> textFields(Files& files, const std::string& path,
                                                   std::size_t count) {
  try {
    return readFields(files, path, count);
  } catch (const RuntimeError& error) {
    if (error.code() == kFileNotFound) return std::nullopt;
    throw;
  }
}

}  // namespace

const DropFileKind& dropFileKind(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  for (const DropFileKind& kind : kKinds) {
    if (kind.namedBy(name)) return kind;
  }
  return kKinds.back();
}

CallerFacts readDropFile(Files& files, const std::string& path) {
  const DropFileKind& kind = dropFileKind(path);
  if (kind.fromLines == nullptr) {
    const bool missing = !files.findFile(path);
    CallerFacts caller = fromRecord(files.readRecord(path, 1));
    caller.dropFileMissing = missing;
    return caller;
  }
  if (const auto fields = textFields(files, path, kind.linesNeeded)) {
    return kind.fromLines(*fields);
  }
  // As the empty record a missing record file is made into.
  CallerFacts caller = fromRecord(DropRecordBytes{});
  caller.dropFileMissing = true;
  return caller;
}

}  // namespace door
