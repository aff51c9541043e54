#include "device/screen_renderer.h"

#include <algorithm>
#include <cstring>

#include "device/cp437.h"
#include "device/utf8.h"

namespace door {
namespace {

// PC colours come in the order black, blue, green, cyan, red, magenta,
// brown, grey; ANSI numbers them black, red, green, yellow, blue, magenta,
// cyan, white.
constexpr std::array<int, 8> kAnsiColour = {0, 4, 2, 6, 1, 5, 3, 7};

// Bright colours use the 90-97 and 100-107 ranges rather than bold: many
// terminals show bold as a heavier font, not as a brighter colour, and a
// bold flag would have to be cleared again for every dark cell.
std::string penSequence(const Cell& cell) {
  const int foreground = cell.foreground & 15;
  const int background = cell.background & 15;
  std::string sequence = "\x1b[0;";
  sequence += std::to_string((foreground < 8 ? 30 : 90) + kAnsiColour[foreground & 7]);
  sequence += ';';
  sequence += std::to_string((background < 8 ? 40 : 100) + kAnsiColour[background & 7]);
  if (cell.foreground >= 16) sequence += ";5";
  sequence += 'm';
  return sequence;
}

bool samePen(const Cell& a, const Cell& b) {
  return a.foreground == b.foreground && a.background == b.background;
}

// Writes cells and moves the cursor, remembering where the terminal's
// cursor and pen are so that nothing is sent twice.
class Painter {
 public:
  explicit Painter(DrawingArea area) : area_(area) {}

  void knowCursor(int row, int column) {
    row_ = row;
    column_ = std::min(column, area_.columns);
  }

  void moveTo(int row, int column) {
    column = std::min(column, area_.columns);
    if (row == row_ && column == column_) return;
    out_ += "\x1b[" + std::to_string(row) + ';' + std::to_string(column) + 'H';
    row_ = row;
    column_ = column;
  }

  void put(int row, int column, const Cell& cell) {
    moveTo(row, column);
    if (!pen_ || !samePen(*pen_, cell)) {
      out_ += penSequence(cell);
      pen_ = cell;
    }
    appendUtf8(out_, unicodeFromCp437(cell.character));
    // In the last column the terminal's cursor waits to wrap: the next cell
    // is always placed explicitly.
    column_ = column < area_.columns ? column + 1 : 0;
  }

  // Scrolls terminal rows 1 to textRows up by `by` rows. The pen is reset
  // first, so that the rows brought in are blank in the terminal's own
  // colours also right of the area, as after the first clear; the cursor is
  // placed explicitly afterwards, whatever the terminal did with it.
  void scrollText(int textRows, int by) {
    out_ +=
        "\x1b[0m\x1b[1;" + std::to_string(textRows) + "r\x1b[" + std::to_string(textRows) + ";1H";
    out_.append(static_cast<std::size_t>(by), '\n');
    out_ += "\x1b[r";
    pen_.reset();
    row_ = 0;
    column_ = 0;
  }

  std::string& out() { return out_; }

 private:
  DrawingArea area_;
  std::string out_;
  int row_ = 0;  // 0: not known
  int column_ = 0;
  std::optional<Cell> pen_;
};

// A terminal shorter than the screen loses the top of the text area, never
// the status row.
int screenRowOf(int terminalRow, DrawingArea area) {
  if (terminalRow == area.rows) return ScreenModel::kRows;
  return terminalRow + (ScreenModel::kRows - area.rows);
}

int terminalRowOf(int screenRow, DrawingArea area) {
  if (screenRow == ScreenModel::kRows) return area.rows;
  return std::max(1, screenRow - (ScreenModel::kRows - area.rows));
}

using Row = ScreenModel::Row;

// Cells compare as bytes (see ScreenFrame).
bool sameShownCells(const Row& a, const Row& b, int columns) {
  return std::memcmp(a.data(), b.data(), sizeof(Cell) * static_cast<std::size_t>(columns)) == 0;
}

// What the terminal shows and how far its text rows were scrolled up since:
// the bottom `scrolled` text rows show nothing known.
class ShownScreen {
 public:
  ShownScreen(const ScreenFrame& frame, DrawingArea area) : frame_(frame), area_(area) {}

