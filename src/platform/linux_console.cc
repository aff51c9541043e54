#include "platform/linux_console.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <utility>

#include "device/terminal_type.h"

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

// SIGWINCH writes a byte to this pipe; the console's wait reads it. One
// console a process watches the window: the signal handler is the process's.
int resizePipe[2] = {-1, -1};
struct sigaction previousResize;

void onResize(int) {
  const int savedErrno = errno;
  const char byte = 1;
  [[maybe_unused]] const ssize_t ignored = ::write(resizePipe[1], &byte, 1);
  errno = savedErrno;
}

bool watchResize() {
  if (resizePipe[0] >= 0 || ::pipe2(resizePipe, O_CLOEXEC | O_NONBLOCK) != 0) return false;
  struct sigaction action {};
  action.sa_handler = onResize;
  ::sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  ::sigaction(SIGWINCH, &action, &previousResize);
  return true;
}

void stopWatchingResize() {
  ::sigaction(SIGWINCH, &previousResize, nullptr);
  ::close(resizePipe[0]);
  ::close(resizePipe[1]);
  resizePipe[0] = resizePipe[1] = -1;
}

// True when a resize came since the last look.
bool drainResizes() {
  bool resized = false;
  char bytes[64];
  while (::read(resizePipe[0], bytes, sizeof bytes) > 0) resized = true;
  return resized;
}

}  // namespace

LinuxConsole::LinuxConsole(int terminalFd, const char* terminalType, MillisSource now, int endingFd)
    : fd_(terminalFd), now_(std::move(now)), endingFd_(endingFd) {
  termios settings{};
  if (!::isatty(fd_) || ::tcgetattr(fd_, &settings) != 0) return;
  isTerminal_ = true;
  drawsScreen_ = drawsScreens(terminalType);
  found_ = settings;
  ::cfmakeraw(&settings);
  settings.c_cc[VMIN] = 1;
  settings.c_cc[VTIME] = 0;
  ::tcsetattr(fd_, TCSANOW, &settings);
  if (drawsScreen_) watchesResize_ = watchResize();
}

LinuxConsole::~LinuxConsole() {
  restore();
}

void LinuxConsole::print(std::string_view text) {
  const std::uint64_t before = model_.cellChanges();
  model_.print(text);
  if (writesLines()) {
    plain_.print(text);
    writePlainLines(takeLines());
    return;
  }
  changed(before);
}

void LinuxConsole::printLine(std::string_view text) {
  const std::uint64_t before = model_.cellChanges();
  model_.printLine(text);
  if (writesLines()) {
    plain_.print(text);
    plain_.endLine();
    writePlainLines(takeLines());
    return;
  }
  changed(before);
}

void LinuxConsole::setColours(int foreground, int background) {
  model_.setColours(foreground, background);
}

void LinuxConsole::moveToRow(int row) {
  model_.moveToRow(row);
  if (drawsScreen_ && !screenStarted_) {
    // The lines written so far are in the model and come back on the screen.
    screenStarted_ = true;
    plain_ = PlainTextLines();
  }
  if (screenStarted_) changed(model_.cellChanges());
}

void LinuxConsole::padTo(int column) {
  const std::uint64_t before = model_.cellChanges();
  model_.padTo(column);
  if (writesLines()) {
    plain_.padTo(column);
    writePlainLines(takeLines());
    return;
  }
  changed(before);
}

void LinuxConsole::present() {
  if (!screenStarted_ || !dirty_ || muted_ || gone_ || restored_) return;
  // Redrawing the status line at every pause mostly changes nothing; the
  // window's size is asked for only when there is something to draw.
  if (!modelShown()) {
    const ScreenFrame frame = frameOf(model_);
    const DrawingArea area = drawingAreaOf(fd_);
    if (area != shownArea_) shown_.reset();
    write(renderFrame(shown_, frame, area));
    shown_ = frame;
    shownArea_ = area;
  }
  shownChanges_ = model_.cellChanges();
  dirty_ = false;
  pendingSinceMillis_ = -1;
}

