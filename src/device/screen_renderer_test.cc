#include "device/screen_renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "device/cp437.h"
#include "device/utf8.h"

namespace door {
namespace {

// ANSI colours of the PC attributes 0 to 15 and backgrounds 0 to 15.
constexpr int kForeground[16] = {30, 34, 32, 36, 31, 35, 33, 37, 90, 94, 92, 96, 91, 95, 93, 97};
constexpr int kBackground[16] = {40,  44,  42,  46,  41,  45,  43,  47,
                                 100, 104, 102, 106, 101, 105, 103, 107};

// A terminal that understands only what the renderer may send: cursor
// positions, colours, clearing, a scrolling region scrolled by line feeds at
// its bottom and UTF-8 glyphs. Anything else, a position outside its size,
// a line feed anywhere else, or a glyph that relies on the terminal
// wrapping the line fails the test.
class MirrorTerminal {
 public:
  struct Shown {
    char32_t glyph = U' ';
    int foreground = 39;
    int background = 49;
    bool blink = false;
  };

  MirrorTerminal(int rows, int columns)
      : rows_(rows), columns_(columns), bottom_(rows), cells_(rows * columns, Shown{U'?'}) {}

  void apply(const std::string& bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
      const unsigned char byte = bytes[i];
      if (byte == 0x1B) {
        i = sequence(bytes, i);
      } else if (byte == '\n') {
        lineFeed();
        ++i;
      } else if (byte < 0x20 || byte == 0x7F) {
        ADD_FAILURE() << "control byte " << int(byte) << " reached the terminal";
        ++i;
      } else {
        i = glyph(bytes, i);
      }
    }
  }

  const Shown& at(int row, int column) const { return cells_[(row - 1) * columns_ + (column - 1)]; }
  int cursorRow() const { return row_; }
  int cursorColumn() const { return column_; }
  bool scrollsWholeScreen() const { return top_ == 1 && bottom_ == rows_; }

 private:
  std::size_t sequence(const std::string& bytes, std::size_t i) {
    if (i + 1 >= bytes.size() || bytes[i + 1] != '[') {
      ADD_FAILURE() << "escape that is no control sequence";
      return i + 1;
    }
    std::size_t end = i + 2;
    while (end < bytes.size() && (std::isdigit(bytes[end]) || bytes[end] == ';')) ++end;
    std::vector<int> numbers;
    std::string number;
    for (std::size_t k = i + 2; k <= end && k < bytes.size(); ++k) {
      if (k < end && bytes[k] != ';') {
        number += bytes[k];
        continue;
      }
      numbers.push_back(number.empty() ? 0 : std::stoi(number));
      number.clear();
    }
    if (end >= bytes.size()) {
      ADD_FAILURE() << "unfinished control sequence";
      return end;
    }
    control(bytes[end], numbers);
    return end + 1;
  }

  void control(char final, const std::vector<int>& numbers) {
    switch (final) {
      case 'H':
        ASSERT_EQ(numbers.size(), 2u);
        ASSERT_GE(numbers[0], 1);
        ASSERT_LE(numbers[0], rows_);
        ASSERT_GE(numbers[1], 1);
        ASSERT_LE(numbers[1], columns_);
        row_ = numbers[0];
        column_ = numbers[1];
        wrapPending_ = false;
        return;
      case 'J':
        ASSERT_EQ(numbers, std::vector<int>{2});
        for (Shown& cell : cells_) cell = Shown{U' ', 39, pen_.background};
        return;
      case 'm':
        for (int n : numbers) colour(n);
        return;
      case 'r':
        if (numbers == std::vector<int>{0}) {
          top_ = 1;
          bottom_ = rows_;
        } else {
          ASSERT_EQ(numbers.size(), 2u);
          ASSERT_GE(numbers[0], 1);
          ASSERT_LT(numbers[0], numbers[1]);
          ASSERT_LE(numbers[1], rows_);
          top_ = numbers[0];
          bottom_ = numbers[1];
        }
        row_ = 1;
        column_ = 1;
        wrapPending_ = false;
        return;
      default:
        ADD_FAILURE() << "unexpected control sequence ending in " << final;
    }
  }

  void colour(int n) {
    if (n == 0) {
      pen_ = Shown{};
    } else if (n == 5) {
      pen_.blink = true;
    } else if ((n >= 30 && n <= 37) || (n >= 90 && n <= 97)) {
      pen_.foreground = n;
    } else if ((n >= 40 && n <= 47) || (n >= 100 && n <= 107)) {
      pen_.background = n;
    } else {
      ADD_FAILURE() << "unexpected colour " << n;
    }
  }

