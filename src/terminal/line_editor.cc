#include "terminal/line_editor.h"

#include <algorithm>
#include <string>

#include "core/carrier.h"
#include "core/door.h"
#include "core/visit_log.h"
#include "platform/errors.h"
#include "terminal/leave_door.h"
#include "terminal/output.h"
#include "terminal/terminal_state.h"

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
// A character taken back: cursor left, blank, cursor left, on each screen.
constexpr std::string_view kLocalErase = "\x1d \x1d";
constexpr std::string_view kRemoteErase = "\b \b";

[[noreturn]] void logOff(Door& door) {
  door.visitLog.noteEnd("idle");
  printLine(door,
            "NO INPUT IN " + door.state.config.idleLimitText + " MINUTES! YOU'RE LOGGED OFF!");
  leaveDoor(door);
}

// One key from the first source that has one: queued answers, the local
// keyboard, then the caller. Empty when none has; `tookByte` tells whether
// a byte of the caller's went into a key still to come (a sequence), so
// that the next one is looked for at once.
std::string takeKey(Door& door, bool& tookByte) {
  std::string& typeAhead = door.terminal.typeAhead;
  tookByte = false;
  if (!typeAhead.empty()) {
    std::string key(1, typeAhead.front());
    typeAhead.erase(0, 1);
    return key;
  }
  watchCarrier(door);
  std::string key = door.keyboard.readKey();
  if (!key.empty()) return key;
  CallerInput& caller = door.terminal.callerInput;
  if (!caller.ready() && !door.state.localMode && door.link.hasInput()) {
    // A link that speaks UTF-8 to the caller has turned it into code page
    // 437 already.
    caller.feed(door.link.readByte(), !door.state.options.utf8);
    tookByte = true;
  }
  if (caller.ready()) return std::string(1, caller.take());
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

void echoAndStore(Door& door, std::string& line, const std::string& key) {
  // The echo comes first: a character typed into a full line is seen but
  // not kept.
  if (localCopyWanted(door.state)) door.console.print(key);
  if (!door.state.localMode) door.link.write(key);
  if (line.size() >= kLineLimit) return;
  line += key;
  door.terminal.answerOpen = true;
  watchCarrier(door);
}

void erase(Door& door, std::string& line) {
  if (line.empty()) return;
  line.pop_back();
  // The local screen takes back only what it was shown.
  if (localCopyWanted(door.state)) door.console.print(kLocalErase);
  if (!door.state.localMode) door.link.write(kRemoteErase);
}

// "a;b;c" keeps "a" as this line and queues "b" CR "c" CR for the next ones.
void splitAnswers(std::string& line, std::string& typeAhead) {
  const std::size_t first = line.find(';');
  if (first == std::string::npos) return;
  typeAhead += line.substr(first + 1);
  line.resize(first);
  std::replace(typeAhead.begin(), typeAhead.end(), ';', '\r');
  typeAhead += '\r';
  if (typeAhead.size() > kTypeAheadLimit) typeAhead.resize(kTypeAheadLimit);
}

// The line end; the answer is what was typed before the first ';'. It is
// told first: the line end that goes out may end the door (a hang-up, a
// signal, the time limit).
std::string endLine(Door& door, std::string& line, const AnswerEntered& entered) {
  if (entered) entered(line.substr(0, line.find(';')));
  emitText(door, "", LineEnd::closed);
  splitAnswers(line, door.terminal.typeAhead);
  return std::move(line);
}

}  // namespace

std::string editLine(Door& door, const AnswerEntered& entered) {
  const DoorState& s = door.state;
  std::string line;
  // The whole line has to be finished within the limit: typing does not
  // move the deadline.
  if (!s.config.idleLimitMinutes) throw RuntimeError(kOverflow);
  const float idleDeadline = door.visitSeconds.now(door.clock) + 60 * *s.config.idleLimitMinutes;
  for (;;) {
    pollEvents(door);
    const float now = door.visitSeconds.now(door.clock);
    if (now > idleDeadline && !s.localMode) logOff(door);
    bool tookByte = false;
    const std::string key = takeKey(door, tookByte);
    if (key.empty()) {
      if (tookByte) continue;
      // Nobody is left to answer a local visit: it ends as an idle one.
      if (s.localMode && door.keyboard.inputEnded()) logOff(door);
      waitForActivity(door.events, door.clock, door.console, kIdleCheckMillis);
      continue;
    }
    switch (classify(key)) {
      case KeyKind::kEnter:
        return endLine(door, line, entered);
      case KeyKind::kErase:
        erase(door, line);
        break;
      case KeyKind::kIgnored:
        break;
      case KeyKind::kCharacter:
        echoAndStore(door, line, key);
        break;
    }
  }
}

std::string ask(Door& door, Colour colour, std::string_view question,
                const AnswerEntered& entered) {
  printPrompt(door, question, colour);
  pollEvents(door);
  std::string answer = editLine(door, entered);
  pollEvents(door);
  return answer;
}

}  // namespace door
