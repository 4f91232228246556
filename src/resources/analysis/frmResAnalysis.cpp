#include "resources/analysis/frmResAnalysis.h"

#include "calc/BillContext.h"
#include "core/FormHelpers.h"
#include "core/GridHelpers.h"
#include "core/frmLayout.h"
#include "core/mdlGlobal.h"
#include "platform/bars/ActiveBar.h"
#include "platform/bars/Tool.h"
#include "platform/grid/Grid.h"
#include "platform/grid/PendingEdit.h"
#include "platform/ui/Ui.h"
#include "platform/vb/Vb.h"
#include "resources/analysis/ResLibraryUpdate.h"
#include "resources/analysis/ResWorkbooks.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QStatusBar>

namespace {

QRect Pixels(const QRect& twips) {
    return QRect(vb::TwipsToPixels(twips.x()), vb::TwipsToPixels(twips.y()), vb::TwipsToPixels(twips.width()),
                 vb::TwipsToPixels(twips.height()));
}

struct ToolDesign {
    const char* key;
    const char* caption;
    const char* tip;
};

// The summary grid's column `col` as the model numbers it, or 0 for one it does not edit.
int SummaryField(grid::Grid* g, int col) {
    const QString caption = g->Columns(col)->Caption();
    if (caption == QLatin1String("POC")) return sumcol::POC;
    if (caption == QLatin1String("MCD")) return sumcol::MCD;
    return 0;
}

constexpr int kSummaryFrameHeight = 1815;
constexpr int kStatusHeight = 315; // twips: one line
// The designed places count from the window's top, where the bars take the first 840 twips.
constexpr int kBarsHeight = 840;

} // namespace

ResAnalysisLayout LayoutResAnalysis(int width, int height) {
    ResAnalysisLayout l;
    l.height = std::max(height, 3500);
    l.fraResSummary = QRect(20, 840, 8055, kSummaryFrameHeight);
    const int detailWidth = int(0.98 * width);
    const int detailHeight = l.height - 1600 - kSummaryFrameHeight;
    l.fraResDetail = QRect(20, 2650, detailWidth, detailHeight);
    l.grdDetail = QRect(120, 240, int(0.98 * detailWidth), int(0.98 * (detailHeight - 240)));
    return l;
}

frmResAnalysis::frmResAnalysis(jet::ConnectionPtr conData, QWidget* parent)
    : UnloadingWindow(parent), model(std::move(conData)) {
    setObjectName(QStringLiteral("frmResAnalysis"));
    setWindowTitle(QStringLiteral("Resource Analysis"));
    resize(vb::TwipsToPixels(16185), vb::TwipsToPixels(7485));
    MakeBands();
    MakeFrames();
    HoldEdits();
}

frmResAnalysis::~frmResAnalysis() = default;

// The analysis holds its edits until the window goes: a cell being typed is taken as leaving it would, then
// everything edited is written back into the bill whole. Refused, the window stays open with the edits for
// another try, or Esc gives them up; each way out goes through the one settle.
void frmResAnalysis::HoldEdits() {
    grid::PendingEdit::Steps detail;
    detail.write = [this](QString* why) { return WriteBack(why); };
    detail.heldBesides = [this] { return !settled_ && writesBack_ && model.Edited(); };
    detail.drop = [this] { settled_ = true; };
    detail.describe = [] { return QStringLiteral("The resource analysis"); };
    // The write-back has said what stopped it in its own box; what happens next is said below it.
    detail.say = [this](const QString& text) { SayBelow(text); };
    detailEdit_ = std::make_unique<grid::PendingEdit>(grdDetail, std::move(detail));
    // A percentage being typed in the summary is taken first (settled after the detail's, listed later).
    summaryEdit_ = std::make_unique<grid::PendingEdit>(grdSummary, grid::PendingEdit::Steps{});
    for (grid::Grid* g : {grdDetail, grdSummary})
        connect(g, &grid::Grid::KeyDown, this, [this, g](int& key, Qt::KeyboardModifiers) {
            if (key != Qt::Key_Escape || g->EditActive() || !refused_) return;
            key = 0;
            GiveUpEdits();
        });
}

