#include "e2e/door_setup.h"

#include <cstdio>

namespace door::e2e {

std::map<std::string, std::string> doorFiles(const VisitFiles& visit) {
  return {
      {"KVRN.CFG", configText(visit.config)},
      {"MAIN.MNU", menuText(visit.menu)},
      {visit.config.dropFile, dropRecord(visit.caller)},
      {"HELP.INF", visit.help},
      {"FILES.LST", visit.fileList},
      {"KVRN3.BAT", kRecordingBatch},
  };
}

std::string numberedLines(const std::string& name, int count) {
  std::string text;
  char line[64];
  for (int i = 1; i <= count; ++i) {
    std::snprintf(line, sizeof line, "%s %05d\r\n", name.c_str(), i);
    text += line;
  }
  return text;
}

}  // namespace door::e2e
