#include "fakes/fake_platform.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

#include "core/letter_case.h"
#include "fakes/memory_file.h"
#include "platform/errors.h"

namespace door {

void PrintTo(const LineSettings& settings, std::ostream* out) {
  *out << settings.portName << " at ";
  if (settings.bitsPerSecond) {
    *out << *settings.bitsPerSecond;
  } else {
    *out << "the speed it has";
  }
  if (settings.utf8) *out << ", UTF-8";
}

}  // namespace door

namespace door::fakes {

void FakeClock::setTimeOfDay(const std::string& hhmmss) {
  int h = 0, m = 0, s = 0;
  std::sscanf(hhmmss.c_str(), "%d:%d:%d", &h, &m, &s);
  startSeconds_ = static_cast<int>(((h * 3600 + m * 60 + s) - now_ / 1000) % 86400 + 86400) % 86400;
}

void FakeClock::stepTimeOfDay(int seconds) {
  startSeconds_ = ((startSeconds_ + seconds) % 86400 + 86400) % 86400;
}

void FakeClock::advance(std::int64_t millis) {
  now_ += millis;
  runDue();
}

void FakeClock::at(std::int64_t atMillis, std::function<void()> action) {
  actions_.emplace(atMillis, std::move(action));
}

int FakeClock::secondsOfDay() {
  return static_cast<int>((startSeconds_ + now_ / 1000) % 86400);
}

std::string FakeClock::clockText() {
  const int seconds = secondsOfDay();
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", seconds / 3600, seconds / 60 % 60,
                seconds % 60);
  return text;
}

void FakeClock::waitForInput(int maxWaitMillis) {
  if (++waits_ > 10'000'000) throw std::logic_error("the door waited ten million times");
  std::int64_t until = maxWaitMillis < 0 ? INT64_MAX : now_ + maxWaitMillis;
  if (!actions_.empty()) until = std::min(until, std::max(now_, actions_.begin()->first));
  if (until == INT64_MAX) throw std::logic_error("the door waits for ever with nothing to come");
  now_ = until;
  runDue();
}

void FakeClock::runDue() {
  while (!actions_.empty() && actions_.begin()->first <= now_) {
    auto action = std::move(actions_.begin()->second);
    actions_.erase(actions_.begin());
    action();
  }
}

void FakeCallerLink::open(const LineSettings& settings) {
  isOpen = true;
  openedWith.push_back(settings);
}

void FakeCallerLink::close() {
  if (!isOpen) return;
  isOpen = false;
  ++closes;
}

void FakeCallerLink::write(std::string_view bytes) {
  if (isOpen) sent.append(bytes);
}

bool FakeCallerLink::hasInput() {
  return isOpen && !incoming.empty();
}

char FakeCallerLink::readByte() {
  if (failNextRead) {
    failNextRead = false;
    throw RuntimeError(kDeviceIoError);
  }
  if (incoming.empty()) throw RuntimeError(kDeviceIoError);
  const char byte = incoming.front();
  incoming.pop_front();
  return byte;
}

bool FakeCallerLink::carrierPresent(const std::string& portName) {
  carrierQueries.push_back(portName);
  return portName != "COM0" && carrier;
}

void FakeConsole::print(std::string_view text) {
  transcript.append(text);
  ScreenModel::print(text);
}

void FakeConsole::printLine(std::string_view text) {
  // The model may print the text through print: record it once.
  const std::size_t before = transcript.size();
  ScreenModel::printLine(text);
  transcript.resize(before);
  transcript.append(text);
  transcript += '\n';
}

std::string FakeKeyboard::readKey() {
  if (keys.empty()) return {};
  std::string key = keys.front();
  keys.pop_front();
  return key;
}

bool FakeKeyboard::takeHotKey() {
  if (hotKeys == 0) return false;
  --hotKeys;
  return true;
}

void FakeKeyboard::type(std::string_view text) {
  for (char c : text) keys.emplace_back(1, c);
}

namespace {

class MemoryOutput : public OutputFile {
 public:
  MemoryOutput(std::string& target, std::string name, bool failClose)
      : target_(target), name_(std::move(name)), failClose_(failClose) {}
  void write(std::string_view bytes) override { target_.append(bytes); }
  void close() override {
    if (failClose_) throw RuntimeError(kDiskFull, name_);
  }

 private:
  std::string& target_;
  std::string name_;
  bool failClose_;
};

}  // namespace

std::string FakeFiles::resolve(const std::string& name) const {
  if (contents.count(name) || directories.count(name)) return name;
  for (const auto& [stored, bytes] : contents) {
    if (sameIgnoringCase(stored, name)) return stored;
  }
  for (const auto& stored : directories) {
    if (sameIgnoringCase(stored, name)) return stored;
  }
  return name;
}