bool frmResAnalysis::SettleEdits(grid::EditEnd why) {
    return grid::SettleInTurn({summaryEdit_.get(), detailEdit_.get()}, why);
}

bool frmResAnalysis::WriteBack(QString* why) {
    // The set-up decided that the bill takes the analysis back; an error left since (a summary the held
    // file could not refresh, an earlier refusal) is not one that stops it.
    LastErrorText.clear();
    const auto status = [this](const QString& text) {
        StatusBar1->showMessage(text);
        StatusBar1->repaint();
    };
    bool keepOpen = false;
    model.Close(status, nullptr, &keepOpen);
    refused_ = keepOpen;
    if (!keepOpen) {
        settled_ = true;
        return true;
    }
    // What stopped it, in words: the bill that refused which row and why, or the line that has no total.
    if (why) *why = LastErrorText;
    return false;
}

void frmResAnalysis::GiveUpEdits() {
    SettleEdits(grid::EditEnd::Cancel);
    close();
}

void frmResAnalysis::keyPressEvent(QKeyEvent* e) {
    // Esc after a refused write-back gives the edits up, as the message offers; otherwise it does nothing.
    if (e->key() == Qt::Key_Escape && refused_) {
        GiveUpEdits();
        return;
    }
    QMainWindow::keyPressEvent(e);
}

void frmResAnalysis::MakeBands() {
    ActiveBar21 = new bars::ActiveBar(this);
    bars::Band* menu =
        ActiveBar21->AddBand(QStringLiteral("mnuMain"), QStringLiteral("Menu"), bars::BandKind::MenuBar);
    const struct {
        const char* key;
        const char* caption;
        std::vector<ToolDesign> tools;
    } menus[] = {
        {"File",
         "File",
         {{"tUpdateBill", "Update BIll", "Update bill with new data"},
          {"tUpdateRlib", "Update Res Lib", "Update resource library with new data"},
          {"tExit", "Exit", ""}}},
        {"View", "View", {{"tViewBySection", "By Section", ""}, {"tViewByResource", "By Resource", ""}}},
        {"Reports",
         "Reports",
         {{"tCat1", "Cat1", ""},
          {"tCat2", "Cat2", ""},
          {"tCat3", "Cat3", ""},
          {"tDetail", "Detail", ""},
          {"tComposite", "Composite", ""},
          {"tSchedule", "Schedule", ""}}}};
    auto add = [this](bars::Band* band, const ToolDesign& t) {
        bars::Tool* tool = band->AddTool(ActiveBar21->NextToolID(), QString::fromLatin1(t.key));
        tool->SetCaption(QString::fromLatin1(t.caption));
        tool->SetTipText(QString::fromLatin1(t.tip));
    };
    for (const auto& m : menus) {
        const QString sub = QStringLiteral("mnu") + QString::fromLatin1(m.key);
        bars::Tool* opener = menu->AddTool(ActiveBar21->NextToolID(), QString::fromLatin1(m.key));
        opener->SetCaption(QString::fromLatin1(m.caption));
        opener->SetSubBand(sub);
        bars::Band* band = ActiveBar21->AddBand(sub, QString::fromLatin1(m.caption), bars::BandKind::Submenu);
        for (const ToolDesign& t : m.tools)
            add(band, t);
    }
    bars::Band* main = ActiveBar21->AddBand(QStringLiteral("tToolMain"), QStringLiteral("Main Toolbar"),
                                            bars::BandKind::Toolbar);
    for (const ToolDesign& t :
         std::vector<ToolDesign>{{"tExit", "Exit", ""},
                                 {"tTop", "Top Level", "Display resource summary at top level"},
                                 {"tUp", "Up Levl", "Display summary resource at higher level"},
                                 {"tUpdateBill", "Update Bill", "Update the bill with new rates"},
                                 {"tLayout", "Layour", "Column layout"}})
        add(main, t);
    ActiveBar21->RecalcLayout();
    connect(ActiveBar21, &bars::ActiveBar::ToolClick, this, &frmResAnalysis::ActiveBar21_ToolClick);
}

