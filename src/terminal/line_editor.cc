#include "terminal/line_editor.h"

#include <algorithm>
#include <string>

#include "core/carrier.h"
#include "core/door.h"
#include "core/numbers.h"
#include "core/time_of_day.h"
#include "core/visit_log.h"
#include "terminal/leave_door.h"
#include "terminal/output.h"

namespace door {
namespace {

constexpr std::size_t kLineLimit = 255;
// Queued answers beyond this are dropped, so no caller can make the queue
// grow without end.
constexpr std::size_t kTypeAheadLimit = 32767;
// The door wakes at least this often, so that the idle limit (in remote
// mode) or a keyboard whose input ended (in local mode) is noticed within a
// second even when nothing else happens.
constexpr int kIdleCheckMillis = 1000;

[[noreturn]] void logOff(Door& door) {
  DoorState& s = door.state;
  s.lineText = "NO INPUT IN " + s.config.idleLimitText + " MINUTES! YOU'RE LOGGED OFF!";
  noteVisitEnd(door, "idle");
  printLine(door);
  leaveDoor(door);
}

// One key from the first source that has one: queued answers, the local
// keyboard, then the caller. Empty when none has.
std::string takeKey(Door& door) {
  DoorState& s = door.state;
  if (!s.typeAhead.empty()) {
    std::string key(1, s.typeAhead.front());
    s.typeAhead.erase(0, 1);
    return key;
  }
  watchCarrier(door);
  std::string key = door.keyboard.keyboardPoll();
  if (!key.empty()) return key;
  if (s.localMode != 1 && door.serial.serialInputReady()) {
    return std::string(1, door.serial.serialReadChar());
  }
  return {};
}

enum class KeyKind { kEnter, kErase, kIgnored, kCharacter };

// No key and keys without a character code (two bytes, the first 0) rank
// below the blank, as every other control code does.
KeyKind classify(const std::string& key) {
  if (key.size() != 1) return KeyKind::kIgnored;
  const auto code = static_cast<unsigned char>(key[0]);
  if (code == 13) return KeyKind::kEnter;
  // Today's terminals send DEL (127) for Backspace: it erases, never enters
  // an answer.
  if (code == 8 || code == 7 || code == 127) return KeyKind::kErase;
  if (code < 32 || code > 128) return KeyKind::kIgnored;
  return KeyKind::kCharacter;
}

void echoAndStore(Door& door, const std::string& key) {
  DoorState& s = door.state;
  // The echo comes first: a character typed into a full line is seen but
  // not kept.
  if (localCopyWanted(door)) door.console.localPrint(key);
  if (s.localMode != 1) door.serial.serialWrite(key);
  if (s.editBuffer.size() >= kLineLimit) return;
  s.editBuffer += key;
  s.outText = key;
  s.noNewline = 1;
  watchCarrier(door);
}

void erase(Door& door) {
  DoorState& s = door.state;
  if (s.editBuffer.empty()) return;
  s.editBuffer.pop_back();
  // The local screen takes back only what it was shown.
  if (localCopyWanted(door)) door.console.localPrint(s.localErase);
  if (s.localMode != 1) door.serial.serialWrite(s.remoteErase);
}

// "a;b;c" keeps "a" as this line and queues "b" CR "c" CR for the next ones.
void splitAnswers(DoorState& s) {
  const std::size_t first = s.editBuffer.find(';');
  if (first == std::string::npos) return;
  s.typeAhead += s.editBuffer.substr(first + 1);
  s.editBuffer.resize(first);
  std::replace(s.typeAhead.begin(), s.typeAhead.end(), ';', '\r');
  s.typeAhead += '\r';
  if (s.typeAhead.size() > kTypeAheadLimit) s.typeAhead.resize(kTypeAheadLimit);
}

void endLine(Door& door) {
  DoorState& s = door.state;
  s.noNewline = 0;
  s.outText.clear();
  emitText(door);
  splitAnswers(s);
  s.noNewline = 0;
}

void waitForKey(Door& door) {
  waitForActivity(door, kIdleCheckMillis);
}

}  // namespace

void editLine(Door& door) {
  DoorState& s = door.state;
  s.editBuffer.clear();
  // The whole line has to be finished within the limit: typing does not
  // move the deadline.
  s.idleDeadline = secondsOfDay(door) + 60 * numericValue(s.config.idleLimitText);
  for (;;) {
    pollEvents(door);
    const float now = secondsOfDay(door);
    if (now > s.idleDeadline && s.localMode != 1) logOff(door);
    const std::string key = takeKey(door);
    if (key.empty()) {
      // Nobody is left to answer a local visit: it ends as an idle one.
      if (s.localMode == 1 && door.keyboard.keyboardEnded()) logOff(door);
      waitForKey(door);
      continue;
    }
    switch (classify(key)) {
      case KeyKind::kEnter:
        endLine(door);
        return;
      case KeyKind::kErase:
        erase(door);
        break;
      case KeyKind::kIgnored:
        break;
      case KeyKind::kCharacter:
        echoAndStore(door, key);
        break;
    }
  }
}

void readLine(Door& door) {
  editLine(door);
  door.state.lineText = door.state.editBuffer;
}

void ask(Door& door, float colour, const std::string& question) {
  door.state.currentColour = colour;
  door.state.lineText = question;
  printPrompt(door);
  pollEvents(door);
  readLine(door);
  pollEvents(door);
}

}  // namespace door
