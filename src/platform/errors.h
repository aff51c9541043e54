#pragma once

#include <stdexcept>
#include <string>

namespace door {

// Run-time error codes, the numbers the error trap receives.
enum ErrorCode : int {
  kIllegalFunctionCall = 5,
  kOverflow = 6,
  kOutOfMemory = 7,
  kBadFileNumber = 52,
  kFileNotFound = 53,
  kBadFileMode = 54,
  kDeviceIoError = 57,
  kDiskFull = 61,
  kInputPastEnd = 62,
  kBadFileName = 64,
  kDeviceUnavailable = 68,
  kPermissionDenied = 70,
  kPathFileAccessError = 75,
  kPathNotFound = 76,
};

// Every failed platform, file or number operation. A routine catches it
// where a failure has an answer of its own (the directory check's line, a
// request kept in UNSENT.LOG, a batch file read without its "#!" line);
// everywhere else it reaches the error trap, which ends the visit.
class RuntimeError : public std::runtime_error {
 public:
  explicit RuntimeError(int code, std::string file = {});
  int code() const { return code_; }
  const std::string& file() const { return file_; }

 private:
  int code_;
  std::string file_;
};

// The short English name of a run-time error code ("File not found").
std::string errorName(int code);
// The code with its name, as the operator is shown it ("Error 53: File not
// found").
std::string errorCodeText(int code);

// The code with its name, then the file when the error names one: "Error
// 53: File not found (HELP.INF)".
std::string errorText(const RuntimeError& error);

// The run-time error nearest to a failed system call's errno.
int errorCodeFromErrno(int errnoValue);

}  // namespace door
