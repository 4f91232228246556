#include "platform/vb/Vb.h"
#include "platform/vb/VbDigits.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <random>
#include <string>

using namespace vb;

namespace {

struct RoundCase {
    const char* digits;
    int keep;
    const char* rounded;
    bool carried;
};

TEST(VbDigits, RoundsHalfAwayFromZeroAtTheEdges) {
    const RoundCase cases[] = {
        {"9995", 3, "1000", true},               // 9.995 to hundredths carries into a new digit
        {"9994", 3, "999", false},               // one step short of the half
        {"0005", 3, "001", false},               // 0.005: the half rounds away from zero
        {"0004", 3, "000", false},               //
        {"99999999999999999999", 1, "10", true}, // many 9s carry through every digit
        {"1999", 3, "200", false},               // a carry that stops inside the digits
        {"125", 5, "12500", false},              // shorter than kept: padded
        {"125", 3, "125", false},                // exactly as long: unchanged
        {"5", 0, "1", true},                     // nothing kept: the half still carries
        {"4", 0, "", false},                     //
        {"9", -1, "", false},                    // below the digits: nothing
    };
    for (const RoundCase& c : cases) {
        std::string digits = c.digits;
        EXPECT_EQ(RoundDigits(digits, c.keep), c.carried) << c.digits << " " << c.keep;
        EXPECT_EQ(digits, c.rounded) << c.digits << " " << c.keep;
    }
}

// The rounding of up to 18 digits against the same figure rounded as a whole number.
TEST(VbDigits, RoundingAgreesWithWholeNumbers) {
    for (const unsigned seed : {1u, 2u, 3u, 4u}) {
        std::mt19937_64 random(seed);
        for (int n = 0; n < 5000; ++n) {
            const int length = int(random() % 18) + 1;
            std::string digits;
            for (int i = 0; i < length; ++i)
                digits += char('0' + (random() % 4 == 0 ? 9 : random() % 10)); // runs of 9s carry
            const int keep = int(random() % (length + 2)) - 1;
            std::uint64_t whole = std::stoull(digits), unit = 1;
            for (int i = std::max(keep, 0); i < length; ++i)
                unit *= 10;
            const std::uint64_t expected = keep < 0 ? 0 : (whole + unit / 2) / unit;
            std::string rounded = digits;
            const bool carried = RoundDigits(rounded, keep);
            const std::uint64_t got = rounded.empty() ? 0 : std::stoull(rounded);
            ASSERT_EQ(got, expected) << digits << " " << keep << " seed " << seed;
            ASSERT_EQ(rounded.size(), size_t(std::max(keep, 0)) + (carried ? 1 : 0)) << digits << " " << keep;
        }
    }
}

struct ShortestCase {
    double value;
    const char* digits;
    int exponent;
};

TEST(VbDigits, ShortestDigitsInEveryExponentForm) {
    const ShortestCase cases[] = {
        {1.25, "125", -2},
        {9.995, "9995", -3},
        {0.005, "5", -3},
        {100, "1", 2},
        {1e-7, "1", -7},
        {1.5e300, "15", 299},
        {0.1, "1", -1},
        {0, "0", 0},
        {5e-324, "5", -324},
        {1.7976931348623157e308, "17976931348623157", 292},
        {123456789012345678.0, "12345678901234568", 1},
    };
    for (const ShortestCase& c : cases) {
        std::string digits;
        int exponent = 99;
        ASSERT_TRUE(ShortestDigits(c.value, &digits, &exponent)) << c.value;
        EXPECT_EQ(digits, c.digits) << c.value;
        EXPECT_EQ(exponent, c.exponent) << c.value;
    }
    std::string digits;
    int exponent = 0;
    EXPECT_FALSE(ShortestDigits(std::numeric_limits<double>::infinity(), &digits, &exponent));
    EXPECT_FALSE(ShortestDigits(std::numeric_limits<double>::quiet_NaN(), &digits, &exponent));
}

// Every double's digits read back as itself, with no trailing zero a shorter text would leave out.
TEST(VbDigits, ShortestDigitsReadBack) {
    std::mt19937_64 random(7);
    for (int n = 0; n < 20000; ++n) {
        double value = 0;
        const std::uint64_t bits = random() >> 1; // positive
        std::memcpy(&value, &bits, sizeof value);
        if (!std::isfinite(value)) continue;
        std::string digits;
        int exponent = 0;
        ASSERT_TRUE(ShortestDigits(value, &digits, &exponent));
        const std::string text = digits + "e" + std::to_string(exponent);
        ASSERT_EQ(std::strtod(text.c_str(), nullptr), value) << text;
        ASSERT_LE(digits.size(), 17u) << text;
        if (digits.size() > 1) {
            ASSERT_NE(digits.back(), '0') << text;
        }
    }
}

// The formats round through the same digits: the carries and the half of a negative figure.
TEST(VbDigits, FormattedFiguresRoundAsTheirDigits) {
    SetNumberSeparators('.', ',');
    EXPECT_EQ(Format(9.995, "0.00"), "10.00");
    EXPECT_EQ(Format(-0.005, "0.00"), "-0.01");
    EXPECT_EQ(Format(999999.995, "#,##0.00"), "1,000,000.00");
    EXPECT_EQ(Format(1.005, "0.00"), "1.01");
    EXPECT_EQ(Format(2.5e-7, "0.00"), "0.00");
    EXPECT_EQ(Format(10000000000000.125, "0.00"), "10000000000000.13"); // every digit of its shortest text
    ResetNumberSeparators();
}

} // namespace
