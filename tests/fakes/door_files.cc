#include "fakes/door_files.h"

#include <fstream>
#include <sstream>

namespace door::fakes {
namespace {

void place(std::string& record, std::size_t offset, const std::string& text, std::size_t width) {
  record.replace(offset, width, (text + std::string(width, ' ')).substr(0, width));
}

}  // namespace

std::string dropRecord(const CallerRecord& caller) {
  std::string record(128, ' ');
  place(record, 0, caller.displayFlag, 2);
  record[11] = caller.ansi ? 'Y' : 'N';
  place(record, 18, caller.rate, 5);
  place(record, 84, caller.name, 25);
  return record;
}

std::string configText(const ConfigItems& items) {
  return items.dropFile + "\r\n" + items.port + "\r\n" + items.bbsName + "\r\n" +
         items.idleMinutes + "\r\n" + items.allowedMinutes + "\r\n";
}

std::string menuText(const MenuLines& menu) {
  std::string text;
  for (const auto& line : menu.lines) text += line + "\r\n";
  return text;
}

std::string fileText(const std::filesystem::path& path) {
  std::ostringstream text;
  text << std::ifstream(path, std::ios::binary).rdbuf();
  return text.str();
}

}  // namespace door::fakes
