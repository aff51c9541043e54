#pragma once

#include <string>

namespace door {

// The program that runs a batch file, given the value of COMSPEC (empty
// when it is not set): the program COMSPEC names, else /bin/sh. The door's
// command interpreter runs KVRN3.BAT by it and the directory check names it.
inline std::string batchInterpreter(const std::string& comspec) {
  return comspec.empty() ? "/bin/sh" : comspec;
}

}  // namespace door
