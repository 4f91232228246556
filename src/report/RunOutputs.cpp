// The companion outputs of a bill of quantities run: the CITE and text files, the PDF file and the two
// workbooks, at the run's set-up, section changes, rows and end.

#include "report/ReportRunState.h"

bool ReportRunState::OutputSetUp() {
    return true;
}

bool ReportRunState::ExcelSetUp() {
    return true;
}

void ReportRunState::CiteSectionLine() {}

void ReportRunState::CiteRecordStart() {}

void ReportRunState::RowOutputs() {}

void ReportRunState::CiteTrailer() {}

void ReportRunState::CiteOut(const QString& strType, const clsItem& cItem) {
    Q_UNUSED(strType);
    Q_UNUSED(cItem);
}

void ReportRunState::CloseOutputs() {
    if (ExportFile) ExportFile->close();
    ExportFile.reset();
}

void ReportRunState::FinishPdf() {}
