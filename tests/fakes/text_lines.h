#pragma once

#include <sstream>
#include <string>
#include <vector>

namespace door::fakes {

// The lines of a text cut at each '\n', which no line keeps; a last line
// without one counts too.
inline std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

}  // namespace door::fakes
