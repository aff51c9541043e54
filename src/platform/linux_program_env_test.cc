#include "platform/linux_program_env.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>

namespace door {
namespace {

TEST(LinuxProgramEnvTest, ArgumentsAreThoseAfterTheProgramsName) {
  const struct {
    std::vector<std::string> argv;
    std::vector<std::string> arguments;
  } cases[] = {
      {{"KVRN2"}, {}},
      {{"KVRN2", "/C=2400"}, {"/C=2400"}},
      {{"KVRN2", "/c", "x  y", "", "--drop-file"}, {"/c", "x  y", "", "--drop-file"}},
  };
  for (const auto& c : cases) {
    std::vector<char*> argv;
    for (const std::string& a : c.argv) argv.push_back(const_cast<char*>(a.c_str()));
    LinuxProgramEnv env(static_cast<int>(argv.size()), argv.data());
    EXPECT_EQ(env.arguments(), c.arguments);
  }
}

TEST(LinuxProgramEnvTest, HangUpAndTerminateRequestTheEndAndWakeTheDoor) {
  for (const int signal : {SIGHUP, SIGTERM}) {
    char name[] = "KVRN1";
    char* argv[] = {name};
    LinuxProgramEnv env(1, argv);
    EXPECT_FALSE(env.terminationRequested());
    ASSERT_EQ(::raise(signal), 0);
    EXPECT_TRUE(env.terminationRequested()) << signal;
    pollfd entry{env.wakeDescriptor(), POLLIN, 0};
    EXPECT_EQ(::poll(&entry, 1, 0), 1) << signal;
  }
}

TEST(LinuxProgramEnvTest, BrokenPipesAreIgnoredWhileItLives) {
  struct sigaction before {};
  ::sigaction(SIGPIPE, nullptr, &before);
  {
    char name[] = "KVRN1";
    char* argv[] = {name};
    LinuxProgramEnv env(1, argv);
    struct sigaction during {};
    ::sigaction(SIGPIPE, nullptr, &during);
    EXPECT_EQ(during.sa_handler, SIG_IGN);
    ASSERT_EQ(::raise(SIGPIPE), 0);
  }
  struct sigaction after {};
  ::sigaction(SIGPIPE, nullptr, &after);
  EXPECT_EQ(after.sa_handler, before.sa_handler);
}

}  // namespace
}  // namespace door
