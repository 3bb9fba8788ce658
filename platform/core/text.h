// Number-to-text rules the game's labels and log lines print with. All of them
// ignore the machine's locale: always a decimal point.
#pragma once

#include <string>

namespace cy {

// General format, 7 significant digits, no trailing zeros:
// 2 -> "2", 7.9 -> "7.9", 12345678 -> "1.234568E+07", 0.00001 -> "1E-05".
std::string floatText(float v);
// Fixed point, no decimals, half away from zero, from the value rounded to 7
// significant digits: 0.5 -> "1", 9.99 -> "10", -0.9 -> "-1".
std::string noDecimals(float v);
// At least two integer digits, half away from zero: 7 -> "07", 7.9 -> "08".
std::string twoDigits(float v);
// Parses a float the same way on every locale; false on junk.
bool parseFloat(const std::string& s, float& out);

}  // namespace cy
