#include "platform/linux_clock.h"

#include <poll.h>
#include <sys/epoll.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "platform/monotonic_millis.h"

namespace door {

LinuxClock::LinuxClock(std::vector<Pollable*> watched, int wakeFd)
    : watched_(std::move(watched)),
      wakeFd_(wakeFd),
      watching_(watched_.size() + 1, -1),
      shown_(watching_.size()) {}

LinuxClock::~LinuxClock() {
  if (epoll_ >= 0) ::close(epoll_);
}

// Asked for at every status line (each menu pass, each page of a text):
// the local time is worked out once a second.
int LinuxClock::secondsOfDay() {
  const time_t now = ::time(nullptr);
  if (now == shownSecond_) return secondsOfDay_;
  tm local{};
  ::localtime_r(&now, &local);
  secondsOfDay_ = local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec;
  shownSecond_ = now;
  return secondsOfDay_;
}

std::int64_t LinuxClock::steadyMillis() {
  return monotonicMillis();
}

void LinuxClock::waitForInput(int maxWaitMillis) {
  for (Pollable* device : watched_) device->beforeWait();
  int timeout = maxWaitMillis;
  for (const Pollable* device : watched_) {
    if (device->hasBufferedInput()) {
      for (Pollable* each : watched_) each->afterWait(true);
      return;
    }
    const int limit = device->pollTimeoutMillis();
    if (limit >= 0 && (timeout < 0 || limit < timeout)) timeout = limit;
  }
  bool inSet = epoll_ >= 0 || (epoll_ = ::epoll_create1(EPOLL_CLOEXEC)) >= 0;
  for (std::size_t slot = 0; inSet && slot < watched_.size(); ++slot) {
    inSet = watch(slot, watched_[slot]->pollDescriptor());
  }
  inSet = inSet && watch(watched_.size(), wakeFd_);

  std::vector<char>& shown = shown_;
  std::fill(shown.begin(), shown.end(), 0);
  bool told = false;
  if (inSet) {
    epoll_event events[8];
    const int count = ::epoll_wait(epoll_, events, 8, timeout);
    told = count >= 0;
    for (int i = 0; i < count; ++i) shown[events[i].data.u32] = true;
  } else {
    // Without a set (no descriptor left for one) the wait is a plain poll.
    std::vector<pollfd> entries;
    for (const Pollable* device : watched_)
      entries.push_back({device->pollDescriptor(), POLLIN, 0});
    entries.push_back({wakeFd_, POLLIN, 0});
    told = ::poll(entries.data(), entries.size(), timeout) >= 0;
    for (std::size_t i = 0; i < entries.size(); ++i) shown[i] = entries[i].revents != 0;
  }
  // A signal ends the wait early (EINTR): the door then looks at its flag.
  for (std::size_t i = 0; i < watched_.size(); ++i) watched_[i]->afterWait(!told || shown[i]);
  if (!told || shown.back()) drainWakeDescriptor();
}

// Puts fd in the set for the slot, in place of what it had. A device hands
// over the same descriptor from wait to wait; the set changes only when it
// hands over another one or none.
bool LinuxClock::watch(std::size_t slot, int fd) {
  int& watching = watching_[slot];
  if (fd == watching) return true;
  if (watching >= 0) ::epoll_ctl(epoll_, EPOLL_CTL_DEL, watching, nullptr);
  watching = -1;
  if (fd < 0) return true;
  epoll_event event{};
  event.events = EPOLLIN;
  event.data.u32 = static_cast<std::uint32_t>(slot);
  if (::epoll_ctl(epoll_, EPOLL_CTL_ADD, fd, &event) != 0) return false;
  watching = fd;
  return true;
}

// The termination flag stays with the program; the pipe only wakes the
// wait, and must not keep every later wait from blocking.
void LinuxClock::drainWakeDescriptor() {
  if (wakeFd_ < 0) return;
  char bytes[64];
  while (::read(wakeFd_, bytes, sizeof bytes) > 0) {
  }
}

}  // namespace door