void frmResAnalysis::MakeFrames() {
    auto* body = new QWidget(this);
    setCentralWidget(body);
    auto frame = [body](const char* name, const char* caption) {
        auto* f = new QGroupBox(QString::fromLatin1(caption), body);
        f->setObjectName(QString::fromLatin1(name));
        return f;
    };
    auto gridIn = [](QWidget* parent, const char* name, const QRect& twips) {
        auto* g = new grid::Grid(parent);
        g->setObjectName(QString::fromLatin1(name));
        ApplyGridStyle(g);
        g->setGeometry(Pixels(twips));
        return g;
    };
    fraResSummary = frame("fraResSummary", "Resource Summary");
    fraContractValue = frame("fraContractValue", "Contract Value");
    fraResDetail = frame("fraResDetail", "Resource Detail");
    const int top = kBarsHeight;
    fraResSummary->setGeometry(Pixels(QRect(0, 840 - top, 8055, kSummaryFrameHeight)));
    fraContractValue->setGeometry(Pixels(QRect(8160, 840 - top, 4455, kSummaryFrameHeight)));
    fraResDetail->setGeometry(Pixels(QRect(0, 2760 - top, 9255, 3795)));
    grdSummary = gridIn(fraResSummary, "grdSummary", QRect(60, 240, 7875, 1455));
    grdContractValue = gridIn(fraContractValue, "grdContractValue", QRect(120, 240, 4215, 1455));
    grdDetail = gridIn(fraResDetail, "grdDetail", QRect(120, 240, 8955, 3255));
    connect(grdSummary, &grid::Grid::DblClick, this, &frmResAnalysis::grdSummary_DblClick);
    connect(grdSummary, &grid::Grid::BeforeColUpdate, this, &frmResAnalysis::grdSummary_BeforeColUpdate);
    connect(grdSummary, &grid::Grid::AfterColUpdate, this, &frmResAnalysis::grdSummary_AfterColUpdate);
    connect(grdDetail, &grid::Grid::BeforeColUpdate, this, &frmResAnalysis::grdDetail_BeforeColUpdate);
    connect(grdDetail, &grid::Grid::AfterColUpdate, this, &frmResAnalysis::grdDetail_AfterColUpdate);
    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setFixedHeight(vb::TwipsToPixels(kStatusHeight));
    setStatusBar(StatusBar1);
    lblSaid = new QLabel(StatusBar1);
    lblSaid->setObjectName(QStringLiteral("lblSaid"));
    lblSaid->setWordWrap(true);
    lblSaid->hide();
    StatusBar1->addWidget(lblSaid, 1);
}

void frmResAnalysis::SayBelow(const QString& text) {
    // What the user must act on is shown whole, over as many lines as the window's width needs, in place of
    // the progress the write-back showed.
    StatusBar1->clearMessage();
    lblSaid->setText(QString(text).replace(QLatin1String("\n\n"), QLatin1String(" ")));
    lblSaid->show();
    FitStatusBar();
}

void frmResAnalysis::FitStatusBar() {
    const int least = vb::TwipsToPixels(kStatusHeight);
    int height = least;
    if (lblSaid && !lblSaid->isHidden()) {
        // The room the label gets: the bar's width less its size grip and the margins about its widgets.
        const int room = std::max(1, StatusBar1->width() - 40);
        height = std::max(least, lblSaid->heightForWidth(room) + 8);
    }
    if (StatusBar1->height() == height) return;
    StatusBar1->setFixedHeight(height);
    Form_Resize();
}

bool frmResAnalysis::SetupResAnalysis() {
    if (model.SetupResAnalysis() == ResAnalysisModel::Setup::Closed) {
        MarkUnloaded();
        return false;
    }
    SetupSummaryGrid();
    SetupContractValue();
    ShowSummary();
    StatusBar1->showMessage(model.BillDifference());
    FormatDetailGrid();
    LoadGridLayout(grdDetail);
    LoadGridLayout(grdSummary);
    // Rows are told apart by a selector at their left edge.
    grdDetail->SetRecordSelectors(true);
    RestoreFormPosition(this);
    setupDone_ = true;
    writesBack_ = model.WritesBackOnClose();
    Form_Resize();
    return true;
}

