#include "startup/drop_record.h"

#include <algorithm>

#include "core/letter_case.h"
#include "core/numbers.h"
#include "platform/errors.h"
#include "startup/drop_file.h"

namespace door {
namespace {

constexpr float kPlainLock = 19200;
constexpr std::size_t kRateDigits = 5;

// The tail as the option scan sees it: leading blanks gone, cut at the end
// of the line, a to z in upper case.
std::string scannedTail(const std::string& tail) {
  const std::size_t start = tail.find_first_not_of(' ');
  if (start == std::string::npos) return {};
  return upperCase(std::string_view(tail).substr(start, tail.find_first_of("\r\n", start) - start));
}

}  // namespace

// A name holding control codes comes from a garbled KVRN.CFG, never from an
// operator; refused as DOS refused it, rather than created in the directory.
void checkDropFileName(const std::string& name) {
  const bool garbled = std::any_of(name.begin(), name.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 32 || byte == 127;
  });
  if (name.empty() || garbled) throw RuntimeError(kBadFileName, name);
}

float lockedRateOf(const std::string& commandTail) {
  const std::string tail = scannedTail(commandTail);
  float lockedRate = 0;
  if (tail.find("/C") != std::string::npos) lockedRate = kPlainLock;
  const std::size_t option = tail.find("/C=");
  if (option == std::string::npos) return lockedRate;
  const std::string rate = tail.substr(option + 3, kRateDigits);
  if (rate.empty()) return lockedRate;
  try {
    return numericValue(rate);
  } catch (const RuntimeError&) {
    // The command line never ends the door: a rate beyond any number
    // ("/C=9E99") leaves the plain lock in place.
    return lockedRate;
  }
}

CallerFacts readCaller(Files& files, const std::string& dropFilePath) {
  checkDropFileName(dropFilePath);
  return readDropFile(files, dropFilePath);
}

float allowedMinutesFor(float configured, const CallerFacts& caller) {
  // With no minutes left the visit's time is over at once.
  const std::optional<float>& left = caller.minutesLeft;
  return left && *left < configured ? *left : configured;
}

std::string rateAfterLock(float lockedRate, const std::string& baudText) {
  if (lockedRate == 0 || numericValue(baudText) == 0) return baudText;
  return numberText(lockedRate);
}

}  // namespace door
