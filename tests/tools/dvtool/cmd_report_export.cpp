// The CITE and text export files of a bill run, piece by piece: the records of a description and the line of
// a marked text-file line.

#include "DvTool.h"

#include "core/mdlGlobal.h"
#include "db/Lib1.h"
#include "platform/jet/Jet.h"
#include "platform/vb/Vb.h"
#include "report/CiteExport.h"
#include "report/ReportRunState.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

// A report item whose description is `text`, read as the run reads a report row, at a level that keeps the
// description's case.
bool ItemWithDescription(const QString& folder, const QString& text, clsItem& item, QTextStream& err) {
    const QString path = folder + QStringLiteral("/item.dvp");
    jet::ConnectionPtr con;
    jet::RecordsetPtr rows, levels;
    const QStringList statements = {
        QStringLiteral("CREATE TABLE tblMainData (ItemID COUNTER PRIMARY KEY, Description MEMO)"),
        QStringLiteral("CREATE TABLE Levels (ItemID COUNTER PRIMARY KEY, [Level] INTEGER, Caps YESNO)"),
        QStringLiteral("INSERT INTO Levels ([Level], Caps) VALUES (4, 0)")};
    bool ok = CreateJetDatabase(path) == 0 && OpenConnection(con, path, QString()) == 0;
    for (const QString& sql : statements)
        ok = ok && con->Execute(sql) == 0;
    ok = ok &&
         con->Execute(QStringLiteral("INSERT INTO tblMainData (Description) VALUES (?)"), {text}) == 0 &&
         OpenRecordset(rows, con, QStringLiteral("SELECT * FROM tblMainData"), true) == 0 &&
         OpenRecordset(levels, con, QStringLiteral("SELECT * FROM Levels"), true) == 0;
    if (!ok) {
        err << "cannot make the item: " << (con ? con->LastError().description : LastErrorText) << "\n";
        return false;
    }
    return item.SetProperties(rows, levels);
}

} // namespace

DV_COMMAND(cite_desc, "cite-desc TEXT",
           "prints the CITE records of an item whose description is TEXT (those written and the one left to "
           "the item's other fields), each as its columns 14 to 63 without trailing blanks, in brackets") {
    if (args.size() != 1) {
        err << "usage: dvtool cite-desc TEXT\n";
        return 2;
    }
    QTemporaryDir folder;
    clsItem item;
    if (!ItemWithDescription(folder.path(), args[0], item, err)) return 1;
    const QString file = folder.filePath(QStringLiteral("records.ebq"));
    ReportRunState run;
    run.ExportFile = std::make_unique<QSaveFile>(file);
    if (!run.ExportFile->open(QIODevice::WriteOnly)) return 1;
    run.ExportLine = CiteBlankRecord();
    run.CiteOut(QStringLiteral("Text"), item);
    run.CiteRelease(); // the records an item's fields would release
    if (!run.ExportFile->commit()) {
        err << "cannot write " << file << "\n";
        return 1;
    }
    QFile written(file);
    if (!written.open(QIODevice::ReadOnly)) return 1;
    QStringList records = vb::FromAnsi(written.readAll()).split(QStringLiteral("\r\n"));
    records.removeLast(); // after the last line end
    records << run.ExportLine;
    for (const QString& record : records)
        out << "[" << vb::RTrim(record.mid(kCiteDescriptionColumn - 1, kCiteDescriptionWidth)) << "]\n";
    return 0;
}

DV_COMMAND(text_line, "text-line LINE",
           "prints the text-file line made from LINE, whose fields are marked as the columns mark them "
           "(\"~a~~b~\")") {
    if (args.size() != 1) {
        err << "usage: dvtool text-line LINE\n";
        return 2;
    }
    out << TextFileLine(args[0]) << "\n";
    return 0;
}
