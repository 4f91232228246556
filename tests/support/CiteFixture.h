#pragma once
// CITE bill files written by hand for the import tests, and a new project opened as the current bill with
// the seed configuration's units.

#include "../calc/upgrade_fixture.h"
#include "bill/BillOpen.h"
#include "core/mdlGlobal.h"
#include "db/Lib1.h"
#include "db/clsDBManagement.h"

#include <QFile>

namespace citefx {

// A record: column 1, the description at 14, the quantity right-aligned in 65 to 75, the units at 77 and
// the rate at 82.
inline QString Record(QChar column1, const QString& description, const QString& quantity = {},
                      const QString& units = {}, const QString& rate = {}) {
    QString line = QString(column1) + QString(12, ' ') + description.leftJustified(50, ' ', true) + ' ' +
                   quantity.rightJustified(11, ' ', true) + ' ' + units.leftJustified(5, ' ', true);
    return rate.isEmpty() ? line.trimmed() : line + rate;
}

// A record as this program writes it: padded with blanks to 128 columns (a continuation, column 1 blank, to
// 127), the reference from column 3.
inline QString Padded(const QString& record, const QString& reference = {}) {
    QString line = record.leftJustified(record.startsWith(u' ') ? 127 : 128);
    line.replace(2, reference.size(), reference);
    return line;
}

// This program's own file of the padded records: the header's keys, the framing headings of a bill sorted by
// its sections (QSN= the report heading), the records each followed by a blank record (an item's
// continuation records follow its first with none between), page marks ("\f") and the trailer.
inline QStringList OwnFile(const QStringList& records) {
    const QString indent(13, ' '), blank(127, ' ');
    QStringList lines;
    for (const char* key : {"VER=CITE42", "CFR=job.ebq", "CUX=GBP", "REF=B/P/N", "MOM=", "DEC=.", "QSR=R-7",
                            "QSN=Main Works", "CBR=", "PAN=1", "SP1=NONE", "SP2=NONE"})
        lines << indent + key;
    lines << "\f"
          << "1            Main Works" << blank << "2            Works" << blank;
    for (qsizetype i = 0; i < records.size(); ++i) {
        lines << records[i];
        // An item's records run on without a blank record between them.
        if (records[i] != "\f" && !records.value(i + 1).startsWith(u' ')) lines << blank;
    }
    lines << "\f";
    for (const char* key : {"END OF BOQ", "QHT=0", "RHT=0", "EHT=0", "END OF FILE"})
        lines << indent + key;
    return lines << "\f";
}

// The header, then the lines, then the end marker; lines end in CR LF.
inline QByteArray File(const QStringList& body, bool withEnd = true) {
    QStringList lines = {"CITE BILL OF QUANTITIES", "Project: test", "\f"};
    lines += body;
    if (withEnd) lines << "END OF BOQ";
    return (lines.join("\r\n") + "\r\n").toLatin1();
}

inline void Write(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// The seed configuration (with its units) and a new project opened as the current bill.
struct Project {
    testsupport::TempDir dir;
    HeadlessBillOpen bill;

    Project() {
        upgradefx::UseConfig(dir.path() + "/Config/");
        OpenRecordset(UnitsRecordset, ConfigConnection, "SELECT * from tblUnits", true);
        clsDBManagement cDBM;
        cDBM.CreateBill(dir.file("job.dvp"));
        EXPECT_EQ(bill.Connect(dir.file("job.dvp")), 0) << LastErrorText.toStdString();
    }
    ~Project() {
        bill.Close();
        if (UnitsRecordset) UnitsRecordset->Close();
        UnitsRecordset.reset();
        upgradefx::ReleaseConfig();
    }
    jet::ConnectionPtr con() const { return bill.conData(); }
    QStringList Rows(const QString& sql) const { return testsupport::Rows(con(), sql); }
};

} // namespace citefx
