// Measures the door on pseudo-terminals, as a caller and an operator would
// meet it, and prints each figure beside a plain reference program run the
// same way. Usage: door_figures BUILD_DIR [SECONDS_AT_PROMPT [ONE_FIGURE]]
// where ONE_FIGURE is start-up, echo, paging, memory or idle.
//        door_figures echo-line   (the reference echo program, on $KVRN_COM2)

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "e2e/door_session.h"
#include "e2e/door_setup.h"
#include "fakes/pseudo_terminal.h"

namespace {

using namespace door::e2e;
using SteadyClock = std::chrono::steady_clock;

constexpr std::string_view kMenuPrompt = "Your choice? ";
constexpr std::string_view kPause = "<Enter> Or <S> For Stop?>";
// The end of the main screen to an ANSI caller: the prompt, then the reset.
constexpr std::string_view kMenuScreenEnd = "Your choice? \x1b[0m";
constexpr int kPagedLines = 200'000;
constexpr int kPagingRounds = 5;
constexpr int kMenuPasses = 10'000;
constexpr int kDoorsAtOnce = 100;

double secondsBetween(SteadyClock::time_point from, SteadyClock::time_point to) {
  return std::chrono::duration<double>(to - from).count();
}

double cpuSeconds(const rusage& used) {
  const auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
  return seconds(used.ru_utime) + seconds(used.ru_stime);
}

// CPU time a running process has used, from the scheduler's nanosecond
// count where the kernel keeps one, else from the tick counts.
double cpuSeconds(pid_t pid) {
  std::ifstream schedstat("/proc/" + std::to_string(pid) + "/schedstat");
  long long nanos = 0;
  if (schedstat >> nanos) return nanos / 1e9;
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(stat, line);
  std::istringstream fields(line.substr(line.rfind(')') + 2));
  std::string field;
  long long ticks = 0;
  for (int i = 3; fields >> field && i <= 15; ++i) {
    if (i >= 14) ticks += std::stoll(field);
  }
  return static_cast<double>(ticks) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

// Peak resident memory of a running process, in KiB.
long peakResidentKiB(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
  }
  return -1;
}

// One field of /proc/PID/smaps_rollup, in KiB.
long rollupKiB(pid_t pid, std::string_view field) {
  std::ifstream rollup("/proc/" + std::to_string(pid) + "/smaps_rollup");
  std::string line;
  while (std::getline(rollup, line)) {
    if (line.rfind(field, 0) == 0 && line.size() > field.size() && line[field.size()] == ':') {
      return std::atol(line.c_str() + field.size() + 1);
    }
  }
  throw std::runtime_error("no " + std::string(field) + " in smaps_rollup");
}

// The caller's end of a line, read directly: no thread between the door's
// write and the clock.
class CallerEnd {
 public:
  explicit CallerEnd(int fd) : fd_(fd) {}

  void send(std::string_view bytes) {
    while (!bytes.empty()) {
      const ssize_t put = ::write(fd_, bytes.data(), bytes.size());
      if (put > 0) {
        bytes.remove_prefix(static_cast<std::size_t>(put));
        continue;
      }
      if (put < 0 && errno != EAGAIN && errno != EINTR) throw std::runtime_error("write failed");
      pollfd entry{fd_, POLLOUT, 0};
      ::poll(&entry, 1, 1000);
    }
  }
  // Reads what is there, waiting for at least one byte.
  std::string_view some(int patienceMillis = 20000) {
    pollfd entry{fd_, POLLIN, 0};
    if (::poll(&entry, 1, patienceMillis) <= 0) throw std::runtime_error("the line went quiet");
    const ssize_t got = ::read(fd_, buffer_, sizeof buffer_);
    if (got <= 0) throw std::runtime_error("the line closed");
    return {buffer_, static_cast<std::size_t>(got)};
  }
  // Everything up to and including the marker.
  std::string through(std::string_view marker) {
    std::string text;
    while (text.find(marker) == std::string::npos) text += some();
    return text;
  }
  // Reads until the marker has come count times.
  void until(std::string_view marker, int count = 1) {
    std::string window;
    while (count > 0) {
      window += some();
      for (auto at = window.find(marker); at != std::string::npos; at = window.find(marker)) {
        --count;
        window.erase(0, at + marker.size());
      }
      if (window.size() > marker.size()) window.erase(0, window.size() - marker.size());
    }
  }

