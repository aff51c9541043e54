#pragma once

#include <filesystem>
#include <string_view>

namespace door::fakes {

// A new, empty directory in the system's temporary directory, named from
// the stem; it goes, with everything in it, when the object goes.
class ScratchDirectory {
 public:
  explicit ScratchDirectory(std::string_view stem);
  ~ScratchDirectory();
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::string string() const { return path_.string(); }

 private:
  std::filesystem::path path_;
};

}  // namespace door::fakes