  // Only the bottom row of a region scrolls; the renderer never relies on a
  // line feed to move the cursor.
  void lineFeed() {
    ASSERT_TRUE(bottom_ < rows_ || top_ > 1) << "a line feed without a scrolling region";
    ASSERT_EQ(row_, bottom_) << "a line feed above the bottom of the region";
    std::copy(cells_.begin() + top_ * columns_, cells_.begin() + bottom_ * columns_,
              cells_.begin() + (top_ - 1) * columns_);
    std::fill(cells_.begin() + (bottom_ - 1) * columns_, cells_.begin() + bottom_ * columns_,
              Shown{U' ', 39, pen_.background});
    wrapPending_ = false;
  }

  std::size_t glyph(const std::string& bytes, std::size_t i) {
    const Utf8Character c = decodeUtf8(std::string_view(bytes).substr(i));
    if (c.kind != Utf8Character::Kind::kCharacter) {
      ADD_FAILURE() << "a glyph that is no whole UTF-8 character";
      return c.kind == Utf8Character::Kind::kInvalid ? i + c.length : bytes.size();
    }
    EXPECT_FALSE(wrapPending_) << "a glyph relied on the terminal wrapping the line";
    EXPECT_GT(row_, 0) << "a glyph before the cursor was placed";
    if (row_ > 0 && !wrapPending_) {
      Shown& cell = cells_[(row_ - 1) * columns_ + (column_ - 1)];
      cell = pen_;
      cell.glyph = c.character;
      if (column_ == columns_) {
        wrapPending_ = true;
      } else {
        ++column_;
      }
    }
    return i + c.length;
  }

