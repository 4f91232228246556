/*
 * Opens the steel table of a configuration folder as one connection and one read-only recordset,
 * both held as members for the caller to read. Open closes whatever an earlier call left, compacts
 * the file, and only then connects and runs the query. Each failing step reports itself and ends
 * the call with false.
 */
#include "measure/SteelLibrary.h"

#include "core/mdlGlobal.h"
#include "db/CompactDocument.h"
#include "db/Lib1.h"
#include "platform/prompt/Prompt.h"

SteelLibrary::~SteelLibrary() {
    Close();
}

QString SteelLibrary::PathIn(const QString& configFolder) {
    QString folder = configFolder;
    // "C:/cfg" gives "C:/cfg/steel01.dvl", and a folder already ending in either slash gets no
    // second one. An empty folder gives the bare file name, not a path at the drive's root.
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')) && !folder.endsWith(QLatin1Char('\\')))
        folder += QLatin1Char('/');
    return folder + QStringLiteral("steel01.dvl");
}

bool SteelLibrary::Open(const QString& configFolder) {
    // The table may still be open from an earlier call, and a file in use cannot be compacted.
    Close();
    const QString path = PathIn(configFolder);
    // A file that is not a sound steel table is left as it was; one that cannot be compacted (in use,
    // read-only) is opened as it is.
    if (const jet::Error refused = CompactDocument(path, FileKind::SteelTable); IsRefusedFile(refused)) {
        SayRefusedOpen(refused, QString());
        return false;
    }
    if (OpenConnection(conSteel, path, QString()) != 0) {
        conSteel.reset();
        ui::MsgBox(QStringLiteral("Connection to steel library failed"), ui::vbExclamation);
        return false;
    }
    const QString sql = QStringLiteral("select * from tblMainData order by [PrimaryCode]");
    LastDbResult = OpenRecordset(rsSteel, conSteel, sql, true);
    if (LastDbResult != 0) {
        ReportError(LastDbResult, LastErrorText, QStringLiteral("Form Activate"), QStringLiteral("frmSteel"),
                    QStringLiteral("Recordset failed ") + sql);
        return false;
    }
    return true;
}

void SteelLibrary::Close() {
    // The recordset goes before the connection it reads through. The null tests let this run when
    // nothing is open, as in the first Open, and twice in a row.
    if (rsSteel) rsSteel->Close();
    rsSteel.reset();
    if (conSteel) conSteel->Close();
    conSteel.reset();
}
