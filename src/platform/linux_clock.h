#pragma once

#include <time.h>

#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/pollable.h"

namespace door {

class LinuxClock : public Clock {
 public:
  // Waits watch the devices and wakeFd (readable when a termination signal
  // came).
  LinuxClock(std::vector<Pollable*> watched, int wakeFd);
  ~LinuxClock() override;
  LinuxClock(const LinuxClock&) = delete;
  LinuxClock& operator=(const LinuxClock&) = delete;

  int secondsOfDay() override;
  std::int64_t steadyMillis() override;
  void waitForInput(int maxWaitMillis) override;

 private:
  void drainWakeDescriptor();
  bool watch(std::size_t slot, int fd);

  std::vector<Pollable*> watched_;
  int wakeFd_;
  // The descriptors waited on are kept in one epoll set from wait to wait,
  // so a wait costs the kernel one descriptor however many devices there
  // are. watching_ holds what the set has for each device, then the wake
  // descriptor; -1 for none.
  int epoll_ = -1;
  std::vector<int> watching_;
  // Which of them a wait found ready, in the same order; kept for the next.
  std::vector<char> shown_;
  time_t shownSecond_ = -1;  // the second secondsOfDay_ holds
  int secondsOfDay_ = 0;
};

}  // namespace door
