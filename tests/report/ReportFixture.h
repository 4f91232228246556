#pragma once
// Small files for the report's records: a configuration database with a few units, a printer template with
// chosen levels, and a project with chosen bill items and rate work lines.

#include "DbTestSupport.h"
#include "DocumentSupport.h"
#include "DvtoolRunner.h"
#include "TestSupport.h"
#include "core/mdlGlobal.h"
#include "db/Lib1.h"
#include "db/clsDBManagement.h"
#include "platform/jet/Jet.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace reportfx {

using testsupport::Exec;
using testsupport::Open;

// Units m2 (2 dimensions), m3 (3) and nr (none).
inline jet::ConnectionPtr NewConfig(const QString& path) {
    EXPECT_EQ(CreateJetDatabase(path), 0);
    jet::ConnectionPtr con = Open(path);
    Exec(con, "CREATE TABLE tblUnits (ItemID COUNTER PRIMARY KEY, Units TEXT(10), Dims INTEGER, DP INTEGER)");
    Exec(con, "INSERT INTO tblUnits (Units, Dims, DP) VALUES ('m2', 2, 2), ('m3', 3, 2), ('nr', 0, 0)");
    return con;
}

struct Level {
    int level;
    QVariant fontName;
    double fontSize;
    QVariant indent;
    bool bold, italics, underline, caps;
};

// Levels each of their own, as a bill's template has them: headings 1 to 3 indented and in their own type,
// items (4) at the column's edge. Level 4 is the last row, which a level the table lacks falls back to.
inline QVector<Level> DistinctLevels() {
    return {{1, "Arial", 12, 1, true, false, false, false},
            {2, "Arial", 11, 0.5, true, false, false, false},
            {3, "Arial", 10, 0.25, false, true, false, false},
            {4, "Arial", 10, 0, false, false, false, false}};
}

inline jet::ConnectionPtr NewTemplate(const QString& path, const QVector<Level>& levels) {
    EXPECT_TRUE(testsupport::MadeEmptyTemplate(path));
    jet::ConnectionPtr con = Open(path);
    for (const Level& l : levels)
        Exec(con,
             "INSERT INTO Levels (Level, FontName, FontSize, Indent, Bold, Italics, Underline, Caps) "
             "VALUES (?,?,?,?,?,?,?,?)",
             {l.level, l.fontName, l.fontSize, l.indent, l.bold ? -1 : 0, l.italics ? -1 : 0,
              l.underline ? -1 : 0, l.caps ? -1 : 0});
    return con;
}

// A template of one level whose columns print Description, Quantity, Units, Rate and the amount in pounds
// and pence, on a page long enough for a small bill, one workbook row an item.
inline void MoneyTemplate(const QString& path) {
    jet::ConnectionPtr t = NewTemplate(path, {{4, "Arial", 10, 0, false, false, false, false}});
    for (const char* s :
         {"INSERT INTO tblGeneral (Name, [Value]) VALUES ('TopMargin', '3'), ('BottomMargin', '1.5'), "
          "('col2width', '8'), ('txtpageheight', '300'), ('xlincrement', '1')",
          "INSERT INTO Columns (Name, [Value]) VALUES ('2', '2'), ('3', '11'), ('4', '12'), ('5', '14'), "
          "('7', '16'), ('8', '18')",
          "INSERT INTO ColContents (Name, [Value]) VALUES ('2', 'Description'), ('3', 'Quantity'), "
          "('4', 'Units'), ('5', 'Rate'), ('7', 'ExtCostMajor'), ('8', 'ExtCostMinor')"})
        Exec(t, s);
    t->Close();
}

// A new project `bill` made by the program with its resource tables, a configuration of its own and the money
// template "t.dvt" in `dir`; the configuration's path, empty when it could not be made.
inline QString PricedProject(const testsupport::TempDir& dir, const QString& bill) {
    const QString config = testsupport::PrivateConfig(dir);
    if (config.isEmpty()) return config;
    EXPECT_EQ(testsupport::RunDvtool({"new-bill", bill, config}, dir.path()).exitCode, 0);
    EXPECT_EQ(testsupport::RunDvtool({"reslib-make", bill}, dir.path()).exitCode, 0);
    MoneyTemplate(dir.file("t.dvt"));
    return config;
}

// The PDF writer's font metrics in the data folder `folder`, where the first start copies them and a run
// looks for them.
inline void CopyPdfMetrics(const QString& folder) {
    const QString fonts = testsupport::BinaryDir() + "/bin/Fonts";
    QDir().mkpath(folder + "/Fonts");
    for (const QString& afm : QDir(fonts).entryList({"*.afm"}, QDir::Files))
        QFile::copy(fonts + "/" + afm, folder + "/Fonts/" + afm);
}

// The program's own "Standard A4" template copied to `templ`, writable; false when it could not be copied.
inline bool CopyStandardTemplate(const QString& templ) {
    if (!QFile::copy(testsupport::BinaryDir() + "/bin/Templates/Standard A4.dvt", templ)) return false;
    return QFile(templ).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
}

// A new project `bill` made by the program, a configuration of its own, the "Standard A4" template at `templ`
// and the PDF writer's metrics in `dir`; the configuration's path, empty when any of it could not be made.
inline QString StandardA4Project(const testsupport::TempDir& dir, const QString& bill, const QString& templ) {
    const QString config = testsupport::PrivateConfig(dir);
    if (config.isEmpty() || !CopyStandardTemplate(templ)) return {};
    CopyPdfMetrics(dir.path());
    if (testsupport::RunDvtool({"new-bill", bill, config}, dir.path()).exitCode != 0) return {};
    return config;
}

// A project with the bill columns the report reads here and the rate lines.
inline jet::ConnectionPtr NewBill(const QString& path) {
    EXPECT_EQ(CreateJetDatabase(path), 0);
    clsDBManagement().CreateRates(path);
    jet::ConnectionPtr con = Open(path);
    Exec(con, "CREATE TABLE tblMainData (ItemID COUNTER PRIMARY KEY, [Level] INTEGER, Units TEXT(20), "
              "Bill TEXT(255), Description MEMO, NetRateVal DOUBLE, [Primary Code] TEXT(50), "
              "[Secondary Code] TEXT(50), Quantity TEXT(50), Comments MEMO)");
    return con;
}

struct Item {
    QVariant level, units, bill, description, netRateVal, primaryCode;
};

inline qint32 AddItem(const jet::ConnectionPtr& con, const Item& i, const QVariant& quantity = {}) {
    Exec(con,
         "INSERT INTO tblMainData (Level, Units, Bill, Description, NetRateVal, [Primary Code], Quantity) "
         "VALUES (?,?,?,?,?,?,?)",
         {i.level, i.units, i.bill, i.description, i.netRateVal, i.primaryCode, quantity});
    return qint32(con->LastInsertId());
}

} // namespace reportfx
