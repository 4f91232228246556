#pragma once
// The resource analysis window over the open bill: the category summary and contract value above, the
// per-resource detail below, edited in place. Its state and work live in ResAnalysisModel; the window
// shows them, passes its events on and keeps its layout. Shown modally by ShowResAnalysis.

#include "platform/ui/UnloadingWindow.h"
#include "resources/analysis/ResAnalysisModel.h"

#include <QMainWindow>
#include <QRect>
#include <memory>

class QGroupBox;
class QLabel;
class QStatusBar;
namespace bars {
class ActiveBar;
}
namespace grid {
class Grid;
class PendingEdit;
enum class EditEnd;
} // namespace grid

// Where the window's frames and detail grid go, in twips, for an outer size of `width` × `height`; a
// window lower than 3500 twips is given 3500.
struct ResAnalysisLayout {
    int height = 0;
    QRect fraResSummary;
    QRect fraResDetail;
    QRect grdDetail; // inside fraResDetail
};
ResAnalysisLayout LayoutResAnalysis(int width, int height);

class frmResAnalysis : public ui::UnloadingWindow<QMainWindow> {
    Q_OBJECT
public:
    explicit frmResAnalysis(jet::ConnectionPtr conData, QWidget* parent = nullptr);
    ~frmResAnalysis() override;

    ResAnalysisModel model;

    // The load: false when the set-up closed the window (it must not be shown).
    bool SetupResAnalysis();

    // Events, also called by tests.
    void ActiveBar21_ToolClick(const QString& key);
    void Form_Resize();

    bars::ActiveBar* ActiveBar21 = nullptr;
    QGroupBox* fraResSummary = nullptr;
    QGroupBox* fraContractValue = nullptr;
    QGroupBox* fraResDetail = nullptr;
    grid::Grid* grdSummary = nullptr;
    grid::Grid* grdContractValue = nullptr;
    grid::Grid* grdDetail = nullptr;
    QStatusBar* StatusBar1 = nullptr;
    // In the status bar: a message the user must act on (a refused write-back), shown whole.
    QLabel* lblSaid = nullptr;

signals:
    void Closed();

protected:
    void closeEvent(QCloseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    // Closes the model; false when edits that could not be saved keep the window open this once.
    bool QueryUnload() override;
    void Form_Unload() override;
    void MakeBands();
    void MakeFrames();
    void FormatDetailGrid();
    void SetupSummaryGrid();
    void SetupContractValue();
    // Shows the summary and the contract value as the model now holds them.
    void ShowSummary();
    void grdSummary_DblClick();
    void grdSummary_BeforeColUpdate(int col, const QVariant& oldValue, bool& cancel);
    void grdSummary_AfterColUpdate(int col);
    void grdDetail_BeforeColUpdate(int col, const QVariant& oldValue, bool& cancel);
    void grdDetail_AfterColUpdate(int col);

    void HoldEdits();
    void SayBelow(const QString& text);
    // The status bar as high as the message in it needs at the window's width.
    void FitStatusBar();
    // Settles the summary's and the detail's edits for `why`; false when they are kept (refused).
    bool SettleEdits(grid::EditEnd why);
    // The edits into the bill; false when the bill refused them all (`why` says why).
    bool WriteBack(QString* why);
    // Esc after a refusal: the edits are given up and the window closes, writing nothing.
    void GiveUpEdits();

    std::unique_ptr<grid::PendingEdit> detailEdit_, summaryEdit_;
    bool refused_ = false;    // the last write-back was refused: the edits are held for another try
    bool settled_ = false;    // the edits were written back, or given up
    bool writesBack_ = false; // the set-up found an analysis the bill takes back when the window closes
    bool saveLayout_ = false; // the model's close asks for the window's position and grids to be saved
    bool setupDone_ = false;
};

// The resource analysis of the current bill, shown modally until the user closes it; returns at once when
// its set-up closed it. `ID` is the bill's path.
void ShowResAnalysis(const QString& ID);