void frmResAnalysis::FormatDetailGrid() {
    grdDetail->SetArray(model.DetailArray);
    while (grdDetail->ColumnCount() > detailcol::kShown)
        grdDetail->RemoveColumn(grdDetail->ColumnCount() - 1);
    while (grdDetail->ColumnCount() < detailcol::kShown)
        grdDetail->InsertColumn(grdDetail->ColumnCount());
    for (int c = 0; c < detailcol::kShown; ++c) {
        const DetailColumn& d = DetailColumnAt(c);
        grid::Column* column = grdDetail->Columns(c);
        column->SetCaption(QString::fromLatin1(d.caption));
        if (d.right) column->SetAlignment(grid::AlignRight);
        column->SetNumberFormat(QString::fromLatin1(d.format));
        column->SetLocked(d.locked);
    }
    grdDetail->HoldFields();
    grdDetail->ReBind();
}

void frmResAnalysis::SetupSummaryGrid() {
    grdSummary->SetArray(model.SummaryArray);
    while (grdSummary->ColumnCount() > 0)
        grdSummary->RemoveColumn(0);
    for (const SummaryColumn& c : SummaryColumns()) {
        grid::Column* column =
            grdSummary->InsertColumn(grdSummary->ColumnCount(), QString::fromLatin1(c.caption));
        column->SetWidth(c.width);
        column->SetVisible(true);
        if (*c.format) {
            column->SetAlignment(grid::AlignRight);
            column->SetNumberFormat(QString::fromLatin1(c.format));
        }
        column->SetLocked(!c.editable);
    }
    grdSummary->HoldFields();
    fraResSummary->move(0, fraResSummary->y());
}

void frmResAnalysis::SetupContractValue() {
    grdContractValue->SetArray(model.ContractArray);
    while (grdContractValue->ColumnCount() > 0)
        grdContractValue->RemoveColumn(0);
    for (const SummaryColumn& c : ContractColumns()) {
        grid::Column* column =
            grdContractValue->InsertColumn(grdContractValue->ColumnCount(), QString::fromLatin1(c.caption));
        column->SetWidth(c.width);
        if (*c.format) {
            column->SetAlignment(grid::AlignRight);
            column->SetNumberFormat(QString::fromLatin1(c.format));
        }
        column->SetLocked(true);
    }
    grdContractValue->HoldFields();
}

void frmResAnalysis::ShowSummary() {
    grdSummary->ReBind();
    grdContractValue->ReBind();
}

void frmResAnalysis::grdSummary_DblClick() {
    model.DrillDown(int(grdSummary->GetBookmark()));
    ShowSummary();
}

void frmResAnalysis::grdSummary_BeforeColUpdate(int col, const QVariant&, bool& cancel) {
    const int field = SummaryField(grdSummary, col);
    if (field == 0) return;
    cancel = !model.CheckSummaryEdit(int(grdSummary->GetBookmark()), field,
                                     grdSummary->Columns(col)->Value().toString());
}

void frmResAnalysis::grdSummary_AfterColUpdate(int col) {
    const int field = SummaryField(grdSummary, col);
    if (field == 0) return;
    const grid::Bookmark row = grdSummary->GetBookmark();
    const QString text = grdSummary->Columns(col)->Value().toString();
    StatusBar1->showMessage(QStringLiteral("Update pending"));
    grdSummary->Refresh();
    model.UpdateSummary(int(row), field, text);
    ShowSummary();
    grdSummary->SetBookmark(row);
}