int LinuxConsole::pollDescriptor() const {
  return watchesResize_ && !restored_ ? resizePipe[0] : -1;
}

// Whatever the terminal made of its old contents, the screen is drawn anew.
void LinuxConsole::afterWait(bool inputShown) {
  if (!inputShown || !watchesResize_ || !drainResizes()) return;
  if (!screenStarted_) return;
  shown_.reset();
  dirty_ = true;
  present();
}

void LinuxConsole::mute() {
  muted_ = true;
}

void LinuxConsole::restore() {
  if (restored_) return;
  present();
  if (screenStarted_ && shown_ && !muted_) {
    // Below the screen, so that the shell's prompt does not land on it.
    write("\x1b[0m\x1b[" + std::to_string(shownArea_.rows) + ";1H\r\n\x1b[?25h");
  }
  if (writesLines()) writePlainLines(plain_.takeAll());
  restored_ = true;
  if (watchesResize_) stopWatchingResize();
  watchesResize_ = false;
  if (found_) ::tcsetattr(fd_, TCSANOW, &*found_);
}

// True when the terminal shows the model as it is now. Cells that changed
// since the last draw are compared, since the changes may have cancelled
// out (a line written over with the same text after a scroll).
bool LinuxConsole::modelShown() const {
  if (!shown_ || shown_->cursorRow != model_.cursorRow() ||
      shown_->cursorColumn != model_.cursorColumn()) {
    return false;
  }
  return model_.cellChanges() == shownChanges_ || frameShows(*shown_, model_);
}

void LinuxConsole::changed(std::uint64_t cellChangesBefore) {
  dirty_ = true;
  // Only the cursor moved: that is drawn at the next wait.
  if (model_.cellChanges() == cellChangesBefore) return;
  const std::int64_t now = now_();
  if (pendingSinceMillis_ < 0) {
    pendingSinceMillis_ = now;
    return;
  }
  if (now - pendingSinceMillis_ >= kDrawWhileBusyMillis) present();
}

// Someone watches a terminal: a prompt shows before it is answered.
std::string LinuxConsole::takeLines() {
  return isTerminal_ ? plain_.takeTyped() : plain_.takeFinished();
}

// A terminal in raw mode needs CR before each LF.
void LinuxConsole::writePlainLines(std::string lines) {
  if (muted_ || restored_ || lines.empty()) return;
  if (isTerminal_) {
    std::string ended;
    ended.reserve(lines.size() + lines.size() / 16);
    for (const char byte : lines) {
      if (byte == '\n') ended += '\r';
      ended += byte;
    }
    lines = std::move(ended);
  }
  write(lines);
}

// A terminal that went away (EIO) or a pipe nobody reads any more ends the
// drawing for good; the door itself carries on.
void LinuxConsole::write(std::string_view bytes) {
  while (!bytes.empty() && !gone_) {
    if (!waitUntilWritable()) {
      gone_ = true;
      return;
    }
    // A write that blocks for the rest after some bytes went returns what
    // went when a signal comes; the wait above then sees the signal.
    const ssize_t put = ::write(fd_, bytes.data(), bytes.size());
    if (put > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(put));
    } else if (put < 0 && (errno == EINTR || errno == EAGAIN)) {
      continue;
    } else {
      gone_ = true;
    }
  }
}

bool LinuxConsole::waitUntilWritable() {
  pollfd entries[2] = {{fd_, POLLOUT, 0}, {endingFd_, POLLIN, 0}};
  const nfds_t count = endingFd_ >= 0 ? 2 : 1;
  bool ending = false;
  for (;;) {
    const int ready = ::poll(entries, count, ending ? kEndingWriteMillis : -1);
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) return false;
    if (ready == 0) return false;  // ending, and the terminal took nothing
    if ((entries[0].revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) return false;
    if ((entries[0].revents & POLLOUT) != 0) return true;
    // An ending signal: the terminal has a moment more, then no longer.
    ending = true;
    entries[1].fd = -1;
  }
}

}  // namespace door
