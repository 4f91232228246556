#pragma once
// The side-cast window ("Sidecast Calulations"): the project's side casts on the left, the chosen one's
// calculation lines on the right, each list ending in a new-row line where a side cast is named or a line
// added; Update Bill carries the values into the linked dimension columns. Modal; the work is SideCasts'.

#include "core/HeldEdits.h"
#include "measure/SideCasts.h"

#include <QDialog>

class QGroupBox;
class QPushButton;
namespace grid {
class Grid;
}

class frmSideCast : public QDialog {
    Q_OBJECT
public:
    explicit frmSideCast(QWidget* parent = nullptr);
    ~frmSideCast() override;

    QString ID; // the project's path

    // Opens the side casts of the current bill (a project without any gets "New Calc").
    bool Form_Load();
    void cmdUpdateBill_Click();
    void Form_Resize();

    QGroupBox* fraNames = nullptr;
    QGroupBox* fraCalcs = nullptr;
    grid::Grid* TDBGCalcNames = nullptr;
    grid::Grid* TDBGCalcs = nullptr;
    QPushButton* cmdUpdateBill = nullptr;
    QPushButton* cmdClose = nullptr;
    std::unique_ptr<SideCasts> casts;
    // The last message a held edit said, for tests.
    QString HeldEditMessage() const { return edits_.LastMessage(); }

protected:
    void resizeEvent(QResizeEvent* e) override;
    void done(int r) override;
    void reject() override;
    void closeEvent(QCloseEvent* e) override;

private:
    // A name or line typed is written at once; one the file refuses stays in its row (said), written again
    // by a move, Update Bill or Close, or undone by Esc.
    void HoldEdits();
    bool WriteName(int* number, QString* text);
    bool WriteLine(int* number, QString* text);
    bool Refused(int* number, QString* text) const;
    void FillNames(int row);
    void FillLines(int row);
    void NamesRowChange();
    void NamesUpdate(int col);
    void LinesRowChange();
    void LinesUpdate(int col);
    void DeleteKey(grid::Grid* g);
    // Writes the row of a cell just typed in `g`; refused (said), the move that handed the cell over stops.
    void WriteTyped(grid::Grid* g);

    bool filling_ = false;
    bool nameTyped_ = false;
    QList<int> linesTyped_;      // the line's columns typed since it was last written
    bool refusedByMove_ = false; // a cell's write was refused and said during the current move
    HeldEdits edits_;
};

// Shows the side-cast window of the project `ID` modally.
void ShowSideCastWindow(const QString& ID);
