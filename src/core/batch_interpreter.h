#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace door {

// How a batch file is run. The door's command interpreter runs KVRN3.BAT
// so and the directory check names it.
struct BatchInterpreter {
  enum class Kind {
    comspec,  // the program COMSPEC names, given the file
    ownLine,  // the file itself, by its own "#!" line (as execve does)
    shell,    // /bin/sh, given the file
  };
  Kind kind = Kind::shell;
  // The program that reads the file: COMSPEC's, the "#!" line's first word
  // (as the kernel takes it: blanks and TABs around it, up to the line's
  // end), or /bin/sh.
  std::string program;
};

inline constexpr std::size_t kInterpreterLineLength = 256;

// The interpreter, given the value of COMSPEC (empty when it is not set)
// and the file's first bytes: COMSPEC's program, else the file's own "#!"
// line when it begins with one, else /bin/sh.
inline BatchInterpreter batchInterpreter(const std::string& comspec, std::string_view start) {
  if (!comspec.empty()) return {BatchInterpreter::Kind::comspec, comspec};
  if (!start.starts_with("#!")) return {BatchInterpreter::Kind::shell, "/bin/sh"};
  std::string_view line = start.substr(2, start.find('\n') - 2);
  const std::size_t first = line.find_first_not_of(" \t");
  line = first == std::string_view::npos ? std::string_view() : line.substr(first);
  return {BatchInterpreter::Kind::ownLine, std::string(line.substr(0, line.find_first_of(" \t")))};
}

// The words that start the batch file: the interpreter and the file, or
// the file alone as a path (so that no PATH search can find another).
inline std::vector<std::string> batchCommand(const BatchInterpreter& interpreter,
                                             const std::string& file) {
  if (interpreter.kind != BatchInterpreter::Kind::ownLine) return {interpreter.program, file};
  return {file.find('/') == std::string::npos ? "./" + file : file};
}

}  // namespace door
