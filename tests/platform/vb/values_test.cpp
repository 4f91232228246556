/*
 * Runs one table of variants through four readers, IsNull, Text, NumberOrZero and IsTrue, so that
 * their answers for the same value are checked side by side. A second test repeats IsTrue with a
 * decimal comma. Both set the number separators first, because the reading of a number text
 * depends on them.
 */
#include "platform/vb/Vb.h"
#include "platform/vb/VbValues.h"

#include <gtest/gtest.h>

namespace {

struct ValueCase {
    const char* name;
    QVariant value;
    // A variant that has a type but no value counts as null too; an empty text does not.
    bool isNull;
    const char* text;
    // 0 also stands for a text that is no number, so "True" is 0 here and still true.
    double number;
    bool isTrue;
};

// What each reader makes of the values that fields, settings and grid cells hold.
const ValueCase kCases[] = {
    {"text True", QStringLiteral("True"), false, "True", 0, true},
    {"text true with blanks", QStringLiteral(" true "), false, " true ", 0, true},
    {"text False", QStringLiteral("False"), false, "False", 0, false},
    {"text -1", QStringLiteral("-1"), false, "-1", -1, true},
    {"text 0", QStringLiteral("0"), false, "0", 0, false},
    {"text 1", QStringLiteral("1"), false, "1", 1, true},
    {"text 0.5", QStringLiteral("0.5"), false, "0.5", 0.5, true},
    {"text yes", QStringLiteral(" yes"), false, " yes", 0, false},
    {"empty text", QStringLiteral(""), false, "", 0, false},
    {"null text", QVariant(QMetaType::fromType<QString>()), true, "", 0, false},
    {"number 1", 1, false, "1", 1, true},
    {"number -1", -1, false, "-1", -1, true},
    {"number 0", 0, false, "0", 0, false},
    {"double 0.25", 0.25, false, "0.25", 0.25, true},
    {"boolean true", true, false, "true", 1, true},
    {"boolean false", false, false, "false", 0, false},
    {"no value", QVariant(), true, "", 0, false},
    {"null number", QVariant(QMetaType::fromType<double>()), true, "", 0, false},
};

TEST(VbValues, EachReaderGivesEachValueOneMeaning) {
    vb::NumberSeparatorsScope separators('.', ',');
    for (const ValueCase& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(vb::IsNull(c.value), c.isNull);
        EXPECT_EQ(vb::Text(c.value), QString::fromLatin1(c.text));
        EXPECT_EQ(vb::NumberOrZero(c.value), c.number);
        EXPECT_EQ(vb::IsTrue(c.value), c.isTrue);
    }
}

TEST(VbValues, ANumberedTextIsTrueInTheUsersFormat) {
    vb::NumberSeparatorsScope separators(',', '.');
    // "0,5" is true only if the comma is read as the decimal separator.
    EXPECT_TRUE(vb::IsTrue(QStringLiteral("0,5")));
    EXPECT_FALSE(vb::IsTrue(QStringLiteral("0,0")));
}

} // namespace
