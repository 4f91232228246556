// Item quantities: dimension totals, default dimension rows, and rounding by the unit's decimal places.
#include "CalcFixture.h"
#include "calc/mdlGlobal.h"
#include "core/mdlGlobal.h"
#include "platform/vb/Vb.h"

#include <gtest/gtest.h>

namespace {

struct RoundCase {
    double value;
    int places;
    const char* text; // as written under "."
};

class FormatQuantityRule : public ::testing::TestWithParam<RoundCase> {
protected:
    void TearDown() override { vb::ResetNumberSeparators(); }
};

TEST_P(FormatQuantityRule, RoundsUnderEitherSeparator) {
    const RoundCase c = GetParam();
    vb::SetNumberSeparators(QChar('.'));
    const QVariant point = FormatQuantityDP(c.value, c.places);
    EXPECT_EQ(point.toString(), QString::fromLatin1(c.text)) << c.value << " dp " << c.places;
    // Whole-number units give a number, the others a text.
    EXPECT_EQ(point.typeId(), c.places == 0 ? QMetaType::Double : QMetaType::QString);
    vb::SetNumberSeparators(QChar(','));
    EXPECT_EQ(FormatQuantityDP(c.value, c.places).toString(), QString::fromLatin1(c.text).replace('.', ','));
}

INSTANTIATE_TEST_SUITE_P(
    Table, FormatQuantityRule,
    ::testing::Values(RoundCase{0.3, 0, "1"}, RoundCase{-0.2, 0, "-1"}, RoundCase{1e-6, 0, "1"},
                      RoundCase{-1.1102230246251565e-16, 0, "0"}, RoundCase{0, 0, "0"},
                      RoundCase{2.5, 0, "3"}, RoundCase{-2.5, 0, "-3"}, RoundCase{2.49999, 0, "3"},
                      RoundCase{2.4999, 0, "2"}, RoundCase{13, 0, "13"}, RoundCase{2.125, 2, "2.13"},
                      RoundCase{0.5, 2, "0.50"}, RoundCase{0.004, 2, "0.00"}, RoundCase{7, 2, "7.00"},
                      RoundCase{1234567.891, 2, "1234567.89"}, RoundCase{7, 3, "7.000"},
                      RoundCase{1.005, 2, "1.01"}, RoundCase{-12.345, 1, "-12.3"},
                      RoundCase{2.5, 4, "2.5000"}, RoundCase{1.23456789, 9, "1.23457"},
                      RoundCase{1.23456789, -1, "1.23457"}));

// The configuration's units, as UnitsRecordset holds them.
class Units : public ::testing::Test {
protected:
    void SetUp() override {
        doc.Table("tblUnits",
                  {"[ID]|COUNTER PRIMARY KEY", "[Units]|TEXT|50", "[Dims]|INTEGER", "[DP]|INTEGER"});
        const QVariantList rows[] = {{"m", 1, 2},          {"m2", 2, 2},   {"nr", 0, 0},
                                     {"Item", 0, 0},       {"t", 1, 3},    {"%", 0, 1},
                                     {"x", 1, QVariant()}, {"it's", 2, 1}, {"m3", QVariant(), 9}};
        for (const QVariantList& r : rows)
            doc.Run("INSERT INTO tblUnits (Units, Dims, DP) VALUES (?, ?, ?)", r);
        UnitsRecordset = doc.Open("SELECT * from tblUnits");
    }
    void TearDown() override {
        UnitsRecordset.reset();
        vb::ResetNumberSeparators();
    }
    calcfx::Document doc;
};

TEST_F(Units, GetUnitDimsReadsTheUnitsRow) {
    EXPECT_EQ(GetUnitDims("m2"), 2);
    EXPECT_EQ(GetUnitDims("Item"), 0);
    EXPECT_EQ(GetUnitDims("item"), 0); // units compare without regard to case, as the database does
    EXPECT_EQ(GetUnitDims("kg"), 3);
    EXPECT_EQ(GetUnitDims(""), 3);
    EXPECT_EQ(GetUnitDims("it's"), 2); // a quote is part of the unit, not of a search text
    EXPECT_EQ(GetUnitDims("m%"), 3);   // nor is a wildcard
    EXPECT_EQ(GetUnitDims("m3"), 3);   // Dims never filled in
}

TEST_F(Units, FormatQuantityUsesTheUnitsDecimalPlaces) {
    vb::SetNumberSeparators(QChar('.'));
    EXPECT_EQ(FormatQuantity(2.125, "m"), QVariant("2.13"));
    EXPECT_EQ(FormatQuantity(7, "t"), QVariant("7.000"));
    EXPECT_EQ(FormatQuantity(0.3, "nr"), QVariant(1.0));
    EXPECT_EQ(FormatQuantity(2.5, "kg"), QVariant(3.0)); // not in the table: whole numbers
    EXPECT_EQ(FormatQuantity(2.6, "x"), QVariant(3.0));  // empty DP counts as 0
    EXPECT_EQ(FormatQuantity(1.23456789, "m3"), QVariant("1.23457"));
    EXPECT_EQ(FormatQuantity(12.5, "%"), QVariant("12.5")); // "%" is rounded like any other unit
    vb::SetNumberSeparators(QChar(','));
    EXPECT_EQ(FormatQuantity(0.5, "m2"), QVariant("0,50"));
    // The search leaves the recordset on the row it found, or past its end.
    EXPECT_EQ(UnitsRecordset->Value("Units").toString(), "m2");
    FormatQuantity(1, "none");
    EXPECT_TRUE(UnitsRecordset->Eof());
}

TEST(UnitsMissing, WithoutUnitsEveryUnitIsUnknown) {
    UnitsRecordset.reset();
    EXPECT_EQ(GetUnitDims("m"), 3);
    EXPECT_EQ(FormatQuantity(2.4, "m"), QVariant(2.0));
}

class Dimensions : public ::testing::Test {
protected:
    void SetUp() override {
        doc.Table("tblCalculations",
                  {"[DimID]|COUNTER PRIMARY KEY", "[ItemID]|LONG", "[A]|DOUBLE", "[B]|DOUBLE", "[C]|DOUBLE",
                   "[TimesIn]|TEXT|255", "[TimesInVal]|DOUBLE", "[OrderNo]|DOUBLE"});
    }
    // GetDimTotal leaves its query in RsTemp1; it must not outlive the test's file.
    void TearDown() override { RsTemp1.reset(); }
    void Row(qint32 item, const QVariant& t, const QVariant& a, const QVariant& b, const QVariant& c,
             double order = 1) {
        doc.Run(
            "INSERT INTO tblCalculations (ItemID, TimesInVal, A, B, C, OrderNo) VALUES (?, ?, ?, ?, ?, ?)",
            {item, t, a, b, c, order});
    }
    calcfx::Document doc;
};

TEST_F(Dimensions, GetDimTotalSumsCompleteRows) {
    Row(1, 2, 3, 1, 1);
    Row(1, 1, 0.5, 2, 1);
    Row(1, 5, 1, QVariant(), 1); // an empty B leaves the row out
    Row(2, 9, 9, 9, 9);
    Row(40000, 2, 1.5, 1, 1); // identifiers above 16 bits
    Row(5, QVariant(), 1, 1, 1);
    EXPECT_DOUBLE_EQ(GetDimTotal(doc.con, 1), 7);
    EXPECT_DOUBLE_EQ(GetDimTotal(doc.con, 40000), 3);
    EXPECT_EQ(GetDimTotal(doc.con, 3), 0); // no rows
    EXPECT_EQ(GetDimTotal(doc.con, 5), 0); // no complete row
    EXPECT_EQ(LastDbResult, 0);
}

TEST_F(Dimensions, GetDimTotalGivesZeroWhenTheQueryFails) {
    doc.Run("DROP TABLE tblCalculations");
    LastErrorText.clear();
    EXPECT_EQ(GetDimTotal(doc.con, 1), 0);
    EXPECT_NE(LastDbResult, 0);
    EXPECT_FALSE(LastErrorText.isEmpty());
}

TEST_F(Dimensions, AddDimRowAddsAUnitRow) {
    Row(7, 2, 3, 1, 1, 4);
    jet::RecordsetPtr rs = doc.Open("SELECT * FROM tblCalculations WHERE ItemID = 7 ORDER BY OrderNo");
    DimsChanged = false;
    ASSERT_EQ(AddDimRow(rs, 7), 0); // after the last row's OrderNo
    EXPECT_TRUE(DimsChanged);
    ASSERT_EQ(AddDimRow(rs, 7, 2.5), 0);

    jet::RecordsetPtr check =
        doc.Open("SELECT ItemID, A, B, C, TimesInVal, TimesIn, OrderNo FROM tblCalculations ORDER BY DimID");
    QStringList rows;
    for (; !check->Eof(); check->MoveNext()) {
        QStringList f;
        for (int i = 0; i < check->FieldCount(); ++i)
            f << check->Value(i).toString();
        rows << f.join('|');
    }
    EXPECT_EQ(rows, QStringList({"7|3|1|1|2||4", "7|1|1|1|1|1|5", "7|1|1|1|1|1|2.5"}));
    DimsChanged = false;
}

} // namespace
