#pragma once

#include <algorithm>
#include <string>
#include <string_view>

namespace door {

// Letter case as the door's names know it (files, ports, commands, the
// option scan): A to Z and a to z only; every other byte stays as it is.
inline char upperCase(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

inline std::string upperCase(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) c = upperCase(c);
  return upper;
}

inline bool sameIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return upperCase(x) == upperCase(y);
         });
}

}  // namespace door