 private:
  int fd_;
  char buffer_[65536];
};

// A profiler or tracer to run the door and the reference pager under, such
// as KVRN_BENCH_PREFIX="strace -c -o /tmp/{}.strace", where {} stands for
// the program's name.
const char* benchPrefix() {
  const char* prefix = std::getenv("KVRN_BENCH_PREFIX");
  return prefix && *prefix ? prefix : nullptr;
}

void runUnderPrefix(SessionSetup& setup) {
  const char* prefix = benchPrefix();
  if (!prefix) return;
  const std::string name = std::filesystem::path(setup.program).filename();
  std::istringstream words(prefix);
  std::vector<std::string> command;
  for (std::string word; words >> word;) {
    for (auto at = word.find("{}"); at != std::string::npos; at = word.find("{}")) {
      word.replace(at, 2, name);
    }
    command.push_back(word);
  }
  command.push_back(setup.program);
  command.insert(command.end(), setup.arguments.begin(), setup.arguments.end());
  setup.program = command.front();
  setup.arguments.assign(command.begin() + 1, command.end());
}

// The caller hangs up and the program ends on its own, so that a tracer
// around it has its say.
void hangUpAndWait(DoorSession& session) {
  session.hangUp();
  session.waitForExit();
}

SessionSetup benchVisit(const std::string& buildDir, const std::string& fileList = {},
                        bool ansi = false) {
  VisitFiles files;
  files.caller.ansi = ansi;
  files.config.idleMinutes = "60";
  files.config.allowedMinutes = "600";
  if (!fileList.empty()) files.fileList = fileList;
  SessionSetup setup;
  setup.program = buildDir + "/KVRN2";
  setup.files = doorFiles(files);
  setup.drainCaller = false;
  return setup;
}

struct Percentiles {
  double median;
  double p99;
};

Percentiles percentiles(std::vector<double> samples) {
  std::sort(samples.begin(), samples.end());
  return {samples[samples.size() / 2], samples[samples.size() * 99 / 100]};
}

const char* verdict(bool met) {
  return met ? "met" : "MISSED";
}

void idleCpu(const std::string& buildDir, int seconds) {
  DoorSession door(benchVisit(buildDir));
  CallerEnd caller(door.callerFd());
  caller.until(kMenuPrompt);
  const double before = cpuSeconds(door.pid());
  std::this_thread::sleep_for(std::chrono::seconds(seconds));
  const double used = cpuSeconds(door.pid()) - before;
  std::printf("CPU while waiting %d s at the menu prompt: %.4f s (target <= 0.01 s: %s)\n", seconds,
              used, verdict(used <= 0.01));
}

// One byte out and its echo back, in microseconds.
double roundTrip(CallerEnd& caller) {
  const auto sent = SteadyClock::now();
  caller.send("a");
  caller.some();
  return secondsBetween(sent, SteadyClock::now()) * 1e6;
}

std::string selfPath() {
  char path[4096];
  const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
  if (length <= 0) throw std::runtime_error("cannot find this program");
  return std::string(path, static_cast<std::size_t>(length));
}

void echoRoundTrip(const std::string& buildDir) {
  DoorSession door(benchVisit(buildDir));
  CallerEnd doorCaller(door.callerFd());
  doorCaller.until(kMenuPrompt);

  SessionSetup echoSetup;
  echoSetup.program = selfPath();
  echoSetup.arguments = {"echo-line"};
  echoSetup.drainCaller = false;
  DoorSession echo(echoSetup);
  CallerEnd echoCaller(echo.callerFd());
  echoCaller.until("R");

  // Turn about, so that both meet the machine in the same state.
  std::vector<double> doorSamples;
  std::vector<double> echoSamples;
  for (int i = 0; i < 4200; ++i) {
    const double doorTime = roundTrip(doorCaller);
    const double echoTime = roundTrip(echoCaller);
    if (i < 200) continue;
    doorSamples.push_back(doorTime);
    echoSamples.push_back(echoTime);
  }
  const Percentiles doorTimes = percentiles(doorSamples);
  const Percentiles echoTimes = percentiles(echoSamples);
  const double medianRatio = doorTimes.median / echoTimes.median;
  const double p99Ratio = doorTimes.p99 / echoTimes.p99;
  std::printf(
      "Echo round trip: door median %.1f us, p99 %.1f us; trivial echo median %.1f us, "
      "p99 %.1f us; ratio %.2f / %.2f (target <= 1.2: %s)\n",
      doorTimes.median, doorTimes.p99, echoTimes.median, echoTimes.p99, medianRatio, p99Ratio,
      verdict(medianRatio <= 1.2 && p99Ratio <= 1.2));
}

std::string fileList() {
  std::string text;
  text.reserve(kPagedLines * 64);
  char line[96];
  for (int i = 1; i <= kPagedLines; ++i) {
    std::snprintf(line, sizeof line, "ARCHIVE%06d.ZIP  %8d  Disk %03d  Files of the archive\r\n", i,
                  i * 37 % 9999991, i % 500);
    text += line;
  }
  return text;
}

// cat writing the same bytes into a raw pseudo-terminal.
void catReference(const std::string& bytes, double& cpu, double& wall) {
  char path[] = "/tmp/kvrn-bench-XXXXXX";
  const int fd = ::mkstemp(path);
  if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
    throw std::runtime_error("cannot write the reference file");
  }
  ::close(fd);
  door::fakes::PseudoTerminal line;
  line.makeRaw();
  const auto started = SteadyClock::now();
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(line.slave(), STDOUT_FILENO);
    ::execl("/bin/cat", "cat", path, static_cast<char*>(nullptr));
    ::_exit(127);
  }
  CallerEnd caller(line.master());
  for (std::size_t received = 0; received < bytes.size();) received += caller.some().size();
  wall = secondsBetween(started, SteadyClock::now());
  int status = 0;
  rusage used{};
  ::wait4(pid, &status, 0, &used);
  cpu = cpuSeconds(used);
  ::unlink(path);
}

