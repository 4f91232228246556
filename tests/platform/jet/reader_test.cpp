// The one-way reader: the values a Recordset holds, read row by row, and its failures.

#include "JetFixture.h"

#include <QDateTime>

TEST_F(JetTest, ReaderGivesTheValuesARecordsetHolds) {
    MakeBills();
    Run({"ALTER TABLE tblBills ADD COLUMN [Made] DATE", "ALTER TABLE tblBills ADD COLUMN [Done] YESNO",
         "ALTER TABLE tblBills ADD COLUMN [Rate] DOUBLE"});
    const QString insert =
        "INSERT INTO tblBills (Reference, Description, Made, Done, Rate) VALUES (?, ?, ?, ?, ?)";
    ASSERT_EQ(con->Execute(insert, {"A", "O'Brien", QDateTime(QDate(2024, 3, 5), QTime(10, 30)), true, 2.5}),
              0);
    ASSERT_EQ(con->Execute(insert, {"B", QVariant(), QVariant(), false, QVariant()}), 0);
    ASSERT_EQ(con->Execute(insert, {QString::fromUtf8("é€"), "", QVariant(), QVariant(), -1e300}), 0);
    // Whole numbers past 32 bits, yes/no, dates, Null and text, each as the Recordset gives it.
    const QString sql = "SELECT ItemID, Reference, Description, Made, Done, Rate, ItemID * 4000000000 AS Big "
                        "FROM tblBills ORDER BY ItemID";
    // The same statement is opened twice, as a read-only Recordset and as a Reader, and each cell
    // of the one is held against the other. Big passes a signed 32-bit number already in the first
    // row: 1 * 4000000000 is more than 2147483647.
    auto rs = Open(sql, true);
    jet::Reader reader;
    ASSERT_EQ(reader.Open(sql, con), 0) << reader.LastError().description.toStdString();
    ASSERT_EQ(reader.FieldCount(), rs->FieldCount());
    // Names are found whatever their case, and an unknown name gives -1 rather than an error.
    EXPECT_EQ(reader.FieldIndex("reference"), 1);
    EXPECT_EQ(reader.FieldIndex("big"), 6);
    EXPECT_EQ(reader.FieldIndex("Nothing"), -1);
    EXPECT_FALSE(reader.Value(0).isValid()); // before the first row
    int rows = 0;
    // Only the member that type names is compared below, since Description goes from text to Null
    // and back to text over the three rows.
    jet::Reader::Field kept[7]; // read row after row into the same fields
    // The Recordset leads and the reader takes one step a turn, so a reader that ends early fails
    // here; one that gives too many rows fails at the Next after the loop.
    for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext(), ++rows) {
        ASSERT_TRUE(reader.Next());
        reader.Fields(0, 7, kept);
        jet::Reader::Field::Type types[7];
        reader.Types(0, 7, types);
        for (int c = 0; c < rs->FieldCount(); ++c) {
            EXPECT_EQ(reader.Value(c), rs->Value(c)) << rows << " " << c;
            EXPECT_EQ(reader.Value(c).typeId(), rs->Value(c).typeId()) << rows << " " << c;
            // Numbers read as stored: the same numbers, but for a yes/no field (Done), whose -1 is made.
            const QVariant v = rs->Value(c);
            // In the first row Done comes from the Recordset as the Int -1, yet whole and number
            // are both false for column 4: the reader must refuse it as a number.
            const bool whole = c != 4 && (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong);
            const bool number = whole || v.typeId() == QMetaType::Double;
            double n = 0;
            qint64 w = 0;
            EXPECT_EQ(reader.Number(c, &n), number) << rows << " " << c;
            EXPECT_EQ(reader.Whole(c, &w), whole) << rows << " " << c;
            // A field looked at once gives what each of those gives.
            jet::Reader::Field field;
            reader.Fields(c, 1, &field);
            double fn = 0;
            qint64 fw = 0;
            EXPECT_EQ(field.Number(&fn), number) << rows << " " << c;
            EXPECT_EQ(field.Whole(&fw), whole) << rows << " " << c;
            EXPECT_EQ(field.type == jet::Reader::Field::Text ? field.text : QByteArrayView(), reader.Utf8(c));
            // Views compare by content, so a null view equals an empty one. This line tells them
            // apart, as the third row's empty Description needs.
            EXPECT_EQ(field.type == jet::Reader::Field::Text, !reader.Utf8(c).isNull()) << rows << " " << c;
            // The kind follows the column and not the value: Made and Done keep theirs in the rows
            // where they are Null.
            EXPECT_EQ(field.kind, c == 3   ? jet::Reader::Field::Date
                                  : c == 4 ? jet::Reader::Field::YesNo
                                           : jet::Reader::Field::Plain)
                << c;
            // The same row read among others: the type, kind and member the type names are this row's.
            EXPECT_EQ(kept[c].type, field.type) << rows << " " << c;
            EXPECT_EQ(types[c], field.type) << rows << " " << c;
            EXPECT_EQ(kept[c].kind, field.kind) << rows << " " << c;
            if (field.type == jet::Reader::Field::Integer) {
                EXPECT_EQ(kept[c].integer, field.integer);
            }
            if (field.type == jet::Reader::Field::Real) {
                EXPECT_EQ(kept[c].real, field.real);
            }
            if (field.type == jet::Reader::Field::Text) {
                EXPECT_EQ(kept[c].text, field.text);
            }
            if (number) {
                EXPECT_EQ(n, v.toDouble()) << rows << " " << c;
            }
            if (whole) {
                EXPECT_EQ(w, v.toLongLong()) << rows << " " << c;
                EXPECT_EQ(fw, w) << rows << " " << c;
            }
            if (number) {
                EXPECT_EQ(fn, n) << rows << " " << c;
            }
        }
    }
    EXPECT_EQ(rows, 3);
    jet::Reader::Field past[2];
    reader.Fields(6, 2, past); // one field past the last reads as Null
    EXPECT_EQ(past[1].type, jet::Reader::Field::Null);
    jet::Reader::Field::Type pastTypes[3];
    // Starting at -1 moves each answer up one place: index 0 has no field, index 1 is ItemID and
    // index 2 is Reference.
    reader.Types(-1, 3, pastTypes); // and one before the first
    EXPECT_EQ(pastTypes[0], jet::Reader::Field::Null);
    EXPECT_EQ(pastTypes[1], jet::Reader::Field::Integer);
    EXPECT_EQ(pastTypes[2], jet::Reader::Field::Text);
    EXPECT_FALSE(reader.Next());
    EXPECT_FALSE(reader.Next()); // stays at its end rather than starting again
    EXPECT_FALSE(reader.Value(0).isValid());
    // Running out of rows is no error.
    EXPECT_EQ(reader.LastError().number, 0);
}

