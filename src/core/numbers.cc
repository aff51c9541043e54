#include "core/numbers.h"

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/errors.h"

namespace door {
namespace {

// More digits than a single can tell apart; later ones only move the point.
constexpr std::size_t kKeptDigits = 40;
// Decimal exponents far enough outside the single range to decide without
// converting: beyond the top is an overflow, below the bottom is 0.
constexpr long kTopExponent = 40;
constexpr long kBottomExponent = -60;

bool isIgnored(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}
bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

// The text with the ignored characters taken out, read one by one.
class NumberScanner {
 public:
  explicit NumberScanner(std::string_view text) : text_(text) {}

  char peek() {
    while (position_ < text_.size() && isIgnored(text_[position_])) ++position_;
    return position_ < text_.size() ? text_[position_] : '\0';
  }
  void take() { ++position_; }

 private:
  std::string_view text_;
  std::size_t position_ = 0;
};

// The number as significant digits (no leading zeros) and the power of ten
// that puts the point in front of them: value = 0.digits * 10^exponent.
struct DecimalNumber {
  bool negative = false;
  std::string digits;
  long exponent = 0;
};

long readExponent(NumberScanner& scan) {
  bool negative = false;
  if (scan.peek() == '+' || scan.peek() == '-') {
    negative = scan.peek() == '-';
    scan.take();
  }
  long value = 0;
  for (; isDigit(scan.peek()); scan.take()) {
    // Anything this large already decides the outcome.
    if (value < 100000) value = value * 10 + (scan.peek() - '0');
  }
  return negative ? -value : value;
}

DecimalNumber scanNumber(std::string_view text) {
  NumberScanner scan(text);
  DecimalNumber number;
  if (scan.peek() == '+' || scan.peek() == '-') {
    number.negative = scan.peek() == '-';
    scan.take();
  }
  bool afterPoint = false;
  for (;; scan.take()) {
    const char c = scan.peek();
    if (c == '.' && !afterPoint) {
      afterPoint = true;
      continue;
    }
    if (!isDigit(c)) break;
    if (number.digits.empty() && c == '0') {
      if (afterPoint) --number.exponent;
      continue;
    }
    if (number.digits.size() < kKeptDigits) number.digits += c;
    if (!afterPoint) ++number.exponent;
  }
  const char marker = scan.peek();
  if (marker == 'E' || marker == 'e' || marker == 'D' || marker == 'd') {
    scan.take();
    number.exponent += readExponent(scan);
  }
  return number;
}

}  // namespace

float numericValue(std::string_view text) {
  // A plain whole number of up to seven digits, the common case (the idle
  // limit at every prompt), is exact in a single as it stands.
  if (!text.empty() && text.size() <= 7 && std::all_of(text.begin(), text.end(), isDigit)) {
    long whole = 0;
    for (const char c : text) whole = whole * 10 + (c - '0');
    return static_cast<float>(whole);
  }
  const DecimalNumber number = scanNumber(text);
  if (number.digits.empty() || number.exponent < kBottomExponent) return 0;
  if (number.exponent > kTopExponent) throw RuntimeError(kOverflow);

  const std::string exact = "0." + number.digits + "e" + std::to_string(number.exponent);
  double magnitude = 0;
  std::from_chars(exact.data(), exact.data() + exact.size(), magnitude);
  if (magnitude > FLT_MAX) throw RuntimeError(kOverflow);
  const float value = static_cast<float>(magnitude);
  return number.negative ? -value : value;
}

std::string numberText(float value) {
  if (value == 0) return " 0";
  std::string text = value < 0 ? "-" : " ";
  // Whole numbers of up to seven digits are their digits: the common case
  // (a colour on every line sent), without formatting a float.
  const float magnitude = std::fabs(value);
  if (magnitude < 1e7f && magnitude == std::trunc(magnitude)) {
    char digits[8];
    const auto end =
        std::to_chars(digits, digits + sizeof digits, static_cast<long>(magnitude)).ptr;
    return text.append(digits, end);
  }

  // Seven significant digits, as d.dddddde+xx.
  char scientific[32];
  std::snprintf(scientific, sizeof scientific, "%.6e", std::fabs(static_cast<double>(value)));
  std::string digits{scientific[0]};
  digits.append(scientific + 2, 6);
  const int exponent = std::atoi(scientific + 9);
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  const int count = static_cast<int>(digits.size());

  if (exponent >= 0 && exponent < 7) {
    // Whole part, then the fraction if any digits remain after it.
    if (count <= exponent + 1) return text + digits + std::string(exponent + 1 - count, '0');
    return text + digits.substr(0, exponent + 1) + "." + digits.substr(exponent + 1);
  }
  if (exponent < 0 && count - exponent - 1 <= 7) {
    return text + "." + std::string(-exponent - 1, '0') + digits;
  }
  std::string mantissa = digits.substr(0, 1);
  if (count > 1) mantissa += "." + digits.substr(1);
  const std::string power = std::to_string(std::abs(exponent));
  mantissa += exponent < 0 ? "E-" : "E+";
  if (power.size() < 2) mantissa += '0';
  return text + mantissa + power;
}

}  // namespace door
