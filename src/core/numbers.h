#pragma once

#include <string>
#include <string_view>

namespace door {

// The number at the start of a text: blanks, TABs, CR and LF ignored
// wherever they stand, then an optional sign, digits, a decimal point and an
// exponent (E or D); 0 when there is none. Error 6 beyond single precision.
float numericValue(std::string_view text);

// A blank (0 or more) or "-", then the digits; whole numbers have no
// decimal point: 19200 gives " 19200".
std::string numberText(float value);

}  // namespace door
