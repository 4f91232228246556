#pragma once
// A project opened headless for the side-cast commands, and the print of its side casts.
#include "DimsSession.h"

namespace dimsdriver {

// The project opened headless (no bill grid): its connection, or null with the reason on `err`.
class Project {
public:
    bool Open(const QString& file, QTextStream& err) {
        if (!dvtool::OpenConfig(QString(), err)) return false; // the run's own copy of the seed
        DataFolder = QFileInfo(file).absolutePath() + "/";
        bill_ = std::make_unique<HeadlessBillOpen>(QFileInfo(file).absoluteFilePath());
        if (bill_->Open() != 0) {
            err << "the bill was not opened\n";
            return false;
        }
        return true;
    }
    ~Project() {
        if (bill_) bill_->Close();
        if (ConfigConnection) ConfigConnection->Close();
    }
    HeadlessBillOpen& Bill() { return *bill_; }

private:
    std::unique_ptr<HeadlessBillOpen> bill_;
};

// Every side cast in the order given (an ORDER BY of tblWasteNames) with its lines.
inline void PrintSideCasts(QTextStream& out, const jet::ConnectionPtr& con,
                           const QString& order = QStringLiteral("Description, ItemID")) {
    jet::RecordsetPtr names;
    OpenRecordset(names, con,
                  QStringLiteral("SELECT ItemID, Description, [Value] FROM tblWasteNames ORDER BY ") + order,
                  true);
    for (; names && !names->Eof(); names->MoveNext()) {
        out << Line(QStringLiteral("sidecast"), {names->Value(0), names->Value(1), names->Value(2)}) << "\n";
        jet::RecordsetPtr lines;
        OpenRecordset(lines, con,
                      QStringLiteral("SELECT Calculation, Result, Notes FROM tblWasteCalcs WHERE LinkID = ") +
                          QString::number(names->Value(0).toLongLong()) + QStringLiteral(" ORDER BY ItemID"),
                      true);
        for (; lines && !lines->Eof(); lines->MoveNext())
            out << Line(QStringLiteral("calc"), {lines->Value(0), lines->Value(1), lines->Value(2)}) << "\n";
    }
}

} // namespace dimsdriver
