/*
 * Checks the number formatting helpers against tables of values and exact expected text, then
 * formats and parses again under a German locale.
 */
#include <gtest/gtest.h>

#include <clocale>

#include "platform/core/text.h"

namespace cy {
namespace {

struct Case {
    float value;
    const char* text;
};

TEST(Text, DefaultFloatText) {
    const Case cases[] = {{2.0f, "2"}, {7.9f, "7.9"}, {1.0f / 3, "0.3333333"}, {1234567.0f, "1234567"},
                          {12345678.0f, "1.234568E+07"}, {0.00001f, "1E-05"}, {0.0f, "0"}, {-2.5f, "-2.5"},
                          {59.0f, "59"}, {0.0001f, "0.0001"}};
    for (auto& c : cases) EXPECT_EQ(floatText(c.value), c.text) << c.value;
}

TEST(Text, NoDecimalsRoundsHalfAwayFromZero) {
    // Small negatives lose their sign: -0.2 gives "0", not "-0". Only seven significant digits are
    // kept, so 12345678 ends in 80.
    const Case cases[] = {{0.5f, "1"}, {2.5f, "3"}, {9.99f, "10"}, {-0.9f, "-1"}, {12345678.0f, "12345680"},
                          {0.0f, "0"}, {-0.2f, "0"}, {1.4999f, "1"}};
    for (auto& c : cases) EXPECT_EQ(noDecimals(c.value), c.text) << c.value;
}

TEST(Text, TwoDigits) {
    // Rounding comes before padding: 7.9 becomes 8, then "08".
    const Case cases[] = {{7, "07"}, {7.9f, "08"}, {123, "123"}, {0, "00"}, {59.5f, "60"}};
    for (auto& c : cases) EXPECT_EQ(twoDigits(c.value), c.text) << c.value;
}

TEST(Text, IgnoresTheLocale) {
    // A comma locale must not change the decimal point.
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) GTEST_SKIP() << "no German locale here";
    EXPECT_EQ(floatText(7.9f), "7.9");
    float v = 0;
    EXPECT_TRUE(parseFloat("2.5", v));
    EXPECT_FLOAT_EQ(v, 2.5f);
    // The locale belongs to the whole process, so later tests would inherit it.
    std::setlocale(LC_ALL, "C");
}

}  // namespace
}  // namespace cy
