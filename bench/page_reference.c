/* The floor for paging: a program that does on the caller's line only what
 * the door's pager has to, and sends the caller the same bytes as the door
 * does to an ANSI caller. It opens the line named by KVRN_COM2 raw, as the
 * door does, sends the main screen (the bytes in SCREEN_FILE), takes the
 * choice "2", sends LIST_FILE line by line (colour, text, CR, reset, LF),
 * stops every 23 lines with the pause prompt and waits for Enter with poll
 * (one-second time-out, as any program with a clock to serve must) and read,
 * then sends the main screen again and waits until the line closes.
 *
 * Usage: page_reference SCREEN_FILE LIST_FILE
 */
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <string.h>
#include <termios.h>
#include <unistd.h>

#define PAGE_LINES 23
#define MAX_TEXT 32767
#define LINE_COLOUR "\x1b[36;40m"
#define PAUSE_COLOUR "\x1b[37;40m"
#define MENU_COLOUR "\x1b[31;40m"
#define RESET "\x1b[0m"
#define LINE_END "\r" RESET "\n"
#define PAUSE PAUSE_COLOUR "<Enter> Or <S> For Stop?>" RESET

static int line = -1;

static char out[4096];
static size_t outLength;

static char in[65536];
static size_t inPosition;
static size_t inLength;
static int list = -1;

static char typed[256];
static size_t typedStart;
static size_t typedEnd;

static void fail(int status) {
  _exit(status);
}

static void flushOut(void) {
  size_t sent = 0;
  while (sent < outLength) {
    const ssize_t put = write(line, out + sent, outLength - sent);
    if (put > 0) {
      sent += (size_t)put;
    } else if (put < 0 && errno == EAGAIN) {
      struct pollfd entry = {line, POLLOUT, 0};
      poll(&entry, 1, -1);
    } else if (put < 0 && errno != EINTR) {
      fail(3);
    }
  }
  outLength = 0;
}

static void put(const char* bytes, size_t length) {
  while (length > 0) {
    if (outLength == sizeof out) flushOut();
    size_t part = sizeof out - outLength;
    if (part > length) part = length;
    memcpy(out + outLength, bytes, part);
    outLength += part;
    bytes += part;
    length -= part;
  }
}

#define PUT(text) put(text, sizeof text - 1)

/* The next byte the caller typed, waiting for it as a program with a
 * one-second clock would. */
static char typedByte(void) {
  while (typedStart == typedEnd) {
    flushOut();
    struct pollfd entry = {line, POLLIN, 0};
    const int ready = poll(&entry, 1, 1000);
    if (ready == 0 || (ready < 0 && errno == EINTR)) continue;
    if (ready < 0) fail(4);
    const ssize_t got = read(line, typed, sizeof typed);
    if (got < 0 && (errno == EAGAIN || errno == EINTR)) continue;
    if (got <= 0) fail(0); /* the caller hung up */
    typedStart = 0;
    typedEnd = (size_t)got;
  }
  return typed[typedStart++];
}

/* One answer up to Enter, echoed, then the line end in the given colour;
 * returns its length, the answer in text. */
static size_t answer(const char* colour, char* text, size_t room) {
  size_t length = 0;
  for (;;) {
    const unsigned char key = (unsigned char)typedByte();
    if (key == '\r') break;
    if (key < 32 || key > 128) continue;
    put((const char*)&key, 1);
    if (length < room) text[length++] = (char)key;
  }
  put(colour, strlen(colour));
  PUT(LINE_END);
  return length;
}

static int fillIn(void) {
  if (inPosition < inLength) return 1;
  const ssize_t got = read(list, in, sizeof in);
  if (got < 0) fail(5);
  inPosition = 0;
  inLength = (size_t)got;
  return got > 0;
}

/* The next byte of the list, -1 at its end or at a CTRL-Z. */
static int peekList(void) {
  if (!fillIn()) return -1;
  const int byte = (unsigned char)in[inPosition];
  return byte == 26 ? -1 : byte;
}

/* Bytes before the first CR, NUL or CTRL-Z. */
static size_t plainBytes(const char* bytes, size_t size) {
  static const int rules[] = {'\r', 0, 26};
  for (size_t i = 0; i < sizeof rules / sizeof rules[0]; ++i) {
    const char* at = memchr(bytes, rules[i], size);
    if (at != NULL) size = (size_t)(at - bytes);
  }
  return size;
}

/* One line of the list: it ends at CR (an LF right after it is skipped),
 * NULs are dropped, a CTRL-Z ends the file. */
static void sendLine(void) {
  PUT(LINE_COLOUR);
  size_t length = 0;
  while (length < MAX_TEXT && fillIn()) {
    const char* run = in + inPosition;
    size_t most = inLength - inPosition;
    if (most > MAX_TEXT - length) most = MAX_TEXT - length;
    const size_t plain = plainBytes(run, most);
    put(run, plain);
    length += plain;
    inPosition += plain;
    if (plain == most) continue;
    if (run[plain] != 0) break;
    ++inPosition;
  }
  if (peekList() == '\r') {
    ++inPosition;
    if (peekList() == '\n') ++inPosition;
  }
  PUT(LINE_END);
}

static void openLine(void) {
  const char* path = getenv("KVRN_COM2");
  if (path == NULL) fail(1);
  line = open(path, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  struct termios settings;
  if (line < 0 || tcgetattr(line, &settings) != 0) fail(1);
  settings.c_iflag &= ~(IGNBRK | BRKINT | IGNPAR | PARMRK | INPCK | ISTRIP | INLCR | IGNCR | ICRNL |
                        IXON | IXOFF | IXANY | IMAXBEL | IUTF8);
  settings.c_oflag &= ~OPOST;
  settings.c_lflag &= ~(ECHO | ECHOE | ECHOK | ECHONL | ICANON | ISIG | IEXTEN);
  settings.c_cflag &= ~(CSIZE | PARENB | CSTOPB | CRTSCTS | HUPCL);
  settings.c_cflag |= CS8 | CREAD | CLOCAL;
  settings.c_cc[VMIN] = 1;
  settings.c_cc[VTIME] = 0;
  if (tcsetattr(line, TCSANOW, &settings) != 0) fail(1);
}

static char screen[65536];
static size_t screenLength;

static void readScreen(const char* path) {
  const int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) fail(1);
  for (ssize_t got; (got = read(fd, screen + screenLength, sizeof screen - screenLength)) > 0;) {
    screenLength += (size_t)got;
  }
  close(fd);
}

int main(int argc, char** argv) {
  if (argc != 3) fail(1);
  readScreen(argv[1]);
  openLine();
  put(screen, screenLength);

  char choice[8];
  if (answer(MENU_COLOUR, choice, sizeof choice) != 1 || choice[0] != '2') fail(2);
  list = open(argv[2], O_RDONLY | O_CLOEXEC);
  if (list < 0) fail(1);
  for (long shown = 1; peekList() >= 0; ++shown) {
    sendLine();
    if (shown % PAGE_LINES != 0) continue;
    PUT(PAUSE);
    char reply[8];
    const size_t length = answer(PAUSE_COLOUR, reply, sizeof reply);
    if (length == 1 && (reply[0] == 'S' || reply[0] == 's')) break;
  }
  close(list);

  put(screen, screenLength);
  for (;;) typedByte();
}