// The door's main screen as an ANSI caller first gets it.
std::string firstScreen(const SessionSetup& setup) {
  DoorSession session(setup);
  std::string screen = CallerEnd(session.callerFd()).through(kMenuScreenEnd);
  hangUpAndWait(session);
  return screen;
}

struct PagingRun {
  double cpu = 0;
  double wall = 0;
  std::size_t bytes = 0;  // what the caller received from the choice to the main screen
};

// One showing of the file list to an ANSI caller, from the choice "2" to the
// main screen after it, every pause answered with Enter at once.
PagingRun pageThrough(const SessionSetup& setup) {
  DoorSession session(setup);
  CallerEnd caller(session.callerFd());
  caller.until(kMenuScreenEnd);

  PagingRun run;
  const double cpuBefore = cpuSeconds(session.pid());
  const auto started = SteadyClock::now();
  caller.send("2\r");
  const std::size_t keep = std::max(kPause.size(), kMenuScreenEnd.size());
  std::string window;
  for (bool paged = false; !paged;) {
    const std::string_view got = caller.some();
    run.bytes += got.size();
    window += got;
    for (auto at = window.find(kPause); at != std::string::npos; at = window.find(kPause)) {
      caller.send("\r");
      window.erase(0, at + kPause.size());
    }
    paged = window.find(kMenuScreenEnd) != std::string::npos;
    if (window.size() > keep) window.erase(0, window.size() - keep);
  }
  run.wall = secondsBetween(started, SteadyClock::now());
  run.cpu = cpuSeconds(session.pid()) - cpuBefore;
  hangUpAndWait(session);
  return run;
}