// One reader is opened again and again, first with success and then with failures, so nothing of
// an earlier statement may show through a later one.
TEST_F(JetTest, ReaderBindsValuesAndReportsFailures) {
    MakeBills();
    Run({"INSERT INTO tblBills (Reference, Description) VALUES ('A', 'O''Brien')",
         "INSERT INTO tblBills (Reference, Description) VALUES ('B', 'Other')"});
    jet::Reader reader;
    // The bound value needs no doubled quote, unlike the literal in the INSERT, and finds the same
    // text.
    ASSERT_EQ(reader.Open("SELECT Reference FROM tblBills WHERE Description = ?", con, {"O'Brien"}), 0);
    ASSERT_TRUE(reader.Next());
    EXPECT_EQ(reader.Value(0).toString(), "A");
    EXPECT_FALSE(reader.Next());

    const struct {
        const char* sql;
        int number;
    } failures[] = {
        {"SELECT * FROM tblNothing", jet::kErrNoTable},
        {"SELECT Nothing FROM tblBills", jet::kErrStatement},
        {"UPDATE tblBills SET Reference = 'C'", jet::kErrStatement},
        {"SELECT * INTO tblCopy FROM tblBills", jet::kErrStatement},
    };
    // SELECT INTO begins like a query but makes a table, so it is refused as the UPDATE is. After
    // each failure Next must give no row.
    for (const auto& f : failures) {
        EXPECT_EQ(reader.Open(f.sql, con), f.number) << f.sql;
        EXPECT_FALSE(reader.LastError().description.isEmpty()) << f.sql;
        EXPECT_FALSE(reader.Next()) << f.sql;
    }
    // The UPDATE must be refused before it runs, not after: no row may hold 'C'.
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM tblBills WHERE Reference = 'C'").toInt(), 0);
    EXPECT_EQ(reader.Open("SELECT * FROM tblBills", jet::Connection::Create()), jet::kErrObjectClosed);
}