void frmResAnalysis::ActiveBar21_ToolClick(const QString& key) {
    // The command sees the half-typed cell as if the user had left it; a value the cell refuses (said by its
    // check) keeps the user there, and the command does not run on the cell's old value.
    if (!grdDetail->CommitEdit()) return;
    if (key == QLatin1String("tExit")) {
        close();
    } else if (key == QLatin1String("tLayout")) {
        frmLayout dialog(this);
        dialog.agrid = grdDetail;
        dialog.setWindowTitle(QStringLiteral("Layout - Resource Detail"));
        dialog.Initialise();
        dialog.exec();
    } else if (model.SummaryTool(key)) {
        ShowSummary();
    } else if (key == QLatin1String("tUpdateRlib")) {
        ResLibraryUpdate(model).UpdatePriceBook();
    } else if (QString refusal; ResWorkbooks(model).Tool(key, &refusal)) {
        if (!refusal.isEmpty()) ui::MsgBox(refusal, ui::vbExclamation, QStringLiteral("Dunvary"));
        ShowSummary(); // the summaries leave the level of the last one they computed
    }
    // The View commands do nothing.
}

void frmResAnalysis::grdDetail_BeforeColUpdate(int col, const QVariant&, bool& cancel) {
    const int row = int(grdDetail->GetBookmark());
    const int field = DetailColumnOf(grdDetail->Columns(col)->Caption());
    cancel = !model.CheckDetailEdit(row, field, grdDetail->Columns(col)->Value().toString());
}

void frmResAnalysis::grdDetail_AfterColUpdate(int col) {
    const int row = int(grdDetail->GetBookmark());
    // The edited field is known by its caption; a column of another caption keeps what was typed.
    const int field = DetailColumnOf(grdDetail->Columns(col)->Caption());
    if (field >= 0) model.UpdateDetail(row, field, grdDetail->Columns(col)->Value().toString());
    ui::DoEvents();
    grdDetail->Refresh();
    ShowSummary();
    // The rows and the summary after the edit: where they differ, why.
    StatusBar1->showMessage(model.BillDifference());
}

void frmResAnalysis::closeEvent(QCloseEvent* e) {
    UnloadingWindow::closeEvent(e);
    if (e->isAccepted()) emit Closed();
}

bool frmResAnalysis::QueryUnload() {
    if (!SettleEdits(grid::EditEnd::Close)) return false;
    // The place and layouts are kept when the analysis was one the bill could take back.
    saveLayout_ = writesBack_;
    return true;
}

void frmResAnalysis::Form_Unload() {
    if (!saveLayout_) return;
    SaveFormPosition(this);
    SaveGridLayout(grdDetail);
    SaveGridLayout(grdSummary);
}

void frmResAnalysis::resizeEvent(QResizeEvent* e) {
    QMainWindow::resizeEvent(e);
    FitStatusBar();
    Form_Resize();
}

void frmResAnalysis::Form_Resize() {
    if (isMinimized() || !grdDetail) return;
    const QRect outer = frameGeometry();
    const int least = vb::TwipsToPixels(LayoutResAnalysis(0, 0).height);
    if (outer.height() < least) {
        resize(width(), height() + least - outer.height());
        return; // the resize comes back here
    }
    const ResAnalysisLayout l =
        LayoutResAnalysis(vb::PixelsToTwips(outer.width()), vb::PixelsToTwips(outer.height()));
    auto below = [](QRect r) {
        r.translate(0, -kBarsHeight);
        return r;
    };
    // A status line grown to show a message whole takes its room from the detail.
    const int grown = StatusBar1->height() - vb::TwipsToPixels(kStatusHeight);
    fraResSummary->setGeometry(Pixels(below(l.fraResSummary)));
    fraResDetail->setGeometry(Pixels(below(l.fraResDetail)).adjusted(0, 0, 0, -grown));
    grdDetail->setGeometry(Pixels(l.grdDetail).adjusted(0, 0, 0, -grown));
}

void ShowResAnalysis(const QString& ID) {
    BillContext* bill = CurrentBill();
    if (!bill) return;
    QPointer<frmResAnalysis> window = new frmResAnalysis(bill->conData());
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->model.ID = ID;
    if (!window->SetupResAnalysis()) {
        delete window;
        return;
    }
    window->setWindowModality(Qt::ApplicationModal);
    QEventLoop loop;
    QObject::connect(window, &frmResAnalysis::Closed, &loop, &QEventLoop::quit);
    window->show();
    if (window && window->isVisible()) loop.exec();
}