double median(std::vector<double> samples) {
  return percentiles(std::move(samples)).median;
}

// The door and a reference pager that does nothing but page (page_reference)
// take turns through the same harness on the same kind of line; cat writing
// the file list in one go is shown beside them.
void paging(const std::string& buildDir, const std::string& benchDir) {
  const std::string list = fileList();
  SessionSetup door = benchVisit(buildDir, list, /*ansi=*/true);
  runUnderPrefix(door);
  const std::string screen = firstScreen(door);

  SessionSetup reference;
  reference.program = benchDir + "/page_reference";
  reference.arguments = {"SCREEN", "FILES.LST"};
  reference.files = {{"SCREEN", screen}, {"FILES.LST", list}};
  reference.drainCaller = false;
  runUnderPrefix(reference);

  std::vector<double> doorCpu, doorWall, referenceCpu, referenceWall, catCpu, catWall;
  std::size_t doorBytes = 0;
  std::size_t referenceBytes = 0;
  // Under a profiler one turn is enough, and its times mean little.
  const int rounds = benchPrefix() ? 1 : kPagingRounds;
  for (int round = 0; round < rounds; ++round) {
    const PagingRun byDoor = pageThrough(door);
    const PagingRun byReference = pageThrough(reference);
    double cpu = 0;
    double wall = 0;
    catReference(list, cpu, wall);
    doorCpu.push_back(byDoor.cpu);
    doorWall.push_back(byDoor.wall);
    referenceCpu.push_back(byReference.cpu);
    referenceWall.push_back(byReference.wall);
    catCpu.push_back(cpu);
    catWall.push_back(wall);
    if (round > 0 && (byDoor.bytes != doorBytes || byReference.bytes != referenceBytes)) {
      throw std::runtime_error("paging sent a different number of bytes from one run to the next");
    }
    doorBytes = byDoor.bytes;
    referenceBytes = byReference.bytes;
  }
  if (doorBytes != referenceBytes) {
    throw std::runtime_error("the reference pager sent " + std::to_string(referenceBytes) +
                             " bytes where the door sent " + std::to_string(doorBytes) +
                             ": it no longer does the door's work");
  }
  const double cpuRatio = median(doorCpu) / median(referenceCpu);
  const double wallRatio = median(doorWall) / median(referenceWall);
  std::printf(
      "Paging %d lines (%zu bytes to the caller, medians of %d turns): door CPU %.3f s, wall "
      "%.3f s; reference pager CPU %.3f s, wall %.3f s; ratio CPU %.2f, wall %.2f (target <= "
      "1.3 / 1.2: %s); cat CPU %.3f s, wall %.3f s\n",
      kPagedLines, doorBytes, rounds, median(doorCpu), median(doorWall), median(referenceCpu),
      median(referenceWall), cpuRatio, wallRatio, verdict(cpuRatio <= 1.3 && wallRatio <= 1.2),
      median(catCpu), median(catWall));
}

