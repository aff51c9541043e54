#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "device/screen_model.h"
#include "platform/platform.h"

namespace door {

// How gtest shows the settings a link was opened with.
void PrintTo(const LineSettings& settings, std::ostream* out);

}  // namespace door

namespace door::fakes {

// Time that moves only when the door waits (or the test moves it). Actions
// scheduled for a moment run when the door's waiting reaches it.
class FakeClock : public Clock {
 public:
  // Sets the wall clock to show "hh:mm:ss" now; the steady clock does not
  // move. Before any time has passed it is the time of day at steady time 0.
  void setTimeOfDay(const std::string& hhmmss);
  // Steps the wall clock by the seconds (daylight saving, the clock set
  // right); the steady clock does not move.
  void stepTimeOfDay(int seconds);
  void advance(std::int64_t millis);
  // Runs the action once the steady clock reaches atMillis.
  void at(std::int64_t atMillis, std::function<void()> action);
  // Runs the action after the door's next wait begins, at the current time.
  void onNextWait(std::function<void()> action) { at(now_, std::move(action)); }

  int secondsOfDay() override;
  // The time of day as "hh:mm:ss".
  std::string clockText();
  std::int64_t steadyMillis() override { return now_; }
  // Moves time to the earlier of the next scheduled action and the wait's
  // end. A wait without end and without anything scheduled would never
  // return: it fails the test.
  void waitForInput(int maxWaitMillis) override;

  int waits() const { return waits_; }

 private:
  void runDue();

  std::int64_t now_ = 0;
  int startSeconds_ = 36000;
  std::multimap<std::int64_t, std::function<void()>> actions_;
  int waits_ = 0;
};

class FakeCallerLink : public CallerLink {
 public:
  void open(const LineSettings& settings) override;
  void close() override;
  void write(std::string_view bytes) override;
  bool hasInput() override;
  char readByte() override;
  bool isDoorsOwnTerminal(const std::string& portName) override {
    return !ownTerminalPort.empty() && portName == ownTerminalPort;
  }
  bool carrierPresent(const std::string& portName) override;
  bool carrierPresent(const std::string& portName, std::int64_t nowMillis) override {
    if (carrierSure && nowMillis < *carrierSure) return true;
    return carrierPresent(portName);
  }
  PortFacts describePort(const std::string&) override { return port; }
  void flush() override {}
  void setWriteDeadline(std::int64_t steadyMillis) override { writeDeadline = steadyMillis; }
  void lend() override { ++lends; }
  void takeBack() override { ++takeBacks; }
  int pollDescriptor() const override { return -1; }
  bool hasBufferedInput() const override { return isOpen && !incoming.empty(); }

  // Bytes as the caller will receive them.
  void feed(std::string_view bytes) { incoming.insert(incoming.end(), bytes.begin(), bytes.end()); }

  bool isOpen = false;
  std::vector<LineSettings> openedWith;
  std::string ownTerminalPort;  // the port that is the door's own terminal
  std::optional<std::int64_t> writeDeadline;
  int closes = 0;
  std::string sent;
  std::deque<char> incoming;
  bool carrier = true;
  std::vector<std::string> carrierQueries;
  std::optional<std::int64_t> carrierSure;  // the moment the link vouches until, if any
  PortFacts port{"/dev/ttyS1", PortFacts::Kind::serialPort, false, true, ""};
  bool failNextRead = false;  // a receive fault: error 57
  int lends = 0;
  int takeBacks = 0;
};

// The real screen model, plus everything printed in order ("\n" for each
// line end) for simple assertions.
// The operator's screen as its model, with everything printed kept in order.
class FakeConsole : public Console, public ScreenModel {
 public:
  void print(std::string_view text) override;
  void printLine(std::string_view text) override;
  void setColours(int foreground, int background) override {
    ScreenModel::setColours(foreground, background);
  }
  void moveToRow(int row) override { ScreenModel::moveToRow(row); }
  void padTo(int column) override { ScreenModel::padTo(column); }

  std::string transcript;
};

class FakeKeyboard : public Keyboard {
 public:
  std::string readKey() override;
  bool takeHotKey() override;
  void dropHotKeys() override { hotKeys = 0; }
  bool inputEnded() override { return atEnd && keys.empty(); }
  int pollDescriptor() const override { return -1; }
  bool hasBufferedInput() const override { return !keys.empty() || hotKeys > 0; }
  const std::int64_t* hotKeyQuietUntil() const override {
    return hotKeyQuiet ? &*hotKeyQuiet : nullptr;
  }

  // Each character of the text as one key.
  void type(std::string_view text);
  // A key without a character: code 0, then the scan code.
  void pressScanCode(unsigned char scanCode) {
    keys.push_back(std::string(1, '\0') + char(scanCode));
  }
  void pressF8() { ++hotKeys; }

