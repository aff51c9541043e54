#include "platform/file_name_lookup.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <optional>

namespace door {
namespace {

struct SplitName {
  std::string directory;  // with its trailing slash, empty for the current one
  std::string entry;
};

SplitName split(const std::string& name) {
  const std::size_t slash = name.rfind('/');
  if (slash == std::string::npos) return {"", name};
  return {name.substr(0, slash + 1), name.substr(slash + 1)};
}

// Hands each entry of the directory that matches ignoring case to the
// action; nothing when the directory cannot be read.
template <typename Action>
void forEachMatch(const SplitName& split, Action action) {
  DIR* directory = ::opendir(split.directory.empty() ? "." : split.directory.c_str());
  if (directory == nullptr) return;
  while (const dirent* entry = ::readdir(directory)) {
    if (::strcasecmp(entry->d_name, split.entry.c_str()) == 0) action(entry->d_name);
  }
  ::closedir(directory);
}

// Of several entries that differ only in case, the first in byte order wins,
// so the same directory always gives the same answer.
std::optional<std::string> matchingEntry(const SplitName& split) {
  std::optional<std::string> best;
  forEachMatch(split, [&](const char* entry) {
    if (!best || entry < *best) best = entry;
  });
  return best;
}

}  // namespace

std::string findIgnoringCase(const std::string& name) {
  struct stat status;
  if (::lstat(name.c_str(), &status) == 0) return name;
  const SplitName parts = split(name);
  if (parts.entry.empty()) return name;
  const std::optional<std::string> entry = matchingEntry(parts);
  return entry ? parts.directory + *entry : name;
}

std::vector<std::string> namesIgnoringCase(const std::string& name) {
  const SplitName parts = split(name);
  std::vector<std::string> names;
  if (parts.entry.empty()) return names;
  forEachMatch(parts, [&](const char* entry) { names.push_back(parts.directory + entry); });
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace door
