#pragma once

#include <termios.h>

#include <cstdint>
#include <optional>
#include <string_view>

#include "device/plain_text_lines.h"
#include "device/screen_model.h"
#include "device/screen_renderer.h"
#include "platform/console.h"
#include "platform/monotonic_millis.h"
#include "platform/pollable.h"

namespace door {

// The operator's terminal: an 80 x 25 screen model drawn in raw mode, or
// plain text lines when the descriptor is not a terminal or the terminal's
// type (TERM) is not one the screen can be drawn on.
//
// The screen takes over at the first cursor placement (the status line);
// until then what the door writes goes out as plain lines at the
// terminal's cursor, as from any command-line program, so a report made at
// start-up stays readable after the door has ended. A window resize
// (SIGWINCH) redraws the screen at the next wait, which it ends.
class LinuxConsole : public Console, public Pollable {
 public:
  // Output that keeps coming is drawn this often, so long output shows its
  // progress without a redraw per line.
  static constexpr std::int64_t kDrawWhileBusyMillis = 50;

  // A terminal that takes nothing after an ending signal is given this long
  // before the door stops writing to it.
  static constexpr int kEndingWriteMillis = 500;

  // terminalType: the TERM variable, null when unset. endingFd, when given,
  // is readable once an ending signal has come: from then on a terminal
  // that stopped taking bytes (a frozen ssh session) no longer holds the
  // door.
  LinuxConsole(int terminalFd, const char* terminalType, MillisSource now = {}, int endingFd = -1);
  ~LinuxConsole() override;  // gives the terminal back as found
  LinuxConsole(const LinuxConsole&) = delete;
  LinuxConsole& operator=(const LinuxConsole&) = delete;

  void print(std::string_view text) override;
  void printLine(std::string_view text) override;
  void setColours(int foreground, int background) override;
  void moveToRow(int row) override;
  void padTo(int column) override;
  void present() override;

  // Readable after a window resize.
  int pollDescriptor() const override;
  bool hasBufferedInput() const override { return false; }
  void afterWait(bool inputShown) override;

  // From now on nothing is written (the caller is on this terminal).
  void mute();
  // Draws what is pending, leaves the cursor below the screen and gives the
  // terminal its settings back. Later calls do nothing; nothing is written
  // after it.
  void restore();

 private:
  bool writesLines() const { return !screenStarted_; }
  void changed(std::uint64_t cellChangesBefore);
  bool modelShown() const;
  std::string takeLines();
  void writePlainLines(std::string lines);
  void write(std::string_view bytes);
  // Waits until the terminal takes bytes; false when it still does not a
  // moment after an ending signal.
  bool waitUntilWritable();

  int fd_;
  MillisSource now_;
  int endingFd_;
  bool isTerminal_ = false;
  bool drawsScreen_ = false;    // a terminal of a type the screen can be drawn on
  bool screenStarted_ = false;  // the screen has taken over from plain lines
  bool watchesResize_ = false;
  bool muted_ = false;
  bool gone_ = false;  // the terminal went away: nothing more is written
  bool restored_ = false;
  std::optional<termios> found_;
  ScreenModel model_;
  PlainTextLines plain_;
  std::optional<ScreenFrame> shown_;  // what the terminal shows
  DrawingArea shownArea_;
  std::uint64_t shownChanges_ = 0;        // the model's cell changes when last drawn
  bool dirty_ = false;                    // the model differs from what was drawn
  std::int64_t pendingSinceMillis_ = -1;  // first change not yet drawn
};

}  // namespace door
