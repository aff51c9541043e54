#include "startup/serial_setup.h"

#include <algorithm>
#include <optional>

#include "core/door.h"
#include "core/numbers.h"
#include "core/visit_log.h"
#include "device/cp437.h"
#include "startup/drop_file.h"
#include "startup/port_report.h"

namespace door {
namespace {

// Long enough for the operator to read the notice.
constexpr int kLocalNoticeMillis = 1000;

// The rate the link is opened with. On the door's own terminal a rate text
// that is no number (a connection type, a missing record) asks for none:
// the line keeps the speed the BBS gave it.
std::optional<std::uint32_t> rateToSet(const std::string& baudText, bool ownTerminal) {
  if (ownTerminal && numericValue(baudText) < 1) return std::nullopt;
  return lineRate(baudText);
}

// The drop file's rate in quotes, '"' and '\' and control codes escaped;
// its other characters still code page 437.
std::string quotedRate(const std::string& baudText) {
  std::string quoted = "\"";
  for (const char c : baudText) {
    if (c == '"' || c == '\\') quoted += '\\';
    quoted += c;
  }
  return withControlsEscaped(quoted + "\"");
}

// Why the visit goes local, in code page 437 for the operator's screen:
// the port that cannot hold a caller or has no carrier, the rate that is
// none, the drop file that is not there. Empty when COM0 or the drop
// file's local log-on asked for local mode.
std::string unaskedLocalModeReason(const DoorState& s, CallerLink& link,
                                   const LocalModeCauses& causes) {
  if (causes.com0 || !causes.any() || s.caller.baudText == kLocalRateText) return "";
  std::string reason;
  const auto add = [&reason](const std::string& part) {
    reason += (reason.empty() ? "" : "; ") + part;
  };
  if (causes.noCarrier) {
    const PortFacts facts = link.describePort(s.config.portName);
    const std::string port = withControlsEscaped(portLabel(s.config.portName, facts));
    const std::string problem = portProblem(facts);
    add(problem.empty() ? "no carrier on " + port : port + " " + withControlsEscaped(problem));
  }
  if (causes.noRate) {
    add(s.caller.dropFileMissing
            ? "no drop file " + withControlsEscaped(s.config.dropFilePath)
            : "the drop file's rate " + quotedRate(s.caller.baudText) + " is no rate");
  }
  return reason;
}

// An unasked-for local mode stays on the operator's screen as long as the
// COM0 notice; under a BBS it means that a caller, if one is there, got
// no line and the operator's screen has the visit, so the system log is
// told too.
void tellLocalModeReason(Door& door, const std::string& reason) {
  door.keyboard.startReading();
  door.console.printLine(" Local Mode: " + reason);
  door.state.localModeReason = utf8FromCp437(reason);
  reportToSystemLog(door.systemLog, door.state.caller.node, SystemLog::Priority::warning,
                    "local mode in " + withControlsEscaped(door.files.directoryName()) + ": " +
                        door.state.localModeReason);
}

}  // namespace

std::uint32_t lineRate(const std::string& baudText) {
  // Past the largest rate a port takes the exact value no longer matters.
  constexpr std::uint32_t kBeyondEveryRate = 10'000'000;
  std::uint32_t value = 0;
  bool anyDigit = false;
  for (const char c : baudText) {
    if (c == ' ' || c == '\0') continue;
    if (c < '0' || c > '9') return 0;
    anyDigit = true;
    value =
        std::min<std::uint32_t>(value * 10 + static_cast<std::uint32_t>(c - '0'), kBeyondEveryRate);
  }
  return anyDigit ? value : 0;
}

LocalModeCauses localModeCauses(bool ownTerminal, bool carrier, float rate,
                                const std::string& portName) {
  // A person is on the door's own terminal, whatever the drop file says.
  return {.noCarrier = !ownTerminal && !carrier,
          .noRate = !ownTerminal && rate < 1,
          .com0 = portName == "COM0"};
}

ModeDecision decideLocalMode(CallerLink& link, const DoorState& state) {
  const std::string& port = state.config.portName;
  ModeDecision mode;
  mode.ownTerminal = link.isDoorsOwnTerminal(port);
  mode.causes = localModeCauses(mode.ownTerminal, mode.ownTerminal || link.carrierPresent(port),
                                numericValue(state.caller.baudText), state.config.portName);
  mode.local = mode.causes.any();
  return mode;
}

void beginMode(Door& door, const ModeDecision& mode) {
  const DoorState& state = door.state;
  const std::string reason = unaskedLocalModeReason(door.state, door.link, mode.causes);
  if (!reason.empty()) {
    tellLocalModeReason(door, reason);
    pauseServingEvents(door, kLocalNoticeMillis);
  }
  if (mode.causes.com0) {
    door.keyboard.startReading();
    door.console.printLine(" Local Mode");
    pauseServingEvents(door, kLocalNoticeMillis);
  }
  if (!mode.local) {
    door.link.close();
    door.link.open({state.config.portName, rateToSet(state.caller.baudText, mode.ownTerminal),
                    state.options.utf8});
  }
  door.keyboard.startReading();
}

}  // namespace door
