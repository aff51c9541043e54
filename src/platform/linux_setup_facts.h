#pragma once

#include "platform/setup_facts.h"

namespace door {

class LinuxSetupFacts : public SetupFacts {
 public:
  std::string currentDirectory() override;
  std::string variable(const std::string& name) override;
  bool canRun(const std::string& program) override;
  bool canCreate(const std::string& name) override;
  bool isLink(const std::string& name) override;
  bool isDirectory(const std::string& path) override;
  bool canWriteIn(const std::string& directory) override;
  std::vector<std::string> namesIgnoringCase(const std::string& name) override;
  std::string shellSyntaxError(const std::string& shell, const std::string& file) override;
};

}  // namespace door