void startUp(const std::string& buildDir) {
  std::vector<double> door;
  std::vector<double> trueTimes;
  for (int i = 0; i < 30; ++i) {
    DoorSession session(benchVisit(buildDir));
    CallerEnd(session.callerFd()).some();
    door.push_back(secondsBetween(session.startedAt(), SteadyClock::now()) * 1e3);

    const auto started = SteadyClock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::execl("/bin/true", "true", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::waitpid(pid, nullptr, 0);
    trueTimes.push_back(secondsBetween(started, SteadyClock::now()) * 1e3);
  }
  const double doorMedian = percentiles(door).median;
  const double trueMedian = percentiles(trueTimes).median;
  std::printf(
      "Start-up to the first byte of the main screen: median %.2f ms; spawning /bin/true: "
      "%.2f ms; ratio %.2f (target <= 2: %s)\n",
      doorMedian, trueMedian, doorMedian / trueMedian, verdict(doorMedian <= 2 * trueMedian));
}

void memory(const std::string& buildDir) {
  DoorSession door(benchVisit(buildDir));
  CallerEnd caller(door.callerFd());
  caller.until(kMenuPrompt);
  long afterHundred = 0;
  for (int pass = 0; pass < kMenuPasses; pass += 50) {
    caller.send(std::string(50, '\r'));
    caller.until(kMenuPrompt, 50);
    if (pass + 50 == 100) afterHundred = peakResidentKiB(door.pid());
  }
  const long afterAll = peakResidentKiB(door.pid());
  std::printf(
      "Peak resident memory: %.2f MiB after 100 menu passes, %.2f MiB after %d (target < 4 "
      "MiB and flat: %s)\n",
      afterHundred / 1024.0, afterAll / 1024.0, kMenuPasses,
      verdict(afterAll < 4096 && afterAll - afterHundred < 64));
}

// What one more door costs: its private dirty and its anonymous pages, with
// many doors waiting at the menu at once (their shared pages, the program
// and the libraries, cost the machine once). The two mostly name the same
// pages, so their sum is an upper bound.
void memoryPerDoor(const std::string& buildDir) {
  std::vector<std::unique_ptr<DoorSession>> doors;
  for (int i = 0; i < kDoorsAtOnce; ++i) {
    doors.push_back(std::make_unique<DoorSession>(benchVisit(buildDir)));
  }
  std::vector<double> privateDirty;
  std::vector<double> anonymous;
  for (const auto& door : doors) {
    CallerEnd(door->callerFd()).until(kMenuPrompt);
    privateDirty.push_back(static_cast<double>(rollupKiB(door->pid(), "Private_Dirty")));
    anonymous.push_back(static_cast<double>(rollupKiB(door->pid(), "Anonymous")));
  }
  const double dirty = median(privateDirty);
  const double anon = median(anonymous);
  std::printf(
      "Memory one more door costs, %d waiting at once: private dirty %.0f KiB, anonymous %.0f "
      "KiB, together at most %.0f KiB (target <= 512 KiB: %s)\n",
      kDoorsAtOnce, dirty, anon, dirty + anon, verdict(dirty + anon <= 512));
}

// The reference for the echo round trip: every byte read goes straight back.
int echoLine() {
  const char* path = std::getenv("KVRN_COM2");
  const int fd = path ? ::open(path, O_RDWR | O_NOCTTY) : -1;
  if (fd < 0) return 1;
  termios raw{};
  ::tcgetattr(fd, &raw);
  ::cfmakeraw(&raw);
  ::tcsetattr(fd, TCSANOW, &raw);
  if (::write(fd, "R", 1) != 1) return 1;  // ready: from now on only this program echoes
  char buffer[256];
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got <= 0) return 0;
    if (::write(fd, buffer, static_cast<std::size_t>(got)) != got) return 1;
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "echo-line") == 0) return echoLine();
  const std::string buildDir = std::filesystem::absolute(argc > 1 ? argv[1] : KVRN_BUILD_DIR);
  const int seconds = argc > 2 ? std::atoi(argv[2]) : 30;
  const std::string only = argc > 3 ? argv[3] : "";
  const auto wanted = [&](const char* name) { return only.empty() || only == name; };
  try {
    if (wanted("start-up")) startUp(buildDir);
    if (wanted("echo")) echoRoundTrip(buildDir);
    if (wanted("paging")) paging(buildDir, std::filesystem::path(selfPath()).parent_path());
    if (wanted("memory")) memory(buildDir);
    if (wanted("memory")) memoryPerDoor(buildDir);
    if (wanted("idle")) idleCpu(buildDir, seconds);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "door_figures: %s\n", error.what());
    return 1;
  }
  return 0;
}
