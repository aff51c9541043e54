#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/door_state.h"

namespace door {

struct Door;

// An option the door does not know, or one without its value: the one line
// the operator is shown before the door ends.
class OptionError : public std::runtime_error {
 public:
  explicit OptionError(const std::string& report) : std::runtime_error(report) {}
};

// Splits the program's arguments into the door's options (those beginning
// with "--", with their values, and the short -h, -? and -V) and the
// command tail of the others. Throws OptionError.
DoorOptions parseDoorOptions(const std::vector<std::string>& arguments);

// The path --log names among arguments that may hold an option error, so
// that the error still reaches the visit log; none when it names none.
std::optional<std::string> logPathAmong(const std::vector<std::string>& arguments);

// The name of every option parseDoorOptions takes, as typed ("--log", "-h").
std::vector<std::string_view> knownOptionNames();

// The options of the program's arguments; an option error is reported on
// the local screen and ends the visit.
DoorOptions readDoorOptions(Door& door);

// The drop file a visit reads: the one --drop-file names, in the place of
// KVRN.CFG's first item.
std::string dropFilePathOf(const DoorConfig& config, const DoorOptions& options);

}  // namespace door
