#pragma once

#include <array>
#include <cstring>
#include <optional>
#include <string>
#include <type_traits>

#include "device/screen_model.h"

namespace door {

// One picture of the operator's screen: every cell and the cursor (rows and
// columns count from 1).
struct ScreenFrame {
  ScreenModel::Cells cells;
  int cursorRow = 1;
  int cursorColumn = 1;

  // Frames are compared before every wait. A cell is bytes without padding,
  // so the cells compare as bytes.
  bool operator==(const ScreenFrame& other) const {
    return cursorRow == other.cursorRow && cursorColumn == other.cursorColumn &&
           std::memcmp(cells.data(), other.cells.data(), sizeof cells) == 0;
  }
};
static_assert(std::has_unique_object_representations_v<Cell>);

ScreenFrame frameOf(const ScreenModel& model);
// True when the frame is a picture of the model as it is now.
bool frameShows(const ScreenFrame& frame, const ScreenModel& model);

// The part of the terminal the screen is drawn in: its top-left corner, at
// most 25 rows of 80 columns. With fewer rows, the last one shows row 25
// and the others the bottom of the text area; with fewer columns, the
// right-hand ones are not shown.
struct DrawingArea {
  int rows = ScreenModel::kRows;
  int columns = ScreenModel::kColumns;

  bool operator==(const DrawingArea&) const = default;
};

// The bytes that turn a terminal showing `shown` into one showing `wanted`:
// cursor positions, colours and each character as its UTF-8 glyph, nothing
// else. Without `shown` (nothing known on the terminal) the screen is
// cleared and every cell drawn. Nothing is drawn outside the area.
std::string renderFrame(const std::optional<ScreenFrame>& shown, const ScreenFrame& wanted,
                        DrawingArea area);

}  // namespace door