std::unique_ptr<InputFile> FakeFiles::openForReading(const std::string& name) {
  const std::string stored = resolve(name);
  if (directories.count(stored)) throw RuntimeError(kPathFileAccessError, name);
  auto found = contents.find(stored);
  if (found == contents.end()) throw RuntimeError(kFileNotFound, name);
  return std::make_unique<MemoryFile>(found->second);
}

std::unique_ptr<OutputFile> FakeFiles::openForWriting(const std::string& name) {
  const std::string stored = resolve(name);
  if (directories.count(stored)) throw RuntimeError(kPathFileAccessError, name);
  contents[stored].clear();
  return std::make_unique<MemoryOutput>(contents[stored], name, failingCloses.count(stored) > 0);
}

std::unique_ptr<OutputFile> FakeFiles::openForAppending(const std::string& name) {
  const std::string stored = resolve(name);
  if (directories.count(stored)) throw RuntimeError(kPathFileAccessError, name);
  return std::make_unique<MemoryOutput>(contents[stored], name, failingCloses.count(stored) > 0);
}

DropRecordBytes FakeFiles::readRecord(const std::string& name, int n) {
  const std::string stored = resolve(name);
  if (directories.count(stored)) throw RuntimeError(kPathFileAccessError, name);
  const std::string& bytes = contents[stored];
  DropRecordBytes record{};
  const std::size_t start = static_cast<std::size_t>(n - 1) * record.size();
  for (std::size_t i = 0; i < record.size() && start + i < bytes.size(); ++i) {
    record[i] = bytes[start + i];
  }
  return record;
}

std::optional<std::string> FakeFiles::findFile(const std::string& name) {
  const std::string stored = resolve(name);
  if (contents.count(stored) == 0) return std::nullopt;
  return stored;
}

void FakeFiles::remove(const std::string& name) {
  const auto found = contents.find(resolve(name));
  if (found == contents.end()) return;
  if (failingRemoves.count(found->first)) throw RuntimeError(kPermissionDenied, name);
  removed.emplace_back(found->first, found->second);
  contents.erase(found);
}

ProgramEnd FakeProgramRunner::runProgram(const ProgramRun& run) {
  const std::vector<std::string>& argv = run.argv;
  if (missing.count(argv.at(0))) throw RuntimeError(kFileNotFound, argv[0]);
  runs.push_back(argv);
  watchedCaller.push_back(static_cast<bool>(run.callerGone));
  leftAtOnce.push_back(run.leaveAtOnce);
  gracedAtOnce.push_back(run.graceAtOnce);
  endAfterDoor = run.endAfterDoor;
  ProgramEnd result = end;
  result.exitStatus = onRun ? onRun(argv) : end.exitStatus;
  if (run.leaveAtOnce) result.goesOn = true;
  return result;
}

std::string FakeProgramEnv::variable(const std::string& name) {
  const auto found = variables.find(name);
  return found == variables.end() ? std::string() : found->second;
}

std::string FakeLogFile::open(const std::string& path) {
  opened.push_back(path);
  return openFault;
}

std::string FakeLogFile::appendLine(std::string_view line) {
  if (!appendFault.empty()) return appendFault;
  if (appendsRefused > 0) {
    --appendsRefused;
    return "not taking lines now";
  }
  lines.emplace_back(line);
  return "";
}

void FakeUnsentLog::appendRequest(const std::string& line) {
  const std::unique_ptr<OutputFile> file = files_.openForAppending("UNSENT.LOG");
  file->write(line + "\r\n");
  file->close();
}

std::vector<std::string> FakeUnsentLog::requests() {
  std::vector<std::string> lines;
  if (!files_.exists("UNSENT.LOG")) return lines;
  const std::string& bytes = files_.contents[files_.resolve("UNSENT.LOG")];
  for (std::size_t start = 0; start < bytes.size();) {
    const std::size_t end = std::min(bytes.find("\r\n", start), bytes.size());
    if (end > start) lines.push_back(bytes.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

bool FakeUnsentLog::takeOutRequest(const std::string& line) {
  std::vector<std::string> lines = requests();
  const auto found = std::find(lines.begin(), lines.end(), line);
  if (found == lines.end()) return false;
  lines.erase(found);
  std::string rest;
  for (const std::string& kept : lines) rest += kept + "\r\n";
  files_.contents[files_.resolve("UNSENT.LOG")] = rest;
  return true;
}

}  // namespace door::fakes