  std::deque<std::string> keys;
  int hotKeys = 0;
  bool atEnd = false;                       // the keys typed are the last ones
  std::optional<std::int64_t> hotKeyQuiet;  // kept by no keyboard unless set
};

// Files in memory. Names match without regard to case, an exact match
// first, as on the real platform.
class FakeFiles : public Files {
 public:
  std::unique_ptr<InputFile> openForReading(const std::string& name) override;
  std::unique_ptr<OutputFile> openForWriting(const std::string& name) override;
  std::unique_ptr<OutputFile> openForAppending(const std::string& name) override;
  DropRecordBytes readRecord(const std::string& name, int n) override;
  std::optional<std::string> findFile(const std::string& name) override;
  void remove(const std::string& name) override;
  std::string directoryName() override { return directory; }

  // The stored name a door's name finds, or the name itself.
  std::string resolve(const std::string& name) const;
  bool exists(const std::string& name) const { return contents.count(resolve(name)) > 0; }

  std::map<std::string, std::string> contents;
  std::string directory = "/srv/door";   // where they are
  std::set<std::string> directories;     // names that are directories
  std::set<std::string> failingCloses;   // closing these after writing is error 61
  std::set<std::string> failingRemoves;  // deleting these is error 70
  // Each file deleted, with what it held then, in order.
  std::vector<std::pair<std::string, std::string>> removed;
};

// Starts nothing: records each program's words and runs the test's action
// in its place.
class FakeProgramRunner : public ProgramRunner {
 public:
  ProgramEnd runProgram(const ProgramRun& run) override;

  std::vector<std::vector<std::string>> runs;
  // Whether each run was given a way to tell that the caller hung up.
  std::vector<bool> watchedCaller;
  // What the program does; its result is the exit status.
  std::function<int(const std::vector<std::string>&)> onRun;
  // What the program's end says besides its status (endedBy, output).
  ProgramEnd end;
  // Programs that cannot be started (error 53).
  std::set<std::string> missing;
  // Whether each run was to go on without the door at once.
  std::vector<bool> leftAtOnce;
  // Whether each run had its grace from its start (nobody waiting).
  std::vector<bool> gracedAtOnce;
  // The last run's report for after the door has gone, for the test to
  // call as the keeper would.
  std::function<void(const ProgramEnd&)> endAfterDoor;
};

class FakeProgramEnv : public ProgramEnv {
 public:
  std::vector<std::string> arguments() override { return args; }
  std::string variable(const std::string& name) override;
  bool terminationRequested() override { return terminating(); }
  std::string_view endSignal() override { return terminating() ? signal : std::string_view(); }

  std::vector<std::string> args;
  std::map<std::string, std::string> variables;
  bool terminate = false;
  // The signal comes once this holds, looked at whenever the door asks.
  std::function<bool()> terminateWhen;
  std::string signal = "SIGTERM";  // the signal that terminate stands for

 private:
  bool terminating() {
    if (!terminate && terminateWhen && terminateWhen()) terminate = true;
    return terminate;
  }
};

// The log in memory: the lines appended, or the fault each call reports.
class FakeLogFile : public LogFile {
 public:
  std::string open(const std::string& path) override;
  std::string appendLine(std::string_view line) override;
  std::string timeStamp() override { return "2026-12-23 10:00:00"; }
  long processId() override { return 4711; }

  std::string openFault;    // what open reports
  std::string appendFault;  // what every append reports
  // How many appends, from the next one on, are not taken (a stalled
  // reader) before the log takes lines again.
  std::size_t appendsRefused = 0;
  std::vector<std::string> opened;
  std::vector<std::string> lines;
};

// The system log in memory: each message with its priority.
class FakeSystemLog : public SystemLog {
 public:
  void report(Priority priority, std::string_view message) override {
    messages.emplace_back(priority, message);
  }
  // The messages alone, for simple assertions.
  std::vector<std::string> texts() const {
    std::vector<std::string> out;
    for (const auto& [priority, text] : messages) out.push_back(text);
    return out;
  }

  std::vector<std::pair<Priority, std::string>> messages;
};

// UNSENT.LOG kept among the fake files, so that a test reads and fails
// it as any other file ("UNSENT.LOG" in contents and failingCloses).
class FakeUnsentLog : public UnsentLog {
 public:
  explicit FakeUnsentLog(FakeFiles& files) : files_(files) {}
  void appendRequest(const std::string& line) override;
  std::vector<std::string> requests() override;
  bool takeOutRequest(const std::string& line) override;
  bool claimForResend() override { return !resendRunsElsewhere; }

  bool resendRunsElsewhere = false;

 private:
  FakeFiles& files_;
};

// One set of fake devices.
struct FakePlatform {
  FakeCallerLink link;
  FakeConsole console;
  FakeKeyboard keyboard;
  FakeClock clock;
  FakeFiles files;
  FakeProgramRunner runner;
  FakeProgramEnv env;
  FakeLogFile log;
  FakeSystemLog systemLog;
  FakeUnsentLog unsent{files};

  Platform devices() {
    return Platform{link, console, keyboard, clock, files, runner, env, log, systemLog, unsent};
  }
};

}  // namespace door::fakes
