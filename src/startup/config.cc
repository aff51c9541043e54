#include "startup/config.h"

#include "core/door_state.h"
#include "core/numbers.h"
#include "platform/errors.h"

namespace door {
namespace {

constexpr int kNul = 0;
constexpr int kLf = 10;
constexpr int kCr = 13;
constexpr int kBlank = 32;
constexpr int kQuote = 34;
constexpr int kComma = 44;

void skipBlanks(TextReader& reader) {
  while (reader.peekByte() == kBlank) reader.readByte();
}

// Everything up to the closing quote, taken as it stands; then the item's
// separator, when one follows.
std::string readQuotedItem(TextReader& reader) {
  reader.readByte();  // the opening quote
  std::string value;
  for (int byte = reader.readByte(); byte >= 0 && byte != kQuote; byte = reader.readByte()) {
    if (byte == kNul) continue;
    value += static_cast<char>(byte);
    if (value.size() == kMaxTextBytes) return value;
  }
  skipBlanks(reader);
  if (reader.peekByte() == kComma) {
    reader.readByte();
  } else {
    reader.takeLineEnd();
  }
  return value;
}

// Blanks and TABs before the item go, blanks after it: a TAB before the
// comma stays part of the item.
std::string trimmedOfBlanksAndLeadingTabs(const std::string& value) {
  const std::size_t first = value.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  const std::size_t last = value.find_last_not_of(' ');
  return value.substr(first, last + 1 - first);
}

// Up to a comma or a line end.
std::string readUnquotedItem(TextReader& reader) {
  std::string value;
  for (int byte = reader.peekByte(); byte >= 0; byte = reader.peekByte()) {
    if (byte == kComma) {
      reader.readByte();
      break;
    }
    if (byte == kCr || byte == kLf) {
      reader.takeLineEnd();
      break;
    }
    reader.readByte();
    if (byte == kNul) continue;
    value += static_cast<char>(byte);
    if (value.size() == kMaxTextBytes) break;
  }
  return trimmedOfBlanksAndLeadingTabs(value);
}

// The idle limit's number; none beyond a single's range, so that the
// error comes where the limit is first used, at the first line edited.
std::optional<float> idleLimitMinutes(const std::string& text) {
  try {
    return numericValue(text);
  } catch (const RuntimeError&) {
    return std::nullopt;
  }
}

// Reads a whole file of the door's set-up; a read past its end names it.
template <typename Read>
void readSetupFile(Files& files, const std::string& name, Read read) {
  const auto file = files.openForReading(name);
  TextReader reader(*file);
  try {
    read(reader);
  } catch (const RuntimeError& error) {
    if (!error.file().empty()) throw;
    throw RuntimeError(error.code(), name);
  }
}

// Up to count texts, each taken by readOne, and the error that stopped the
// reading before the last.
template <typename ReadOne>
SetupTexts readTexts(TextReader& reader, std::size_t count, ReadOne readOne) {
  SetupTexts read;
  try {
    while (read.texts.size() < count) read.texts.push_back(readOne(reader));
  } catch (const RuntimeError& error) {
    read.stop = error;
  }
  return read;
}

}  // namespace

std::string readConfigItem(TextReader& reader) {
  skipBlanks(reader);
  if (reader.atEnd()) throw RuntimeError(kInputPastEnd);
  if (reader.peekByte() == kQuote) return readQuotedItem(reader);
  return readUnquotedItem(reader);
}

SetupTexts readConfigItems(TextReader& reader) {
  return readTexts(reader, kConfigItemCount, readConfigItem);
}

SetupTexts readMenuFileLines(TextReader& reader) {
  return readTexts(reader, kMenuFileLines, [](TextReader& r) { return r.readLine(); });
}

DoorConfig readConfig(Files& files) {
  DoorConfig config;
  readSetupFile(files, "KVRN.CFG", [&](TextReader& reader) {
    const SetupTexts items = readConfigItems(reader);
    if (items.stop) throw *items.stop;
    for (std::size_t i = 0; i < kConfigItemCount; ++i) {
      config.*kConfigItems[i].text = items.texts[i];
    }
    config.idleLimitMinutes = idleLimitMinutes(config.idleLimitText);
    config.allowedMinutes = numericValue(config.allowedMinutesText);
  });
  return config;
}

MenuText readMenuText(Files& files) {
  MenuText menu;
  readSetupFile(files, "MAIN.MNU", [&](TextReader& reader) {
    const SetupTexts lines = readMenuFileLines(reader);
    if (lines.stop) throw *lines.stop;
    auto text = lines.texts.begin();
    for (std::string& line : menu.menuLines) line = *text++;
    for (std::string* line : {&menu.menuPrompt, &menu.fileQuestion, &menu.extraQuestion}) {
      *line = *text++;
    }
  });
  return menu;
}

}  // namespace door
