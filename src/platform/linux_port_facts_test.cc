#include "platform/linux_port_facts.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "fakes/pseudo_terminal.h"
#include "fakes/scratch_directory.h"

namespace door {
namespace {

using Kind = PortFacts::Kind;

TEST(LinuxPortFactsTest, WhatEachKindOfPortLeadsTo) {
  const auto notOwn = [](int) { return false; };
  const fakes::ScratchDirectory scratch("kvrn-port");
  const std::string directory = scratch.string();
  const std::string file = directory + "/plain.txt";
  std::ofstream(file) << "not a device";
  fakes::PseudoTerminal pty;
  ::setenv("KVRN_COM3", pty.slavePath().c_str(), 1);

  const struct {
    std::string portName;
    std::string device;
    Kind kind;
    bool carrier;
  } cases[] = {
      {"COM0", "", Kind::none, false},
      {"COM3", pty.slavePath(), Kind::pseudoTerminal, true},
      {pty.slavePath(), pty.slavePath(), Kind::pseudoTerminal, true},
      {"/dev/ttyKVRN9", "/dev/ttyKVRN9", Kind::missing, false},
      {"/dev/null", "/dev/null", Kind::notTerminal, false},
      {file, file, Kind::notTerminal, false},
      {directory, directory, Kind::unopenable, false},
  };
  for (const auto& c : cases) {
    const PortFacts facts = linuxPortFacts(c.portName, notOwn);
    EXPECT_EQ(facts.device, c.device) << c.portName;
    EXPECT_EQ(facts.kind, c.kind) << c.portName;
    EXPECT_EQ(facts.carrier, c.carrier) << c.portName;
    EXPECT_FALSE(facts.ownTerminal) << c.portName;
  }
  EXPECT_TRUE(linuxPortFacts("COM3", [](int) { return true; }).ownTerminal);
  EXPECT_EQ(linuxPortFacts("/dev/ttyKVRN9", notOwn).problem, "No such file or directory");
  EXPECT_EQ(linuxPortFacts(directory, notOwn).problem, "Is a directory");

  // Once the far end hangs up, the pseudo-terminal has no carrier.
  pty.closeMaster();
  EXPECT_FALSE(linuxPortFacts("COM3", notOwn).carrier);
  ::unsetenv("KVRN_COM3");
}

}  // namespace
}  // namespace door