  int rows_;
  int columns_;
  int top_ = 1;  // the scrolling region
  int bottom_;
  std::vector<Shown> cells_;
  Shown pen_;
  int row_ = 0;
  int column_ = 0;
  bool wrapPending_ = false;
};

// A terminal of `area` shows the status row on its last row and above it
// the bottom of the text area.
void expectMirrorShows(const MirrorTerminal& terminal, const ScreenFrame& frame, DrawingArea area) {
  const int hiddenRows = 25 - area.rows;
  for (int row = 1; row <= area.rows; ++row) {
    const int screenRow = row == area.rows ? 25 : row + hiddenRows;
    for (int column = 1; column <= area.columns; ++column) {
      const Cell& cell = frame.cells[screenRow - 1][column - 1];
      const MirrorTerminal::Shown& shown = terminal.at(row, column);
      ASSERT_EQ(shown.glyph, unicodeFromCp437(cell.character)) << row << "," << column;
      ASSERT_EQ(shown.foreground, kForeground[cell.foreground & 15]) << row << "," << column;
      ASSERT_EQ(shown.background, kBackground[cell.background]) << row << "," << column;
      ASSERT_EQ(shown.blink, cell.foreground >= 16) << row << "," << column;
    }
  }
  EXPECT_EQ(terminal.cursorRow(),
            frame.cursorRow == 25 ? area.rows : std::max(1, frame.cursorRow - hiddenRows));
  EXPECT_EQ(terminal.cursorColumn(), std::min(frame.cursorColumn, area.columns));
  EXPECT_TRUE(terminal.scrollsWholeScreen()) << "a scrolling region left behind";
}

ScreenFrame frameAfter(const std::function<void(ScreenModel&)>& write) {
  ScreenModel model;
  write(model);
  return frameOf(model);
}

TEST(ScreenRendererTest, ColoursOfEveryAttribute) {
  struct Case {
    int foreground;
    int background;
    std::string sequence;
  };
  const Case cases[] = {
      {0, 0, "\x1b[0;30;40m"},    {1, 0, "\x1b[0;34;40m"},    {2, 0, "\x1b[0;32;40m"},
      {3, 0, "\x1b[0;36;40m"},    {4, 0, "\x1b[0;31;40m"},    {5, 0, "\x1b[0;35;40m"},
      {6, 0, "\x1b[0;33;40m"},    {7, 0, "\x1b[0;37;40m"},    {8, 0, "\x1b[0;90;40m"},
      {9, 0, "\x1b[0;94;40m"},    {12, 0, "\x1b[0;91;40m"},   {14, 0, "\x1b[0;93;40m"},
      {15, 0, "\x1b[0;97;40m"},   {16, 0, "\x1b[0;30;40;5m"}, {28, 0, "\x1b[0;91;40;5m"},
      {31, 0, "\x1b[0;97;40;5m"}, {7, 1, "\x1b[0;37;44m"},    {7, 4, "\x1b[0;37;41m"},
      {7, 6, "\x1b[0;37;43m"},    {0, 7, "\x1b[0;30;47m"},    {7, 9, "\x1b[0;37;104m"},
  };
  const ScreenFrame blank = frameAfter([](ScreenModel&) {});
  for (const Case& c : cases) {
    const ScreenFrame frame = frameAfter([&](ScreenModel& model) {
      model.setColours(c.foreground, c.background);
      model.print("x");
    });
    EXPECT_EQ(renderFrame(blank, frame, {}), c.sequence + "x")
        << c.foreground << " on " << c.background;
  }
}

TEST(ScreenRendererTest, EveryByteShowsAsItsGlyph) {
  const ScreenFrame blank = frameAfter([](ScreenModel&) {});
  struct Case {
    std::string bytes;
    std::string glyphs;
  };
  const Case cases[] = {
      {"\x01\x02", "☺☻"},
      {"\x1b[2J", "←[2J"},
      {"\x07\x08\x09\x0c", "•◘○♀"},
      {"\x7f\x80\x82", "⌂Çé"},
      {"\xb0\xb1\xb2\xdb", "░▒▓█"},
      {"\xc9\xcd\xbb", "╔═╗"},
      {std::string("\0", 1) + "\xff", " \u00a0"},
  };
  for (const Case& c : cases) {
    // The model takes LF, CR and 29 as moves, so the bytes go straight into
    // cells.
    ScreenFrame frame = blank;
    for (std::size_t i = 0; i < c.bytes.size(); ++i) {
      frame.cells[0][i].character = static_cast<unsigned char>(c.bytes[i]);
    }
    EXPECT_EQ(renderFrame(blank, frame, {}), "\x1b[0;37;40m" + c.glyphs + "\x1b[1;1H");
  }
}

TEST(ScreenRendererTest, DrawsOnlyWhatChanged) {
  const ScreenFrame before = frameAfter([](ScreenModel& model) {
    model.printLine("first line");
    model.print("second");
  });
  EXPECT_EQ(renderFrame(before, before, {}), "");

  ScreenFrame moved = before;
  moved.cursorColumn = 1;
  EXPECT_EQ(renderFrame(before, moved, {}), "\x1b[2;1H");

  const ScreenFrame typed = frameAfter([](ScreenModel& model) {
    model.printLine("first line");
    model.print("secondX");
  });
  EXPECT_EQ(renderFrame(before, typed, {}), "\x1b[0;37;40mX");

  const ScreenFrame changedTwice = frameAfter([](ScreenModel& model) {
    model.printLine("first Line");
    model.print("second");
    model.setColours(12, 0);
    model.print("!");
  });
  EXPECT_EQ(renderFrame(before, changedTwice, {}),
            "\x1b[1;7H\x1b[0;37;40mL\x1b[2;7H\x1b[0;91;40m!");
}

TEST(ScreenRendererTest, FirstDrawClearsAndPaintsEveryCell) {
  const ScreenFrame frame = frameAfter([](ScreenModel& model) { model.print("hi"); });
  const std::string bytes = renderFrame(std::nullopt, frame, {});
  EXPECT_EQ(bytes.rfind("\x1b[0m\x1b[2J\x1b[1;1H\x1b[0;37;40mhi   ", 0), 0u);
  MirrorTerminal terminal(30, 100);
  terminal.apply(bytes);
  expectMirrorShows(terminal, frame, {});
  EXPECT_EQ(terminal.at(26, 1).glyph, U' ');
  EXPECT_EQ(terminal.at(1, 81).glyph, U' ');
}

// Rows of text that differ, in colour, and a status row, as the pager leaves
// the screen.
void fillScreen(ScreenModel& model) {
  for (int i = 0; i < 24; ++i) {
    model.setColours(i % 16, i % 8);
    model.printLine("file " + std::to_string(i) + std::string(i * 3, '.'));
  }
  model.setColours(15, 1);
  model.moveToRow(25);
  model.print("STATUS");
  model.moveToRow(24);
}

// Lines added at the bottom move the text rows up on the terminal too: only
// the new rows and what else changed are drawn, and nothing outside the
// area changes.
TEST(ScreenRendererTest, LinesAddedAtTheBottomScrollTheTextRows) {
  const auto print = [](int lines) {
    return [lines](ScreenModel& m) {
      for (int i = 0; i < lines; ++i) m.printLine("new " + std::to_string(i));
    };
  };
  struct Case {
    DrawingArea area;
    std::function<void(ScreenModel&)> change;
    std::string scroll;
    std::size_t mostBytes;
  };
  const Case cases[] = {
      {{}, print(1), "\x1b[0m\x1b[1;24r\x1b[24;1H\n\x1b[r", 250},
      {{}, print(3), "\x1b[0m\x1b[1;24r\x1b[24;1H\n\n\n\x1b[r", 450},
      {{20, 60}, print(2), "\x1b[0m\x1b[1;19r\x1b[19;1H\n\n\x1b[r", 300},
      {{5, 80}, print(1), "\x1b[0m\x1b[1;4r\x1b[4;1H\n\x1b[r", 250},
      {{},
       [](ScreenModel& m) {
         m.printLine("new");
         m.moveToRow(25);
         m.setColours(14, 4);
         m.print("NEW STATUS");
       },
       "\x1b[0m\x1b[1;24r\x1b[24;1H\n\x1b[r",
       300},
  };
  for (const Case& c : cases) {
    ScreenModel model;
    fillScreen(model);
    MirrorTerminal terminal(30, 100);
    const ScreenFrame before = frameOf(model);
    terminal.apply(renderFrame(std::nullopt, before, c.area));
    c.change(model);
    const ScreenFrame after = frameOf(model);
    const std::string bytes = renderFrame(before, after, c.area);
    EXPECT_EQ(bytes.rfind(c.scroll, 0), 0u) << c.scroll;
    EXPECT_LE(bytes.size(), c.mostBytes) << c.scroll;
    terminal.apply(bytes);
    expectMirrorShows(terminal, after, c.area);
    for (int row = 1; row <= 30; ++row) {
      for (int column = 1; column <= 100; ++column) {
        if (row <= c.area.rows && column <= c.area.columns) continue;
        const MirrorTerminal::Shown& outside = terminal.at(row, column);
        ASSERT_EQ(outside.glyph, U' ') << row << "," << column;
        ASSERT_EQ(outside.background, 49) << row << "," << column;
      }
    }
  }
}

// Changes that move no rows, and a terminal too short for a scrolling
// region, are drawn in place.
TEST(ScreenRendererTest, NoScrollWhereNoRowsMoved) {
  ScreenModel model;
  fillScreen(model);
  const ScreenFrame before = frameOf(model);
  const std::vector<std::pair<DrawingArea, std::function<void(ScreenFrame&)>>> changes = {
      {{}, [](ScreenFrame& f) { f.cells[3][5].character = 'X'; }},
      {{},
       [](ScreenFrame& f) {
         f.cells[24].fill(Cell{'#', 14, 4});
       }},
      {{}, [](ScreenFrame& f) { std::swap(f.cells[0], f.cells[1]); }},
      {{2, 80},
       [&](ScreenFrame& f) {
         std::copy(before.cells.begin() + 1, before.cells.begin() + 24, f.cells.begin());
       }},
  };
  for (const auto& [area, change] : changes) {
    ScreenFrame after = before;
    change(after);
    MirrorTerminal terminal(area.rows, area.columns);
    terminal.apply(renderFrame(std::nullopt, before, area));
    const std::string bytes = renderFrame(before, after, area);
    EXPECT_EQ(bytes.find('\n'), std::string::npos);
    terminal.apply(bytes);
    expectMirrorShows(terminal, after, area);
  }
}

// A visit's worth of screen changes, drawn one difference at a time, leaves
// the terminal showing exactly the model.
TEST(ScreenRendererTest, SuccessiveDifferencesKeepTheTerminalInStep) {
  const std::vector<std::function<void(ScreenModel&)>> steps = {
      [](ScreenModel& m) { m.printLine("Welcome"); },
      [](ScreenModel& m) {
        m.setColours(15, 0);
        m.moveToRow(25);
        m.print("CALLER NAME");
        m.padTo(28);
        m.print("Title");
        m.padTo(70);
        m.printLine("12:00:00");
        m.setColours(7, 0);
      },
      [](ScreenModel& m) {
        for (int i = 0; i < 30; ++i) {
          m.setColours(i % 32, 0);
          m.printLine("line " + std::to_string(i) + " \xb0\xb1\xb2");
        }
      },
      [](ScreenModel& m) { m.print(std::string(80, '\xdb')); },
      [](ScreenModel& m) { m.printLine("one line more"); },
      [](ScreenModel& m) {
        for (int i = 0; i < 3; ++i) m.printLine(std::string(40 + i, 'a' + i));
        m.moveToRow(25);
        m.printLine("status");
      },
      [](ScreenModel& m) { m.print("ab\x1d \x1d"); },
      [](ScreenModel& m) { m.print(std::string(79, 'z')); },
      [](ScreenModel& m) {
        m.moveToRow(25);
        m.print(std::string(80, '#'));
      },
  };
  for (DrawingArea area :
       {DrawingArea{}, DrawingArea{24, 80}, DrawingArea{20, 60}, DrawingArea{40, 132}}) {
    ScreenModel model;
    MirrorTerminal terminal(std::min(area.rows, 25), std::min(area.columns, 80));
    std::optional<ScreenFrame> shown;
    for (const auto& step : steps) {
      step(model);
      const ScreenFrame frame = frameOf(model);
      terminal.apply(renderFrame(shown, frame, area));
      expectMirrorShows(terminal, frame, {std::min(area.rows, 25), std::min(area.columns, 80)});
      shown = frame;
    }
  }
}

}  // namespace
}  // namespace door
