#pragma once

#include <functional>
#include <ostream>
#include <string>

#include "platform/errors.h"

namespace door::fakes {

// The run-time error an action raised: its code (0 when it raised none) and
// the file it names.
struct RaisedError {
  int code = 0;
  std::string file;

  bool operator==(const RaisedError&) const = default;
};

inline RaisedError raisedBy(const std::function<void()>& action) {
  try {
    action();
  } catch (const RuntimeError& error) {
    return {error.code(), error.file()};
  }
  return {};
}

inline std::ostream& operator<<(std::ostream& out, const RaisedError& error) {
  if (error.code == 0) return out << "no error";
  out << "error " << error.code;
  if (!error.file.empty()) out << " (" << error.file << ")";
  return out;
}

}  // namespace door::fakes