  void scrollText(int by) { scrolled_ = by; }

  // The cells the terminal row shows, or null when unknown.
  const Row* cellsOf(int terminalRow) const {
    const int textRows = area_.rows - 1;
    if (terminalRow > textRows) return &frame_.cells[ScreenModel::kRows - 1];
    if (terminalRow > textRows - scrolled_) return nullptr;
    return &frame_.cells[screenRowOf(terminalRow, area_) + scrolled_ - 1];
  }

 private:
  const ScreenFrame& frame_;
  DrawingArea area_;
  int scrolled_ = 0;
};

// Cells that differ between `rows` rows of `wanted` from index `first` and
// the rows of `shown` `by` rows lower.
int changedCells(const ScreenFrame& shown, const ScreenFrame& wanted, int first, int by, int rows,
                 int columns) {
  int changed = 0;
  for (int row = first; row < first + rows; ++row) {
    const Row& was = shown.cells[row + by];
    const Row& now = wanted.cells[row];
    if (sameShownCells(was, now, columns)) continue;
    for (int column = 0; column < columns; ++column) {
      if (!(was[column] == now[column])) ++changed;
    }
  }
  return changed;
}

// How far to scroll the terminal's text rows up before drawing: the door
// printed lines at the bottom, so the top text row now shown is one shown
// lower before. Scrolling by k leaves k rows to draw in full and whatever
// else differs; the cheapest way wins, 0 drawing everything in place.
int textScroll(const ScreenFrame& shown, const ScreenFrame& wanted, DrawingArea area) {
  const int textRows = area.rows - 1;
  if (textRows < 2) return 0;  // a scrolling region needs two rows
  const int first = screenRowOf(1, area) - 1;
  int best = 0;
  int bestCost = changedCells(shown, wanted, first, 0, textRows, area.columns);
  for (int by = 1; by < textRows && by * area.columns < bestCost; ++by) {
    if (!sameShownCells(wanted.cells[first], shown.cells[first + by], area.columns)) continue;
    const int cost =
        by * area.columns + changedCells(shown, wanted, first, by, textRows - by, area.columns);
    if (cost < bestCost) {
      best = by;
      bestCost = cost;
    }
  }
  return best;
}

}  // namespace

ScreenFrame frameOf(const ScreenModel& model) {
  ScreenFrame frame;
  model.copyCells(frame.cells);
  frame.cursorRow = model.cursorRow();
  frame.cursorColumn = model.cursorColumn();
  return frame;
}

bool frameShows(const ScreenFrame& frame, const ScreenModel& model) {
  return frame.cursorRow == model.cursorRow() && frame.cursorColumn == model.cursorColumn() &&
         model.sameCells(frame.cells);
}

std::string renderFrame(const std::optional<ScreenFrame>& shown, const ScreenFrame& wanted,
                        DrawingArea area) {
  area.rows = std::clamp(area.rows, 1, ScreenModel::kRows);
  area.columns = std::clamp(area.columns, 1, ScreenModel::kColumns);
  Painter painter(area);
  std::optional<ShownScreen> before;
  if (shown) {
    painter.knowCursor(terminalRowOf(shown->cursorRow, area), shown->cursorColumn);
    before.emplace(*shown, area);
    if (const int by = textScroll(*shown, wanted, area); by > 0) {
      painter.scrollText(area.rows - 1, by);
      before->scrollText(by);
    }
  } else {
    painter.out() = "\x1b[0m\x1b[2J";
  }
  for (int row = 1; row <= area.rows; ++row) {
    const Row& cells = wanted.cells[screenRowOf(row, area) - 1];
    const Row* was = before ? before->cellsOf(row) : nullptr;
    if (was && sameShownCells(cells, *was, area.columns)) continue;
    for (int column = 1; column <= area.columns; ++column) {
      const Cell& cell = cells[column - 1];
      if (was && (*was)[column - 1] == cell) continue;
      painter.put(row, column, cell);
    }
  }
  painter.moveTo(terminalRowOf(wanted.cursorRow, area), wanted.cursorColumn);
  return std::move(painter.out());
}

}  // namespace door
