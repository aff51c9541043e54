#include "device/terminal_type.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

namespace door {
namespace {

// Families that speak the ANSI/VT sequences the screen is drawn with; a
// type is the family's name alone or followed by '-' or '.' and a variant.
constexpr std::array<std::string_view, 28> kFamilies = {
    "alacritty",   "ansi",   "contour", "cygwin",  "eterm",   "foot",   "gnome",
    "iterm",       "iterm2", "kitty",   "konsole", "linux",   "mintty", "mlterm",
    "ms-terminal", "putty",  "rxvt",    "screen",  "st",      "stterm", "terminator",
    "termite",     "tmux",   "vscode",  "vte",     "wezterm", "xterm",  "xfce"};

bool isFamily(std::string_view type, std::string_view family) {
  if (!type.starts_with(family)) return false;
  return type.size() == family.size() || type[family.size()] == '-' || type[family.size()] == '.';
}

// vt100 and the later VT terminals (vt102, vt220, vt320, ...); vt52 is not ANSI.
bool isAnsiVt(std::string_view type) {
  if (!type.starts_with("vt") || type.size() < 5) return false;
  const std::string_view number = type.substr(2, 3);
  if (!std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return false;
  }
  return number >= "100" && (type.size() == 5 || type[5] == '-');
}

}  // namespace

bool drawsScreens(const char* terminalType) {
  if (terminalType == nullptr) return false;
  std::string type(terminalType);
  std::transform(type.begin(), type.end(), type.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (isAnsiVt(type)) return true;
  return std::any_of(kFamilies.begin(), kFamilies.end(),
                     [&](std::string_view family) { return isFamily(type, family); });
}

}  // namespace door
