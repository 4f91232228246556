// Code and record helpers, and the markup line reader.
#include "CalcFixture.h"
#include "calc/Lib1.h"
#include "calc/mdXML.h"
#include "calc/mdlCodes.h"

#include <QBuffer>
#include <gtest/gtest.h>

namespace {

// Exercises the code helpers, the item record helpers and the reader of markup lines. The plain
// tests compare results for literal codes, while the Bill fixture builds a small tblMainData in a
// database of its own, loads it into a grid recordset and a clone, and hands these to the helpers.
// Some helpers change the table as well as return a value, so those tests read the rows back
// through a new recordset. The markup tests read from a buffer in memory, and the stream keeps its
// place from one call to the next.
TEST(FindNth, CountsEachOccurrence) {
    // Positions count from 1, and 0 means not found. In "A.B.C" the second dot is the fourth
    // character, so the answer is 4. A count of zero or less also gives 0.
    EXPECT_EQ(FindNth("A.B.C", ".", 2), 4);
    EXPECT_EQ(FindNth("A.B.C", ".", 1), 2);
    EXPECT_EQ(FindNth("A.B", ".", 3), 0);
    EXPECT_EQ(FindNth("A.B", ".", 0), 0);
    EXPECT_EQ(FindNth("A.B", ".", -1), 0);
    EXPECT_EQ(FindNth("aaa", "aa", 2), 2); // overlapping occurrences count
    EXPECT_EQ(FindNth("aAa", "A", 2), 0);  // letter case counts
    EXPECT_EQ(FindNth("", ".", 1), 0);
}

// Each dot adds a level, up to 4, even where the group after it is empty, as in "A..". A first
// character at or past "z" (122) in the ANSI set adds one more when something follows it: "z1.2.3"
// has two dots and the head, so 3. "z" alone stays at 0, and "y1" falls just below the boundary.
TEST(LevelFromCode, CountsDotsAndLowerCaseHeads) {
    const std::pair<const char*, int> cases[] = {
        {"", 0},
        {"A", 0},
        {"A1", 0},
        {"A1.010", 1},
        {"A1.010.020", 2},
        {"A1.010.020.030", 3},
        {"A1.010.020.030.040", 4},
        {"A1.1.2.3.4.5", 4},
        {"Z1.2", 1},
        {"z", 0},
        {"z1", 1},
        {"zz.1", 2},
        {"z1.2.3", 3},
        {"z1.2.3.4", 4},
        {"~A", 1},
        {"01.010", 1},
        {"A..", 2},
        {"{1", 1},
        {"y1", 0},
    };
    for (const auto& [code, level] : cases)
        EXPECT_EQ(LevelFromCode(QString::fromUtf8(code)), level) << code;
    // These three tell an ANSI reading from a Unicode one. The last would gain a level if its code
    // point were compared with "z"; read as "?" (63) it does not.
    EXPECT_EQ(LevelFromCode(QStringLiteral("\u00e91.2")), 2); // é is 233 in the ANSI set
    EXPECT_EQ(LevelFromCode(QStringLiteral("\u20ac1")), 1);   // € is 128 there
    EXPECT_EQ(LevelFromCode(QStringLiteral("\u4e001")), 0);   // not in the set: read as "?"
}

// The result is the first two characters of the code, then each of the next two groups divided by
// ten, with halves going to the even number. "E1.025.035" gives 2.5 and 3.5, so 2 and 4, hence
// "E124". "A10.010.020" keeps only "A1" of its head. A missing group counts as 0, and "0x0" is
// read as 0.
TEST(SecondaryCodeFromPrimary, HeadAndTwoRoundedGroups) {
    const std::pair<const char*, const char*> cases[] = {
        {"E1.020.030", "E123"}, {"A10.010.020", "A112"}, {"E1.025.035", "E124"}, {"E1.150.020", "E1152"},
        {"E1", "E100"},         {"E4.020.030", "E423"},  {"E0", "E000"},         {"E1.020", "E120"},
        {"E1. 20.030", "E123"}, {"E1.0x0.030", "E103"},
    };
    for (const auto& [code, secondary] : cases)
        EXPECT_EQ(SecondaryCodeFromPrimary(QString::fromUtf8(code)), QString::fromUtf8(secondary)) << code;
    // For odd codes only the least length of four is fixed. It is not a greatest length: the
    // groups of "X9.999.999" are 99.9 each, which round to three digits.
    for (const char* code : {"AB", "A.", "..", "X9.999.999"})
        EXPECT_GE(SecondaryCodeFromPrimary(QString::fromUtf8(code)).size(), 4) << code;
}

// A bill's tblMainData with the fields these helpers use, and its grid recordset and clone.
class Bill : public ::testing::Test {
protected:
    // GoogleTest makes a new fixture object for each test, so every Bill test starts with an empty
    // table in a database of its own.
    void SetUp() override {
        doc.Table("tblMainData",
                  {"[ItemID]|COUNTER PRIMARY KEY", "[Primary Code]|TEXT|50", "[Secondary Code]|TEXT|50",
                   "[Description]|MEMO", "[Level]|INTEGER", "[Net Rate]|TEXT|50", "[NetRateVal]|DOUBLE",
                   "[Units]|TEXT|50", "[Element]|TEXT|50", "[Location]|TEXT|50", "[Group]|TEXT|50",
                   "[Trade]|TEXT|50", "[Bill]|TEXT|50", "[Plot]|TEXT|50"});
    }
    // ItemID is a counter, so the order of the list becomes the order of the bill. The rows go in
    // under one transaction, and the recordsets are loaded after the commit so that they hold the
    // new rows.
    void Items(const QStringList& secondaryCodes) {
        doc.con->BeginTrans();
        for (const QString& sc : secondaryCodes)
            doc.Run("INSERT INTO tblMainData ([Primary Code], [Secondary Code]) VALUES (?, ?)",
                    {"E1.020", sc});
        doc.con->CommitTrans();
        Load();
    }
    // Replaces both recordsets together, because the clone belongs to the recordset it was made
    // from. Call it after changing the table by SQL and before passing cData to a helper.
    void Load() {
        cData = doc.Open("SELECT * FROM tblMainData ORDER BY ItemID");
        rsClone = cData->Clone();
    }
    // Reads the table through a new recordset instead of cData, so a rename has to be stored to be
    // seen here.
    QStringList Codes() {
        QStringList out;
        jet::RecordsetPtr rs = doc.Open("SELECT [Secondary Code] FROM tblMainData ORDER BY ItemID");
        for (; !rs->Eof(); rs->MoveNext())
            out << rs->Value(0).toString();
        return out;
    }
    // Declared before the recordsets because members are destroyed in reverse order: the
    // recordsets go first, then the connection and its folder.
    calcfx::Document doc;
    jet::RecordsetPtr cData, rsClone;
};

// An item that holds the bare code is first renamed with the lowest free suffix, and the new item
// then gets the next free one. With "E123.02" and "E123" in the bill, the bare item becomes
// "E123.01" and the answer is "E123.03". If only suffixed items exist, nothing is renamed and a
// gap is filled: 01 and 03 give 02. If neither form exists, the code comes back as asked.
TEST_F(Bill, UniqueSecondaryCodeNumbersTheSuffixes) {
    struct Case {
        QStringList before;
        const char* asked;
        QStringList after;
        const char* result;
    };
    const Case cases[] = {
        {{}, "E123", {}, "E123"},
        {{"E124", "A123"}, "E123", {"E124", "A123"}, "E123"},
        {{"E123"}, "E123", {"E123.01"}, "E123.02"},
        {{"E123.01", "E123.02"}, "E123", {"E123.01", "E123.02"}, "E123.03"},
        // Every item counts, in whatever order the bill shows them.
        {{"E123.02", "E123.01"}, "E123", {"E123.02", "E123.01"}, "E123.03"},
        {{"E123.02", "E123"}, "E123", {"E123.02", "E123.01"}, "E123.03"},
        {{"E123.01", "E123.03"}, "E123", {"E123.01", "E123.03"}, "E123.02"},
        // Longer codes take their suffix after the code too.
        {{"E1234"}, "E1234", {"E1234.01"}, "E1234.02"},
        // Another code that merely begins with the one asked for is not touched.
        {{"E1234"}, "E123", {"E1234"}, "E123"},
        {{"E1234", "E123"}, "E123", {"E1234", "E123.01"}, "E123.02"},
        // Quotes and wildcards are part of the code.
        {{"E'1", "E%1"}, "E'1", {"E'1.01", "E%1"}, "E'1.02"},
        {{"E_23"}, "E123", {"E_23"}, "E123"},
    };
    for (const Case& c : cases) {
        // Empties the table so that no suffix from the previous case counts as taken.
        doc.Run("DELETE FROM tblMainData");
        Items(c.before);
        EXPECT_EQ(UniqueSecondaryCode(cData, rsClone, c.asked), QString::fromUtf8(c.result)) << c.asked;
        EXPECT_EQ(Codes(), c.after) << c.asked << " on " << c.before.join(',').toStdString();
    }
}

// Suffixes have two digits, so 99 is the last. When all are taken the function returns the code as
// asked and leaves the bare item alone.
TEST_F(Bill, UniqueSecondaryCodeStopsWhenEverySuffixIsTaken) {
    QStringList codes{"E123"};
    for (int k = 1; k <= 99; ++k)
        codes << QString("E123.%1").arg(k, 2, 10, QChar('0'));
    Items(codes);
    EXPECT_EQ(UniqueSecondaryCode(cData, rsClone, "E123"), "E123");
    EXPECT_EQ(Codes().first(), "E123"); // no suffix left for it either

    doc.Run("DELETE FROM tblMainData WHERE [Secondary Code] = 'E123.57'");
    Load();
    // The one free suffix, 57, goes to the bare item already in the bill. None is left for the new
    // item, so it gets the plain code, which no other item holds any more.
    EXPECT_EQ(UniqueSecondaryCode(cData, rsClone, "E123"), "E123");
    EXPECT_EQ(Codes().first(), "E123.57");
    EXPECT_EQ(cData->Value("Secondary Code").toString(), "E123.57"); // the grid stands on the renamed item
}

// Five sort keys return their own field. For any other key tried here the group is the first
// letter of the primary code: "Plot" gives "E" although the Plot column holds "P1".
TEST_F(Bill, GetGroupValueFollowsTheFirstSortKey) {
    doc.Run("INSERT INTO tblMainData ([Primary Code], Element, Location, [Group], Trade, Bill, Plot) "
            "VALUES ('E1.020', 'EL~Walls', 'L1', 'G1', 'T1', 'B1', 'P1')");
    doc.Run("INSERT INTO tblMainData ([Primary Code]) VALUES (NULL)");
    Load();
    const std::pair<const char*, const char*> keys[] = {
        {"Element", "EL~Walls"}, {"Location", "L1"},    {"Group", "G1"}, {"Trade", "T1"},
        {"Bill", "B1"},          {"Primary Code", "E"}, {"Plot", "E"},   {"None", "E"}};
    for (const auto& [key, value] : keys)
        EXPECT_EQ(GetGroupValue(cData, key).toString(), value) << key;
    cData->MoveNext();
    // The second row has neither a primary code nor an element, so both the letter rule and the
    // field rule give Null.
    EXPECT_TRUE(GetGroupValue(cData, "None").isNull());
    EXPECT_TRUE(GetGroupValue(cData, "Element").isNull());
    cData->MoveNext(); // past the last row a field reads as Null, so a default takes its place
    EXPECT_EQ(NullToDefault(cData->Value("Element"), "none"), QVariant("none"));
}

// The last argument names the kind of target. For "Lib" the item's [Net Rate] goes into the
// library's [Rate]; for "Bill" the columns have the same names on both sides.
TEST_F(Bill, CopyItemRecordIntoALibraryAndABill) {
    doc.Table("tblLibrary", {"[ItemID]|COUNTER PRIMARY KEY", "[Primary Code]|TEXT|50", "[Description]|MEMO",
                             "[Level]|INTEGER", "[Rate]|TEXT|50", "[Units]|TEXT|50"});
    doc.Run("INSERT INTO tblMainData ([Primary Code], Description, Level, [Net Rate], NetRateVal, Units) "
            "VALUES ('E1.020', 'Brick wall', 3, '12.50', 12.5, 'm2')");
    doc.Run("INSERT INTO tblMainData ([Primary Code], Description, Level) VALUES ('E1', 'Heading', 1)");
    Load();

    jet::RecordsetPtr lib = doc.Open("SELECT * FROM tblLibrary");
    ASSERT_EQ(CopyItemRecord(cData, lib, "Lib"), 0);
    EXPECT_TRUE(lib->EditPending()); // left for the caller to save
    ASSERT_EQ(lib->Update(), 0);
    // The second item has no rate or units, which must arrive in the library as Null.
    cData->MoveNext();
    ASSERT_EQ(CopyItemRecord(cData, lib, "Lib"), 0);
    ASSERT_EQ(lib->Update(), 0);
    EXPECT_EQ(cData->Value("Description").toString(), "Heading"); // the source stays where it was

    jet::RecordsetPtr bill = doc.Open("SELECT * FROM tblMainData");
    // cData still stands on the second item, so it has to go back for the first to be copied.
    cData->MoveFirst();
    ASSERT_EQ(CopyItemRecord(cData, bill, "Bill"), 0);
    ASSERT_EQ(bill->Update(), 0);

    // Null is written as "<null>" because toString() would turn both Null and an empty text into
    // "".
    const QStringList libRows = [&] {
        QStringList out;
        jet::RecordsetPtr rs = doc.Open("SELECT * FROM tblLibrary ORDER BY ItemID");
        for (; !rs->Eof(); rs->MoveNext())
            out << QStringList{rs->Value("Primary Code").toString(), rs->Value("Description").toString(),
                               rs->Value("Level").toString(),
                               rs->Value("Rate").isNull() ? "<null>" : rs->Value("Rate").toString(),
                               rs->Value("Units").isNull() ? "<null>" : rs->Value("Units").toString()}
                       .join('|');
        return out;
    }();
    EXPECT_EQ(libRows, QStringList({"E1.020|Brick wall|3|12.50|m2", "E1|Heading|1|<null>|<null>"}));
    // The table held items 1 and 2, so the copy is item 3: it takes a new key instead of the
    // source's.
    jet::RecordsetPtr copy = doc.Open("SELECT * FROM tblMainData WHERE ItemID = 3");
    EXPECT_EQ(copy->Value("Net Rate").toString(), "12.50");
    EXPECT_EQ(copy->Value("NetRateVal").toDouble(), 12.5);
    EXPECT_EQ(copy->Value("Units").toString(), "m2");
}

struct XmlRead {
    int result;
    QString tag, value;
};

// Each call reads on until a line contains the marker, then cuts the tag between "<" and ">" and
// the value up to "</". The calls must keep the order of the lines in the file, since the stream
// is not rewound. The sample mixes both kinds of line ending on purpose.
TEST(ReadXMLElement, CutsTagAndValueFromTheMarkedLine) {
    QByteArray file = "<?xml version=\"1.0\"?>\r\n<MarkupSummary>\r\n  <Markup>\r\n"
                      "    <Subject>Wall</Subject>\r\n    <Length>12.5</Length>\n    <Comments>\n"
                      "    </Comments>\r\n  </Markup>\r\n    <Open>x\r\n  >a<b>\r\n    <a</b>\r\n";
    QBuffer buffer(&file);
    buffer.open(QIODevice::ReadOnly);
    QTextStream in(&buffer);
    // Starts each read with empty texts, so nothing from an earlier element can pass for a result.
    auto read = [&](const QString& marker) {
        XmlRead r;
        r.result = ReadXMLElement(in, r.tag, r.value, marker);
        return r;
    };
    // "<MarkupSummary>" comes first but does not contain "<Markup>" with its closing bracket, so
    // it is passed over.
    XmlRead r = read("<Markup>");
    EXPECT_EQ(r.result, 0);
    EXPECT_EQ(r.tag, "Markup");
    EXPECT_EQ(r.value, "");
    r = read("</");
    EXPECT_EQ(r.tag, "Subject");
    EXPECT_EQ(r.value, "Wall");
    r = read("</");
    EXPECT_EQ(r.tag, "Length");
    EXPECT_EQ(r.value, "12.5");
    r = read("</"); // an element closed on a later line: that later line
    EXPECT_EQ(r.tag, "/Comments");
    EXPECT_EQ(r.value, "");
    r = read("</");
    EXPECT_EQ(r.tag, "/Markup");
    r = read("<Open>"); // no closing tag: no value
    EXPECT_EQ(r.result, 0);
    EXPECT_EQ(r.tag, "Open");
    EXPECT_EQ(r.value, "");
    r = read(">a<"); // the first ">" before the first "<"
    EXPECT_EQ(r.result, kErrInvalidCall);
    r = read("<a</b>"); // the first "</" before the first ">"
    EXPECT_EQ(r.result, kErrInvalidCall);
    // The only "<Markup>" line is already behind the stream, so the search runs to the end of the
    // file.
    r = read("<Markup>");
    EXPECT_EQ(r.result, kErrInputPastEnd);
    EXPECT_EQ(r.tag, "");
}

// The marker may be a bare name, as it is looked for anywhere in the line.
TEST(ReadXMLElement, AnIndentedElementLine) {
    QByteArray file = "  <Subject>Wall</Subject>\n<NoClose\n";
    QBuffer buffer(&file);
    buffer.open(QIODevice::ReadOnly);
    QTextStream in(&buffer);
    QString tag, value;
    EXPECT_EQ(ReadXMLElement(in, tag, value, "Subject"), 0);
    EXPECT_EQ(tag, "Subject");
    EXPECT_EQ(value, "Wall");
    // The line is found but has no ">", so no tag can be cut. That is a different error from
    // reaching the end of the file.
    EXPECT_EQ(ReadXMLElement(in, tag, value, "NoClose"), kErrInvalidCall);
}

} // namespace
