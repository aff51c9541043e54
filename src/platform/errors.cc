#include "platform/errors.h"

#include <cerrno>

namespace door {

RuntimeError::RuntimeError(int code, std::string file)
    : std::runtime_error(errorName(code)), code_(code), file_(std::move(file)) {}

std::string errorCodeText(int code) {
  return "Error " + std::to_string(code) + ": " + errorName(code);
}

std::string errorText(const RuntimeError& error) {
  std::string text = errorCodeText(error.code());
  if (!error.file().empty()) text += " (" + error.file() + ")";
  return text;
}

std::string errorName(int code) {
  switch (code) {
    case kIllegalFunctionCall:
      return "Illegal function call";
    case kOverflow:
      return "Overflow";
    case kOutOfMemory:
      return "Out of memory";
    case kBadFileNumber:
      return "Bad file name or number";
    case kFileNotFound:
      return "File not found";
    case kBadFileMode:
      return "Bad file mode";
    case kDeviceIoError:
      return "Device I/O error";
    case kDiskFull:
      return "Disk full";
    case kInputPastEnd:
      return "Input past end of file";
    case kBadFileName:
      return "Bad file name";
    case kDeviceUnavailable:
      return "Device unavailable";
    case kPermissionDenied:
      return "Permission denied";
    case kPathFileAccessError:
      return "Path/File access error";
    case kPathNotFound:
      return "Path not found";
    default:
      return "Unprintable error";
  }
}

int errorCodeFromErrno(int errnoValue) {
  switch (errnoValue) {
    case ENOENT:
      return kFileNotFound;
    case ENOTDIR:
      return kPathNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
      return kPermissionDenied;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return kDiskFull;
    case ENOMEM:
      return kOutOfMemory;
    case ENAMETOOLONG:
    case EINVAL:
      return kBadFileName;
    case EISDIR:
    // No descriptor to open the file with: the file cannot be got at,
    // which the operator must be told; no device refused a transfer.
    case EMFILE:
    case ENFILE:
    case EBUSY:
    case ETXTBSY:
    case ELOOP:
      return kPathFileAccessError;
    case ENXIO:
    case ENODEV:
      return kDeviceUnavailable;
    case EBADF:
      return kBadFileNumber;
    default:
      return kDeviceIoError;
  }
}

}  // namespace door
