#include "fakes/menu_door.h"

namespace door::fakes {

MenuDoor::MenuDoor(const VariantProfile& running) : DoorFixture(Visit{.local = true}, running) {}

const VariantProfile& menuTestProfile() {
  static const VariantProfile profile{
      "Vorbeck", "Bye from ", "Again (Y/N)? ", true, {{std::nullopt, " "}, {9, "HEAD LINE"}}, "KVRN2"};
  return profile;
}

int rowStartingWith(const ScreenModel& screen, std::string_view text) {
  for (int row = ScreenModel::kScrollRows; row >= 1; --row) {
    if (screen.rowText(row).starts_with(text)) return row;
  }
  return 0;
}

int attributeOfRow(const ScreenModel& screen, std::string_view text) {
  const int row = rowStartingWith(screen, text);
  return row == 0 ? -1 : screen.cell(row, 1).foreground;
}

int occurrences(std::string_view text, std::string_view part) {
  int count = 0;
  for (auto at = text.find(part); at != std::string_view::npos; at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

}  // namespace door::fakes
