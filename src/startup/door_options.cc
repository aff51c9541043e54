/*
 * Turns the program's arguments into a DoorOptions by looking each one up in small tables that
 * pair an option's name with the member it sets. Parsing stops at the first bad option by throwing
 * OptionError, and readDoorOptions catches that, reports it and ends the door. Because the throw
 * leaves no parsed options behind, the arguments are then scanned a second time, leniently, for
 * the log path alone. The list of known names is built from the same tables, so a new row there is
 * both parsed and listed.
 */
#include "startup/door_options.h"

#include <optional>
#include <span>
#include <string_view>

#include "core/door.h"
#include "core/events.h"
#include "core/visit_log.h"

namespace door {
namespace {

constexpr std::string_view kOptionPrefix = "--";
// An unknown option's name is shown only this far, so the report keeps to one row.
constexpr std::size_t kShownArgument = 40;

bool isOption(std::string_view argument) {
  return argument.starts_with(kOptionPrefix);
}

// The options that take a path, and where each one goes.
struct PathOption {
  std::string_view name;
  // A pointer to member, so one constant table serves whichever DoorOptions is being filled.
  std::optional<std::string> DoorOptions::*field;
};
constexpr PathOption kPathOptions[] = {
    {"--drop-file", &DoorOptions::dropFile},
    {"--log", &DoorOptions::logPath},
};

// The options that stand alone. --check is seen before the options are read
// (checkAsked), so here it is only taken.
struct FlagOption {
  std::string_view name;
  // Null for an option that is accepted but stores nothing; test it before use.
  bool DoorOptions::*field;
};
constexpr FlagOption kFlagOptions[] = {
    {"--utf8", &DoorOptions::utf8},       {"--help", &DoorOptions::help},
    {"--version", &DoorOptions::version}, {"--check", nullptr},
    {"--resend", &DoorOptions::resend},
};

// The short names of --help and --version, as other programs take them;
// each is a whole argument of its own, never part of the command tail.
constexpr FlagOption kShortFlagOptions[] = {
    {"-h", &DoorOptions::help},
    {"-?", &DoorOptions::help},
    {"-V", &DoorOptions::version},
};

// The result points into the caller's options, so it is valid only as long as they are; null means
// the name takes no path.
std::optional<std::string>* pathOption(DoorOptions& options, std::string_view name) {
  for (const PathOption& option : kPathOptions) {
    if (option.name == name) return &(options.*option.field);
  }
  return nullptr;
}

const FlagOption* flagOption(std::span<const FlagOption> table, std::string_view name) {
  for (const FlagOption& option : table) {
    if (option.name == name) return &option;
  }
  return nullptr;
}

}  // namespace

// The views refer to string literals in the tables, so they stay valid after the vector is gone.
std::vector<std::string_view> knownOptionNames() {
  std::vector<std::string_view> names;
  for (const PathOption& option : kPathOptions) names.push_back(option.name);
  for (const FlagOption& option : kFlagOptions) names.push_back(option.name);
  for (const FlagOption& option : kShortFlagOptions) names.push_back(option.name);
  return names;
}

DoorOptions parseDoorOptions(const std::vector<std::string>& arguments) {
  DoorOptions options;
  // A flag of its own, since an empty tail does not prove that no word came before: the arguments
  // "" and "a" give " a".
  bool firstWord = true;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (const FlagOption* flag = flagOption(kShortFlagOptions, argument)) {
      options.*flag->field = true;
      continue;
    }
    if (!isOption(argument)) {
      if (!firstWord) options.commandTail += ' ';
      options.commandTail += argument;
      firstWord = false;
      continue;
    }
    const std::size_t equals = argument.find('=');
    // Without an equals sign the position is npos, and substr then takes the whole argument.
    const std::string name = argument.substr(0, equals);
    if (std::optional<std::string>* path = pathOption(options, name)) {
      std::string value;
      if (equals != std::string::npos) {
        value = argument.substr(equals + 1);
      } else if (i + 1 < arguments.size() && !isOption(arguments[i + 1])) {
        // Advancing i consumes the path, so it does not also land in the command tail: "--log
        // a.txt look" gives the path a.txt and the tail "look".
        value = arguments[++i];
      }
      // Both "--log=" and a "--log" followed by another "--" option arrive here with an empty
      // value.
      if (value.empty()) throw OptionError("Option " + name + " needs a path");
      *path = value;
    } else if (const FlagOption* flag = flagOption(kFlagOptions, name)) {
      if (equals != std::string::npos) throw OptionError("Option " + name + " takes no value");
      if (flag->field != nullptr) options.*flag->field = true;
    } else {
      std::string shown = name.substr(0, kShownArgument);
      // A name of 40 characters is shown whole; one of 45 is cut to 40 and marked with dots.
      if (shown.size() < name.size()) shown += "...";
      throw OptionError("Unknown option " + shown + " (--help lists the options)");
    }
  }
  return options;
}

// Skips whatever it cannot use instead of throwing, and a later --log replaces an earlier one, as
// in parseDoorOptions.
std::optional<std::string> logPathAmong(const std::vector<std::string>& arguments) {
  std::optional<std::string> path;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    // "--log=" is 6 characters long, so a longer argument has at least one character of path.
    if (argument.starts_with("--log=") && argument.size() > 6) {
      path = argument.substr(6);
    } else if (argument == "--log" && i + 1 < arguments.size() && !isOption(arguments[i + 1])) {
      path = arguments[++i];
    }
  }
  return path;
}

DoorOptions readDoorOptions(Door& door) {
  const std::vector<std::string> arguments = door.env.arguments();
  try {
    return parseDoorOptions(arguments);
  } catch (const OptionError& error) {
    door.events.eventsStopped = true;
    door.console.setColours(7, 0);
    door.console.printLine(error.what());
    reportToSystemLog(
        door.systemLog, door.state.caller.node, SystemLog::Priority::error,
        std::string("start-up ended: ") + error.what() + doorDirectoryForLog(door.files));
    // The visit log the arguments name has the end all the same.
    door.state.options.logPath = logPathAmong(arguments);
    // The path has to be in the door's state before the log is opened, and the log opened before
    // the end is noted.
    door.visitLog.open();
    door.visitLog.noteEnd(std::string("start-up ended: ") + error.what());
    // No value is returned on this path, so endDoor must not come back here.
    endDoor(door);
  }
}

std::string dropFilePathOf(const DoorConfig& config, const DoorOptions& options) {
  return options.dropFile.value_or(config.dropFilePath);
}

}  // namespace door
