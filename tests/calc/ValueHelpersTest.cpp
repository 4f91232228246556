// The value routines that read field values and texts safely.
#include "calc/Lib1.h"
#include "calc/mdlGlobal.h"
#include "platform/vb/Vb.h"

#include <gtest/gtest.h>

namespace {

// Runs the test body under a decimal separator and restores the machine's afterwards.
class Separator {
public:
    explicit Separator(char decimal) { vb::SetNumberSeparators(QChar(decimal)); }
    ~Separator() { vb::ResetNumberSeparators(); }
};

TEST(ValueHelpers, NullToDefaultKeepsTheKindOfTheValue) {
    EXPECT_EQ(NullToDefault(QVariant(), 5), QVariant(5));
    EXPECT_EQ(NullToDefault(QVariant(QMetaType::fromType<QString>()), "x"), QVariant("x"));
    const QVariant text = NullToDefault(QStringLiteral("12"), 0);
    EXPECT_EQ(text.typeId(), QMetaType::QString);
    EXPECT_EQ(NullToDefault(2.5, 0).toDouble(), 2.5);
}

TEST(ValueHelpers, NumericReadsFollowTheUsersFormat) {
    Separator comma(',');
    EXPECT_EQ(NumericOrDefault(QStringLiteral("2,5"), 1), QVariant(QStringLiteral("2,5")));
    EXPECT_EQ(NumericOrDefault(QStringLiteral("abc"), 1), QVariant(1));
    EXPECT_EQ(NumericOrDefault(QVariant(), 7), QVariant(7));
    EXPECT_EQ(NumericOrZeroFormatted(QStringLiteral("2,5")), 2.5);
    EXPECT_EQ(NumericOrZeroFormatted(QStringLiteral("x2")), 0);
    EXPECT_EQ(NumericOrZeroFormatted(QVariant()), 0);
    EXPECT_EQ(NumericOrZeroFormatted(4), 4);
}

TEST(ValueHelpers, SafeDivisorReplacesEverythingBelowATenThousandth) {
    for (double v : {0.00005, 0.0, -4.0})
        EXPECT_EQ(SafeDivisor(v), 1) << v;
    for (double v : {0.0001, 2.5})
        EXPECT_EQ(SafeDivisor(v), v) << v;
    EXPECT_TRUE(SafeDivisor(QVariant()).isNull());
    EXPECT_EQ(SafeDivisor(QVariant(-1)).toDouble(), 1);
    EXPECT_EQ(SafeDivisor(QVariant(3)), QVariant(3));
}

TEST(ValueHelpers, EscapeQuotesDoublesEveryQuote) {
    EXPECT_EQ(EscapeQuotes("O'Neil's"), "O''Neil''s");
    EXPECT_EQ(EscapeQuotes("''"), "''''");
    EXPECT_EQ(EscapeQuotes("plain"), "plain");
}

TEST(ValueHelpers, TextToNumber) {
    EXPECT_EQ(TextToNumber("12.5kg"), QVariant(12.5));
    EXPECT_EQ(TextToNumber("abc").toDouble(), 0);
    const QVariant three = TextToNumber("3");
    EXPECT_EQ(three.typeId(), QMetaType::QString);
    EXPECT_EQ(three.toString(), "3");
    EXPECT_EQ(TextToNumber("0kg").toDouble(), 0);
}

TEST(ValueHelpers, GetFieldNumberReadsTheLeadingNumber) {
    EXPECT_EQ(GetFieldNumber(QVariant()), 0);
    EXPECT_EQ(GetFieldNumber(12.5), 12.5);
    EXPECT_EQ(GetFieldNumber(QStringLiteral("12.50")), 12.5);
    EXPECT_EQ(GetFieldNumber(QStringLiteral("7 m2")), 7);
    EXPECT_EQ(GetFieldNumber(QStringLiteral("Incl")), 0);
    // A quantity stored under a comma separator reads whole, whichever separator this machine uses.
    EXPECT_EQ(GetFieldNumber(QStringLiteral("12,50")), 12.5);
    Separator comma(',');
    EXPECT_EQ(GetFieldNumber(QStringLiteral("12,50")), 12.5);
    EXPECT_EQ(GetFieldNumber(2.25), 2.25);
}

TEST(ValueHelpers, ConvertDecimalCommaWritesAPoint) {
    EXPECT_EQ(ConvertDecimalComma(QStringLiteral("12,5")), "12.5");
    EXPECT_EQ(ConvertDecimalComma(QVariant()), "0");
    EXPECT_EQ(ConvertDecimalComma(QStringLiteral("")), "");
    Separator comma(',');
    EXPECT_EQ(ConvertDecimalComma(2.5), "2.5");
}

TEST(ValueHelpers, GetNumberLocaleTellsTheTwoNumberFormatsApart) {
    {
        Separator point('.');
        EXPECT_EQ(GetNumberLocale(), 1); // 1,000.00
    }
    {
        vb::SetNumberSeparators(QChar(','), QChar(' '));
        EXPECT_EQ(GetNumberLocale(), 0); // 1 000,00
        vb::SetNumberSeparators(QChar(','), QChar('.'));
        EXPECT_EQ(GetNumberLocale(), 0); // 1.000,00: the point is no decimal separator
        vb::SetNumberSeparators(QChar('.'), QChar('\''));
        EXPECT_EQ(GetNumberLocale(), 1); // 1'000.00
        vb::ResetNumberSeparators();
    }
}

// A quantity text grouped in thousands, with or without decimals after the other mark, is read grouped in
// either locale where no other reading is nearer the actual quantity; the decimals it was written with are
// kept for printing it. A text of any other shape is read as a stored number.
TEST(ValueHelpers, ItemQuantitiesGroupedInThousandsReadAsTheirNumbers) {
    const struct {
        const char *quantity, *actual, *units;
        std::optional<double> number;
        char group;
        int decimals;
    } cases[] = {
        {"1.234,5", "1234.5", "m", 1234.5, '.', 1},
        {"-12.500.000,25", "", "m", -12500000.25, '.', 2},
        {"1,234.5", "1234.5", "m", 1234.5, ',', 1},
        {"1.500,5", "15.005", "%", 1500.5, '.', 1},
        {"1,234", "1234", "m", 1234, ',', 0},
        {"1,234", "1.234", "m", 1.234, 0, 0}, // a decimal comma's, beside the number it is
        {"1.234", "", "m", 1.234, 0, 0},      // with no actual quantity, nothing makes it grouped
        {"-1,234", "", "m", -1.234, 0, 0},
        {"1.234,5x", "1234.5", "m", std::nullopt, 0, 0},
        {"0,5", "0.5", "m", 0.5, 0, 0},
    };
    for (const char decimal : {'.', ','}) {
        const vb::NumberSeparatorsScope separators{QChar(decimal), QChar()};
        for (const auto& c : cases) {
            const ItemQuantityReading read =
                ReadItemQuantity(QString(c.quantity), QString(c.actual), QString(c.units));
            SCOPED_TRACE(std::string(c.quantity) + " under " + decimal);
            EXPECT_EQ(read.number, c.number);
            EXPECT_EQ(read.group, QChar(c.group));
            EXPECT_EQ(read.decimals, c.decimals);
        }
    }
}

} // namespace
