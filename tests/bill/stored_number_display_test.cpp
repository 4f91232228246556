// Quantity and rate texts stored by a machine of another locale (or by an import, which writes "."), as the
// bill window shows and sums them under "." and "," decimal separators.
#include "BillFixture.h"
#include "bill/BillOpen.h"
#include "calc/mdlGlobal.h"
#include "platform/grid/Grid.h"

using billfx::BillTest;

namespace {

// Stores the same numbers as text with a point and with a comma, then opens the bill once under
// each separator setting and compares the formatted columns and the net total. The items are
// written once; between passes only the separators and the Locale option change, so a difference
// in the result comes from reading or formatting.
class StoredNumberDisplayTest : public BillTest {};

TEST_F(StoredNumberDisplayTest, StoredTextsShowAndSumAsTheirNumberUnderEitherSeparator) {
    // The first two texts differ only in their separator and must give one number. The mask has no
    // compulsory digit before the decimals, so 0.5 shows as ".50".
    const struct {
        const char* code;
        const char* text;
        double value;
        const char* shownPoint;
        const char* shownComma;
    } items[] = {
        {"A.10", "1244.58", 1244.58, "1,244.58", "1.244,58"},
        {"A.20", "1244,58", 1244.58, "1,244.58", "1.244,58"},
        {"A.30", "3", 3, "3.00", "3,00"},
        {"A.40", "0.5", 0.5, ".50", ",50"},
    };
    for (const auto& it : items) {
        Item(it.code, 2, "Item", it.text, "m", it.text);
        // QString::arg writes the double with a point whatever the locale, which keeps the SQL
        // valid.
        Run({QStringLiteral("UPDATE tblMainData SET NetRateVal = %1 WHERE [Primary Code] = '%2'")
                 .arg(it.value)
                 .arg(it.code)});
    }
    const struct {
        QChar decimal, group;
        bool comma;
        // Amounts are rounded before they are summed: 1244.58 squared is 1,548,979.3764, printed
        // as 1,548,979.38. Twice that plus 9.00 and 0.25 gives 3,097,968.01; summing unrounded
        // would end in .00.
        const char* total; // each amount is its text's number squared, as printed
    } separators[] = {{'.', ',', false, "£3,097,968.01"}, {',', '.', true, "£3.097.968,01"}};
    // The bill window's money columns.
    const QString money = QStringLiteral("###,###,###.00");
    for (const auto& s : separators) {
        SCOPED_TRACE(s.comma ? "decimal comma" : "decimal point");
        // The separators and the matching option must be in place before the bill is opened.
        vb::NumberSeparatorsScope scope(s.decimal, s.group);
        SetOption("Locale", QString::number(GetNumberLocale()));
        HeadlessBillOpen bill(path);
        ASSERT_EQ(bill.Open(), 0);
        const jet::RecordsetPtr rs = bill.cData();
        int row = 0;
        for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext(), ++row) {
            // The row number indexes items, which works because the codes are listed in sort
            // order; the check stops a surplus row from reading past the array.
            ASSERT_LT(row, 4);
            const QString expected =
                QString::fromLatin1(s.comma ? items[row].shownComma : items[row].shownPoint);
            EXPECT_EQ(grid::FormatForDisplay(rs->Value(QStringLiteral("Net Rate")), money), expected)
                << items[row].code;
            EXPECT_EQ(grid::FormatForDisplay(rs->Value(QStringLiteral("Quantity")), money), expected)
                << items[row].code;
        }
        EXPECT_EQ(row, 4);
        // The pound sign takes two bytes in UTF-8, so this text cannot be read as Latin-1 like the
        // plain ones above.
        EXPECT_EQ(bill.NetTotalText(), QString::fromUtf8(s.total));
        bill.Close();
    }
}

} // namespace
