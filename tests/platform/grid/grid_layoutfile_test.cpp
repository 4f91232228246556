/*
 * Checks that grid layouts saved under names in one shared text file come back unchanged, and that
 * bad input gives the right error code. Each test works in its own temporary directory and
 * compares what was read with the layout one helper builds, where only the first column's width
 * varies. That width tells which save a layout came from. A second helper puts raw bytes in the
 * file to stand for damage.
 */
#include "platform/grid/GridLayoutFile.h"

#include "TestSupport.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace grid;

namespace {

GridLayout ThreeColumns(double firstWidth) {
    GridLayout l;
    l.rowHeight = 570;
    l.rowDividerStyle = 2;
    l.columns.push_back({"Primary Code", "Primary Code", firstWidth, true, 0, 0, false, false, "", 0});
    l.columns.push_back({"Net Total", "", 1065, false, 2, 1, true, true, "###,###,###.00", 2});
    // Tab separates fields, newline ends a line and backslash starts an escape, so this caption
    // survives only if all three are escaped. Its order is 1 while its index is 2, which keeps the
    // two apart.
    l.columns.push_back({"Odd\tcaption\\ with\nbreaks", "x", 15, true, 1, 0, false, false, "Fixed", 0});
    return l;
}

void Write(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Opening for writing only drops the old content, and the bytes reach the disk when f is
    // destroyed on return.
    f.write(bytes);
}

} // namespace

TEST(GridLayoutFile, LayoutsRoundTripAndASecondSaveReplacesOnlyItsOwn) {
    testsupport::TempDir dir;
    const QString file = dir.file("tables.def");
    ASSERT_EQ(WriteGridLayout(file, "frmBill2-grdBill", ThreeColumns(2160)), 0);
    ASSERT_EQ(WriteGridLayout(file, "frmLibrary-grdBill", ThreeColumns(100)), 0);
    // Replaces the 2160 saved first; the other name must keep its 100.
    ASSERT_EQ(WriteGridLayout(file, "frmBill2-grdBill", ThreeColumns(999)), 0);

    GridLayout bill, library;
    ASSERT_EQ(ReadGridLayout(file, "FRMBILL2-GRDBILL", &bill), 0); // names without regard to case
    ASSERT_EQ(ReadGridLayout(file, "frmLibrary-grdBill", &library), 0);
    EXPECT_EQ(bill.columns.at(0).width, 999);
    EXPECT_EQ(library.columns.at(0).width, 100);
    ASSERT_EQ(bill.columns.size(), 3u);
    const ColumnLayout& c = bill.columns[1];
    EXPECT_EQ(c.caption, "Net Total");
    EXPECT_TRUE(c.dataField.isEmpty());
    EXPECT_FALSE(c.visible);
    EXPECT_EQ(c.order, 2);
    EXPECT_TRUE(c.locked && c.wrapText);
    EXPECT_EQ(c.numberFormat, "###,###,###.00");
    EXPECT_EQ(c.headAlignment, 2);
    EXPECT_EQ(bill.columns[2].caption, "Odd\tcaption\\ with\nbreaks");
    EXPECT_EQ(bill.rowHeight, 570);
    EXPECT_EQ(bill.rowDividerStyle, 2);
}

TEST(GridLayoutFile, MissingFileOrNameAndDamagedFiles) {
    testsupport::TempDir dir;
    const QString file = dir.file("tables.def");
    GridLayout l;
    // Nothing has been saved yet, so the file itself is absent; below, the file exists but lacks
    // the name, with the same result.
    EXPECT_EQ(ReadGridLayout(file, "frmBill2-grdBill", &l), kErrLayoutMissing);
    ASSERT_EQ(WriteGridLayout(file, "frmBill2-grdBill", ThreeColumns(1)), 0);
    EXPECT_EQ(ReadGridLayout(file, "frmBill2-grdLib", &l), kErrLayoutMissing);

    // The explicit length 8 keeps the leading zero byte from ending the first sample. The "wide"
    // and "\q" samples have all ten fields, so the field count cannot be what rejects them.
    const QList<QByteArray> damaged = {
        QByteArray("\x00\x01binary", 8),
        "Column=a\tb\n",                          // a line before any section
        "[frmBill2-grdBill]\nnonsense\n",         // neither key=value nor a section
        "[frmBill2-grdBill]\nColumn=a\tb\t100\n", // too few fields
        "[frmBill2-grdBill]\nColumn=a\tb\twide\t1\t0\t0\t0\t0\t\t0\n",
        "[frmBill2-grdBill]\nColumn=a\\q\tb\t1\t1\t0\t0\t0\t0\t\t0\n", // unknown escape
        "[frmBill2-grdBill\n",
    };
    for (const QByteArray& bytes : damaged) {
        Write(file, bytes);
        EXPECT_EQ(ReadGridLayout(file, "frmBill2-grdBill", &l), kErrLayoutDamaged) << bytes.toStdString();
        // Saving must refuse as well, since rewriting the file could lose other layouts in it.
        EXPECT_EQ(WriteGridLayout(file, "frmBill2-grdBill", ThreeColumns(1)), kErrLayoutDamaged);
        QFile f(file);
        f.open(QIODevice::ReadOnly);
        EXPECT_EQ(f.readAll(), bytes); // a damaged file is left as it was
    }
}
