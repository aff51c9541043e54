#include "startup/door_options.h"

#include <optional>
#include <string_view>

#include "core/door.h"
#include "core/events.h"

namespace door {
namespace {

constexpr std::string_view kOptionPrefix = "--";
// An unknown option's name is shown only this far, so the report keeps to one row.
constexpr std::size_t kShownArgument = 40;

bool isOption(std::string_view argument) {
  return argument.starts_with(kOptionPrefix);
}

// The options that take a path: where each one goes.
std::optional<std::string>* pathOption(DoorOptions& options, std::string_view name) {
  if (name == "--drop-file") return &options.dropFile;
  if (name == "--log") return &options.logPath;
  return nullptr;
}

bool* flagOption(DoorOptions& options, std::string_view name) {
  if (name == "--utf8") return &options.utf8;
  if (name == "--help") return &options.help;
  if (name == "--version") return &options.version;
  if (name == "--check") return &options.check;
  return nullptr;
}

}  // namespace

DoorOptions parseDoorOptions(const std::vector<std::string>& arguments) {
  DoorOptions options;
  bool firstWord = true;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (!isOption(argument)) {
      if (!firstWord) options.commandTail += ' ';
      options.commandTail += argument;
      firstWord = false;
      continue;
    }
    const std::size_t equals = argument.find('=');
    const std::string name = argument.substr(0, equals);
    if (std::optional<std::string>* path = pathOption(options, name)) {
      std::string value;
      if (equals != std::string::npos) {
        value = argument.substr(equals + 1);
      } else if (i + 1 < arguments.size() && !isOption(arguments[i + 1])) {
        value = arguments[++i];
      }
      if (value.empty()) throw OptionError("Option " + name + " needs a path");
      *path = value;
    } else if (bool* flag = flagOption(options, name)) {
      if (equals != std::string::npos) throw OptionError("Option " + name + " takes no value");
      *flag = true;
    } else {
      std::string shown = name.substr(0, kShownArgument);
      if (shown.size() < name.size()) shown += "...";
      throw OptionError("Unknown option " + shown + " (--help lists the options)");
    }
  }
  return options;
}

void readDoorOptions(Door& door) {
  try {
    door.state.options = parseDoorOptions(door.program.arguments());
  } catch (const OptionError& error) {
    door.events.trapRunning = true;
    door.console.localSetColours(7, 0);
    door.console.localPrintLine(error.what());
    endDoor(door);
  }
}

void applyDropFileOption(Door& door) {
  const std::optional<std::string>& dropFile = door.state.options.dropFile;
  if (dropFile) door.state.config.dropFilePath = *dropFile;
}

}  // namespace door
