#include "platform/linux_console.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <utility>

namespace door {
namespace {

// The screen goes into the terminal's top-left corner; a smaller window
// shows what fits.
DrawingArea drawingAreaOf(int fd) {
  winsize size{};
  if (::ioctl(fd, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0) return {};
  return {std::min<int>(size.ws_row, ScreenModel::kRows),
          std::min<int>(size.ws_col, ScreenModel::kColumns)};
}

}  // namespace

LinuxConsole::LinuxConsole(int terminalFd, MillisSource now)
    : fd_(terminalFd), now_(std::move(now)) {
  termios settings{};
  if (!::isatty(fd_) || ::tcgetattr(fd_, &settings) != 0) return;
  isTerminal_ = true;
  found_ = settings;
  ::cfmakeraw(&settings);
  settings.c_cc[VMIN] = 1;
  settings.c_cc[VTIME] = 0;
  ::tcsetattr(fd_, TCSANOW, &settings);
}

LinuxConsole::~LinuxConsole() {
  restore();
}

void LinuxConsole::localPrint(std::string_view text) {
  model_.localPrint(text);
  if (!isTerminal_) {
    plain_.print(text);
    writePlainLines(plain_.takeFinished());
    return;
  }
  changed();
}

void LinuxConsole::localPrintLine(std::string_view text) {
  model_.localPrintLine(text);
  if (!isTerminal_) {
    plain_.print(text);
    plain_.endLine();
    writePlainLines(plain_.takeFinished());
    return;
  }
  changed();
}

void LinuxConsole::localSetColours(int foreground, int background) {
  model_.localSetColours(foreground, background);
}

void LinuxConsole::localCursorRow(int row) {
  model_.localCursorRow(row);
  if (isTerminal_) changed();
}

void LinuxConsole::localPadTo(int column) {
  model_.localPadTo(column);
  if (!isTerminal_) {
    plain_.padTo(column);
    writePlainLines(plain_.takeFinished());
    return;
  }
  changed();
}

void LinuxConsole::present() {
  if (!isTerminal_ || !dirty_ || muted_ || gone_ || restored_) return;
  const ScreenFrame frame = frameOf(model_);
  // Redrawing the status line at every pause mostly changes nothing; the
  // window's size is asked for only when there is something to draw.
  if (!shown_ || frame != *shown_) {
    const DrawingArea area = drawingAreaOf(fd_);
    if (area != shownArea_) shown_.reset();
    write(renderFrame(shown_, frame, area));
    shown_ = frame;
    shownArea_ = area;
  }
  dirty_ = false;
  pendingSinceMillis_ = -1;
}

void LinuxConsole::mute() {
  muted_ = true;
}

void LinuxConsole::restore() {
  if (restored_) return;
  present();
  if (isTerminal_ && shown_ && !muted_) {
    // Below the screen, so that the shell's prompt does not land on it.
    write("\x1b[0m\x1b[" + std::to_string(shownArea_.rows) + ";1H\r\n\x1b[?25h");
  }
  if (!isTerminal_) writePlainLines(plain_.takeAll());
  restored_ = true;
  if (found_) ::tcsetattr(fd_, TCSANOW, &*found_);
}

void LinuxConsole::changed() {
  dirty_ = true;
  const std::int64_t now = now_();
  if (pendingSinceMillis_ < 0) {
    pendingSinceMillis_ = now;
    return;
  }
  if (now - pendingSinceMillis_ >= kDrawWhileBusyMillis) present();
}

void LinuxConsole::writePlainLines(const std::string& lines) {
  if (muted_ || restored_) return;
  write(lines);
}

// A terminal that went away (EIO) or a pipe nobody reads any more ends the
// drawing for good; the door itself carries on.
void LinuxConsole::write(std::string_view bytes) {
  while (!bytes.empty() && !gone_) {
    const ssize_t put = ::write(fd_, bytes.data(), bytes.size());
    if (put > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(put));
    } else if (put < 0 && errno == EINTR) {
      continue;
    } else if (put < 0 && errno == EAGAIN) {
      pollfd entry{fd_, POLLOUT, 0};
      if (::poll(&entry, 1, -1) < 0 && errno != EINTR) gone_ = true;
      if ((entry.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) gone_ = true;
    } else {
      gone_ = true;
    }
  }
}

}  // namespace door
