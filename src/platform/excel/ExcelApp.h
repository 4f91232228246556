#pragma once
// The spreadsheet application as the reports drive it: workbooks added (one blank "Sheet1") or opened
// read-only, the active sheet's selection, and showing a workbook that is let go: it is saved under a
// temporary name, renamed to "<project> - <report>.xlsx" (numbered, never replacing a file) in the workbooks
// folder and opened with the desktop's handler.

#include "platform/excel/Workbook.h"

#include <QObject>
#include <functional>
#include <memory>
#include <vector>

namespace excel {

class ExcelApp {
public:
    ExcelApp() = default;
    ~ExcelApp();
    ExcelApp(const ExcelApp&) = delete;
    ExcelApp& operator=(const ExcelApp&) = delete;

    // Visible: workbooks added are shown (saved and opened) when they are let go by Quit or the destructor.
    bool Visible() const { return visible_; }
    void SetVisible(bool on) { visible_ = on; }

    // Workbooks.Add: a workbook with one blank "Sheet1", active.
    Workbook* AddWorkbook();
    // Workbooks.Open, read-only; nullptr with the reason (naming file and fault) in LastError.
    Workbook* OpenWorkbook(const QString& path);
    int WorkbookCount() const { return int(books_.size()); }
    Workbook* GetWorkbook(int index) const; // 1-based
    Workbook* ActiveWorkbook() const { return books_.empty() ? nullptr : books_.back().get(); }
    void Close(Workbook* book);
    Worksheet* ActiveSheet() const;
    // The active sheet's selection.
    Range Selection() const;
    static double InchesToPoints(double inches) { return inches * 72.0; }

    // Lets every workbook go: those added while visible are shown, the rest are dropped. False when the user
    // is to be told something (LastError): showing one failed (naming path and reason), or one was shown
    // with a text cut to fit its cell.
    bool Quit();
    QString LastError() const { return lastError_; }

    // The name a shown workbook takes: "<project> - <report>".
    void SetReportName(const QString& name) { reportName_ = name; }

private:
    std::vector<std::unique_ptr<Workbook>> books_;
    std::vector<Workbook*> added_;
    bool visible_ = false;
    QString lastError_;
    QString reportName_ = "Report";
};

// Where shown workbooks go: the data folder's "Workbooks" (the program and tests set it).
void SetWorkbooksFolder(const QString& folder);
QString WorkbooksFolder();

// Opens a saved workbook for the user; the desktop's handler unless a test replaces it. Returns the handler
// installed before; an empty one restores the desktop's.
using OpenHandler = std::function<bool(const QString& path)>;
OpenHandler SetOpenHandler(OpenHandler handler);

// Saves the workbook as "<baseName>.xlsx" in the workbooks folder (" (2)", " (3)"… when taken) and opens it.
// Returns the path, or empty with the reason (naming the path) in *error; *note says what the save cut.
QString ShowWorkbook(const Workbook& book, const QString& baseName, QString* error, QString* note = nullptr);

} // namespace excel
