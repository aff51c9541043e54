#include "e2e/caller_bytes.h"

#include "core/variant_profile.h"

namespace door::e2e {
namespace {

constexpr std::string_view kReset = "\x1b[0m";

}  // namespace

std::string CallerBytes::colour(int number) const {
  if (!ansi) return {};
  // Colour 0 never shows (it would match the background): it becomes 7.
  // Only the first digit of the number reaches the caller.
  const int shown = number == 0 ? 7 : number;
  return "\x1b[3" + std::to_string(shown).substr(0, 1) + ";40m";
}

std::string CallerBytes::line(std::string_view text, int number) const {
  std::string bytes = colour(number) + std::string(text) + "\r";
  if (ansi) bytes += kReset;
  return bytes + "\n";
}

std::string CallerBytes::prompt(std::string_view text, int number) const {
  std::string bytes = colour(number) + std::string(text);
  if (ansi) bytes += kReset;
  return bytes;
}

std::string CallerBytes::typed(std::string_view text, int number) const {
  return std::string(text) + line("", number);
}

std::string CallerBytes::mainScreen(const VariantProfile& profile, const MenuLines& menu,
                                    int colourBefore) const {
  std::string bytes;
  int current = colourBefore == 0 ? 7 : colourBefore;
  for (const auto& head : profile.headLines) {
    if (head.colour) current = *head.colour;
    bytes += line(head.text, current);
  }
  bytes += line(menu.lines[0], 3);
  bytes += line(menu.lines[1], 1);
  bytes += line(menu.lines[2], 7);
  bytes += line(menu.lines[3], 4);
  bytes += line("    ", 1);
  bytes += prompt(menu.prompt() + " ", kMenuPromptColour);
  return bytes;
}

std::string CallerBytes::goodbye(const VariantProfile& profile, std::string_view bbsName) const {
  return line(profile.goodbyeText + std::string(bbsName), 7);
}

}  // namespace door::e2e
