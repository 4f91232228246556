// The bill grid's computed columns and row styles as functions of a row's stored fields.
#include "bill/BillFormulas.h"
#include "bill/frmBill2Display.h"
#include "platform/vb/Vb.h"

#include <gtest/gtest.h>
#include <map>

namespace {

using Fields = std::map<BillField, QVariant>;

// Evaluates one computed column without a grid or database: the caption gives the column index,
// and the lambda serves as the row. A field left out of the map reads as an invalid QVariant,
// which is how the cases express a missing value. An unknown caption fails the test here, but the
// call still goes on with -1.
QVariant Cell(const QString& caption, const Fields& fields, double floorArea = 100) {
    const int column = ComputedColumnOf(caption);
    EXPECT_GE(column, 0) << caption.toStdString();
    return ComputedCellValue(
        column,
        [&fields](BillField f) {
            const auto it = fields.find(f);
            return it == fields.end() ? QVariant() : it->second;
        },
        floorArea);
}

// The separators are fixed for each test so that "12.5" parses and prints the same on every
// machine, and they are reset afterwards so that the comma test does not affect later ones.
class DisplayFormulasTest : public ::testing::Test {
protected:
    void SetUp() override { vb::SetNumberSeparators('.', ','); }
    void TearDown() override { vb::ResetNumberSeparators(); }
};

// The type of the expected value picks the comparison: a double is compared as a number, a string
// as text, and an invalid QVariant demands an empty cell.
TEST_F(DisplayFormulasTest, ComputedColumnsFollowTheirFormulas) {
    struct Case {
        const char* caption;
        Fields fields;
        QVariant expected; // invalid: an empty cell
        double floorArea = 100;
    };
    // 12.5 × 10 gives a net total of 125, and over the default floor area of 100 a cost of 1.25.
    const Fields item = {{BillField::ActualQuantity, "12.5"}, {BillField::NetRateVal, 10.0}};
    const QVariant empty;
    // Large amounts are expected as text because a double cannot hold their pennies: 760.41 ×
    // 94216705708.89 is 71643325188097.0449, so .04. Half pennies round away from zero: 0.025
    // becomes 0.03 and -0.025 becomes -0.03. Profits is the margin over the net rate, (12 - 10) /
    // 10 = 20%, and refuses "12 each", while Value takes the leading number of "2.50 each", 4 ×
    // 2.5 = 10. An empty Net Rate counts as 0 in Value, but a missing one empties the cell.
    const Case cases[] = {
        {"Net Total", item, 125.0},
        {"Cost/m²", item, "1.25"},
        {"Cost/m²", item, empty, 0}, // no floor area: no cost per square metre
        {"Net Total", {{BillField::ActualQuantity, "12,5"}, {BillField::NetRateVal, 10.0}}, 125.0},
        {"Net Total", {{BillField::NetRateVal, 10.0}}, empty}, // no Actual Quantity
        {"Net Total3", {{BillField::ActualQuantity, "2"}, {BillField::NetRate3, "1.5"}}, 3.0},
        // The amount the bill adds, to the penny: the product's 15 digits would read 100,027,509.63.
        {"Net Total",
         {{BillField::ActualQuantity, "1"}, {BillField::NetRateVal, 100027509.6249999}},
         100027509.62},
        {"Net Total2",
         {{BillField::ActualQuantity, "3"}, {BillField::NetRate2, "33342503.2083333"}},
         100027509.62},
        // Every penny at any size: the product's double reads …097.05, and past 2^53 pence holds none.
        {"Net Total",
         {{BillField::ActualQuantity, "760.41"}, {BillField::NetRateVal, 94216705708.89}},
         "71643325188097.04"},
        {"Net Total4",
         {{BillField::ActualQuantity, "1000.5"}, {BillField::NetRate4, "23000000000000.07"}},
         "23011500000000070.04"},
        {"Net Total",
         {{BillField::ActualQuantity, "1000000"}, {BillField::NetRateVal, 1e14}},
         "too large to add to the penny"},
        {"Net Total", {{BillField::ActualQuantity, "0.5"}, {BillField::NetRateVal, 0.05}}, 0.03}, // half up
        {"Net Total", {{BillField::ActualQuantity, "-0.5"}, {BillField::NetRateVal, 0.05}}, -0.03},
        {"Net Total2", {{BillField::ActualQuantity, "2"}, {BillField::NetRate2, ""}}, empty},
        {"Net Total6", {{BillField::ActualQuantity, "2"}, {BillField::NetRate6, "abc"}}, empty},
        {"Profits", {{BillField::GrossRate, "12"}, {BillField::NetRate, "10"}}, "20.00"},
        {"Profits", {{BillField::GrossRate, "12 each"}, {BillField::NetRate, "10"}}, empty},
        {"Profits", {{BillField::GrossRate, "12"}, {BillField::NetRate, "0"}}, empty},
        {"Value", {{BillField::MeasuredQuantity, "4"}, {BillField::NetRate, "2.50 each"}}, 10.0},
        {"Value", {{BillField::MeasuredQuantity, "4"}, {BillField::NetRate, "2,50 each"}}, 10.0},
        {"Value", {{BillField::MeasuredQuantity, "4"}, {BillField::NetRate, ""}}, 0.0},
        {"Value", {{BillField::MeasuredQuantity, "4"}}, empty}, // no Net Rate
        {"Percent", {{BillField::MeasuredQuantity, "3"}, {BillField::Quantity, "4"}}, 75.0},
        {"Percent", {{BillField::MeasuredQuantity, "3"}, {BillField::Quantity, "0"}}, empty},
        {"Gross Total", {{BillField::ActualQuantity, "2"}, {BillField::GrossRate, "3.5 x"}}, 7.0},
        {"Gross Total", {{BillField::GrossRate, "3.5"}}, empty},
    };
    for (const Case& c : cases) {
        // The subtraction gives the case's index only because c is a reference into the array; a
        // copy would break it.
        SCOPED_TRACE(std::string(c.caption) + " case " + std::to_string(&c - cases));
        const QVariant v = Cell(QString::fromUtf8(c.caption), c.fields, c.floorArea);
        // Checked first, since an invalid value would otherwise convert to 0 or an empty string
        // and could pass for a real result.
        EXPECT_EQ(v.isValid(), c.expected.isValid());
        if (c.expected.typeId() == QMetaType::Double) {
            EXPECT_DOUBLE_EQ(v.toDouble(), c.expected.toDouble());
        } else if (c.expected.isValid()) {
            EXPECT_EQ(v.toString(), c.expected.toString());
        }
    }
}

TEST_F(DisplayFormulasTest, CommaLocaleKeepsTheFractionOfProfits) {
    // Both directions are covered: "12,5" must be read as 12.5, and the result written with a
    // comma, (12.5 - 10) / 10 = 25,00.
    vb::SetNumberSeparators(',', '.');
    EXPECT_EQ(Cell("Profits", {{BillField::GrossRate, "12,5"}, {BillField::NetRate, "10"}}).toString(),
              "25,00");
    EXPECT_EQ(
        Cell("Cost/m²", {{BillField::ActualQuantity, "12,5"}, {BillField::NetRateVal, 10.0}}).toString(),
        "1,25");
}

TEST_F(DisplayFormulasTest, CaptionsAreComparedExactly) {
    EXPECT_EQ(ComputedColumnOf("Net Total"), kNetTotal);
    // The numbered net totals have consecutive indexes, so the column for rate n is kNetTotal + n
    // - 1.
    EXPECT_EQ(ComputedColumnOf("Net Total4"), kNetTotal + 3);
    EXPECT_EQ(ComputedColumnOf("Cost/m²"), kCostPerM2);
    EXPECT_EQ(ComputedColumnOf("net total"), -1);
    // A stored column is not a computed one, so it has no index here.
    EXPECT_EQ(ComputedColumnOf("Net Rate"), -1);
    EXPECT_EQ(ComputedColumnCaptions().size(), 11);
}

TEST_F(DisplayFormulasTest, RowStylesByLevelAndMark) {
    LevelFonts fonts;
    // Each level gets its own name and size, so a style shows which level it came from: size 10
    // means level 2, size 12 level 4.
    for (int l = 0; l < 6; ++l) {
        fonts.LevelFontName[size_t(l)] = "Font" + QString::number(l);
        fonts.LevelFontSize[size_t(l)] = qint16(8 + l);
        fonts.LevelFontBold[size_t(l)] = l % 2 == 0;
        fonts.LevelFontItalic[size_t(l)] = true;
        fonts.LevelFontUnderline[size_t(l)] = l == 2;
    }
    const QColor grey(0xDD, 0xDD, 0xDD);

    // Empty units make the row a heading.
    grid::Style heading = BillRowStyle("", 2, -1, fonts); // a marked heading: its level's font, no grey
    EXPECT_EQ(heading.fontName, "Font2");
    EXPECT_EQ(heading.fontSize, 10);
    EXPECT_EQ(heading.bold, true);
    EXPECT_EQ(heading.underline, true);
    // Every level is set italic above, yet the style leaves italic unset.
    EXPECT_FALSE(heading.italic.has_value());
    EXPECT_FALSE(heading.backColor.isValid());

    // Level 5 is passed, which would give Font5 at size 13 if the row's own level were used.
    grid::Style measured = BillRowStyle("m2", 5, -1, fonts); // any measured item: the level-4 font
    EXPECT_EQ(measured.fontName, "Font4");
    EXPECT_EQ(measured.fontSize, 12);
    EXPECT_EQ(measured.underline, false);
    EXPECT_EQ(measured.backColor, grey);
    EXPECT_FALSE(BillRowStyle("m2", 5, 0, fonts).backColor.isValid());
    EXPECT_FALSE(BillRowStyle("m2", 5, QVariant(), fonts).backColor.isValid()); // no Marked: not marked

    grid::Style outside = BillRowStyle(QVariant(), 7, -1, fonts); // no level 7: nothing set
    EXPECT_TRUE(outside.fontName.isEmpty());
    EXPECT_FALSE(outside.bold.has_value());
    // A missing level is treated like one out of range, not as level 0, whose font is bold here.
    EXPECT_FALSE(BillRowStyle(QVariant(), QVariant(), 0, fonts).bold.has_value());
}

} // namespace
