#pragma once
// Workbooks written by the program's own workbook layer for the Excel import tests, and a prompter that
// answers every question as nobody there would (No, OK, Cancel) and keeps the texts.

#include "platform/excel/Workbook.h"
#include "platform/ui/Ui.h"

#include <QStringList>
#include <functional>
#include <gtest/gtest.h>

namespace excelfx {

// Writes the workbook at path (.xlsx) after fill has put its cells on its one sheet "Bill".
inline void MakeBook(const QString& path, const std::function<void(excel::Worksheet&)>& fill) {
    excel::Workbook book;
    fill(*book.AppendSheet("Bill"));
    QString why;
    ASSERT_TRUE(book.SaveAs(path, &why)) << why.toStdString();
}

// Headings in row 1 (A Ref, B Description, C Qty, D Unit, E Rate) and `rows` rows below, row i holding
// "Row i", quantity i, unit "m2" (or "m" in row 30) and, on even rows, rate 10.
inline void BillSheet(excel::Worksheet& s, int rows) {
    const char* headings[] = {"Ref", "Description", "Qty", "Unit", "Rate"};
    for (int c = 0; c < 5; ++c)
        s.Cells(1, c + 1).SetValue(QString(headings[c]));
    for (int i = 2; i <= rows; ++i) {
        s.Cells(i, 1).SetValue(QString("R%1").arg(i));
        s.Cells(i, 2).SetValue(QString("Row %1").arg(i));
        s.Cells(i, 3).SetValue(double(i));
        s.Cells(i, 4).SetValue(QString(i == 30 ? "m" : "m2"));
        if (i % 2 == 0 && i != 30) s.Cells(i, 5).SetValue(10.0);
    }
}

class QuietPrompter : public ui::Prompter {
public:
    QuietPrompter() : previous_(ui::SetPrompter(this)) {}
    ~QuietPrompter() override { ui::SetPrompter(previous_); }
    QuietPrompter(const QuietPrompter&) = delete;
    QuietPrompter& operator=(const QuietPrompter&) = delete;

    int MsgBox(const QString& prompt, int buttons, const QString&) override {
        asked << prompt;
        return ui::SafeAnswer(buttons);
    }
    std::optional<QString> InputBox(const QString&, const QString&, const QString&) override { return {}; }
    std::optional<QString> FileDialog(const ui::FileRequest&) override { return {}; }
    std::optional<ui::FontChoice> FontDialog(const ui::FontChoice&, const QString&) override { return {}; }

    QStringList asked;

private:
    ui::Prompter* previous_;
};

} // namespace excelfx
