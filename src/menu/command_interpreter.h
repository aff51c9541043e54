#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace door {

struct Door;

// The longest command line the interpreter takes.
inline constexpr std::size_t kMaxCommandLine = 124;

// The words of a command line: split at blanks, runs of blanks giving no
// empty words. NUL bytes cannot pass through exec and are dropped from the
// words (an empty drop record's rate text is five of them); a word of NUL
// bytes only stays as an empty word, so later words keep their places.
std::vector<std::string> commandWords(const std::string& line);

// What became of a command line.
struct CommandOutcome {
  bool ran = false;     // false: there was nothing to run, or it could not start
  int exitStatus = 0;   // the program's, when it ran
  std::string problem;  // why it did not run, for the operator
};

// The door's command interpreter. The line is split into words at blanks
// and never given to a shell, so no character of it can redirect, pipe or
// expand anything. "DEL name" deletes that file; a first word ending in
// .BAT names a batch file in the current directory (any case), run by the
// interpreter COMSPEC names, else /bin/sh, with the other words as its
// arguments; any other first word is a program found on PATH. While a
// program runs the serial line is lent to it, and F8 presses made meanwhile
// are dropped. A failing command is not an error; a line over 124
// characters is error 5.
CommandOutcome runCommand(Door& door, const std::string& line);

}  // namespace door
