#include "measure/frmSideCast.h"

#include "calc/BillContext.h"
#include "core/FormHelpers.h"
#include "core/GridHelpers.h"
#include "measure/MeasureShared.h"
#include "platform/grid/Grid.h"
#include "platform/vb/Vb.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QResizeEvent>
#include <QScopedValueRollback>
#include <QTimer>
#include <QVBoxLayout>
#include <utility>

namespace {

constexpr int kMinWidth = 11115; // twips

// A list grid over an array, with the shared current-cell style.
grid::Grid* MakeList(QWidget* parent, const QString& name, const QStringList& captions) {
    auto* g = new grid::Grid(parent);
    g->setObjectName(name);
    g->SetArray(std::make_shared<grid::XArrayDB>(0, 0, 0, int(captions.size()) - 1));
    for (int c = 0; c < captions.size(); ++c) {
        if (c >= g->ColumnCount()) g->InsertColumn(c);
        g->Columns(c)->SetCaption(captions[c]);
    }
    g->HoldFields();
    ApplyGridStyle(g);
    grid::Style current;
    current.foreColor = Qt::black;
    current.backColor = QColor(255, 255, 0);
    g->AddCellStyle(grid::kCurrentCell, current);
    return g;
}

// Fills an array of `columns` columns with the rows of `rs` (fields by name) and one empty new-row line.
std::shared_ptr<grid::XArrayDB> Rows(const jet::RecordsetPtr& rs, const QStringList& fields) {
    const int n = rs && rs->IsOpen() ? rs->RecordCount() : 0;
    auto a = std::make_shared<grid::XArrayDB>(0, n, 0, int(fields.size()) - 1);
    if (n == 0) return a;
    jet::RecordsetPtr walk = rs->Clone();
    for (int r = 0; !walk->Eof(); walk->MoveNext(), ++r)
        for (int c = 0; c < fields.size(); ++c)
            a->SetValue(r, c, walk->Value(fields[c]));
    return a;
}

} // namespace

frmSideCast::frmSideCast(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmSideCast"));
    setWindowTitle(QStringLiteral("Sidecast Calulations"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    fraNames = new QGroupBox(QStringLiteral("Sidecast descriptions"), this);
    fraCalcs = new QGroupBox(QStringLiteral("Sidecast calculations"), this);
    TDBGCalcNames = MakeList(fraNames, QStringLiteral("TDBGCalcNames"), {"Description", "Value"});
    TDBGCalcs = MakeList(fraCalcs, QStringLiteral("TDBGCalcs"), {"Calculation", "Result", "Notes"});
    for (grid::Grid* g : {TDBGCalcNames, TDBGCalcs})
        for (const char* name : {"Value", "Result"})
            if (grid::Column* c = g->Columns(QString::fromLatin1(name))) {
                c->SetAlignment(grid::AlignRight);
                c->SetLocked(true);
            }
    (new QVBoxLayout(fraNames))->addWidget(TDBGCalcNames);
    (new QVBoxLayout(fraCalcs))->addWidget(TDBGCalcs);
    cmdUpdateBill = new QPushButton(QStringLiteral("Update Bill"), this);
    cmdClose = new QPushButton(QStringLiteral("Close"), this);
    auto* lists = new QHBoxLayout;
    lists->addWidget(fraNames);
    lists->addWidget(fraCalcs, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdUpdateBill);
    buttons->addWidget(cmdClose);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(lists, 1);
    layout->addLayout(buttons);
    resize(vb::TwipsToPixels(kMinWidth), vb::TwipsToPixels(5400));

    connect(TDBGCalcNames, &grid::Grid::RowColChange, this,
            [this](grid::Bookmark, int) { NamesRowChange(); });
    connect(TDBGCalcNames, &grid::Grid::BeforeColUpdate, this,
            [](int col, const QVariant&, bool& cancel) { cancel = col != 0; });
    connect(TDBGCalcs, &grid::Grid::RowColChange, this, [this](grid::Bookmark, int) { LinesRowChange(); });
    // A click on the new-row line where the cursor already stands enters it too.
    connect(TDBGCalcs, &grid::Grid::Click, this, [this] { LinesRowChange(); });
    connect(TDBGCalcs, &grid::Grid::BeforeColUpdate, this,
            [](int col, const QVariant&, bool& cancel) { cancel = col == 1; });
    for (grid::Grid* g : {TDBGCalcNames, TDBGCalcs})
        connect(g, &grid::Grid::KeyDown, this, [this, g](int& key, Qt::KeyboardModifiers) {
            if (key == Qt::Key_Delete) DeleteKey(g);
        });
    connect(cmdUpdateBill, &QPushButton::clicked, this, &frmSideCast::cmdUpdateBill_Click);
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::accept);
}

frmSideCast::~frmSideCast() = default;

bool frmSideCast::Form_Load() {
    BillContext* bill = CurrentBill();
    if (!bill) return false;
    casts = std::make_unique<SideCasts>(bill->conData());
    if (!casts->Open()) return false;
    HoldEdits();
    FillNames(0);
    FillLines(-1);
    CenterForm(this);
    RestoreFormPosition(this);
    return true;
}

void frmSideCast::HoldEdits() {
    const QString bill = "the bill " + casts->con->Path();
    const auto chosen = [this] {
        const QString name =
            OnRow(casts->names) ? casts->names->Value(QStringLiteral("Description")).toString() : QString();
        return name.isEmpty() ? QString() : "in side cast " + name;
    };
    const auto named = [this] {
        const int row = int(TDBGCalcNames->GetBookmark());
        if (row < 0 || row >= casts->names->RecordCount()) return QStringLiteral("as a new side cast");
        return "for side cast " + casts->names->Value(QStringLiteral("Description")).toString();
    };
    HeldEdits::Grid names{TDBGCalcNames, bill, named};
    names.write = [this](int* number, QString* text) { return WriteName(number, text); };
    names.drop = [this] { nameTyped_ = false; };
    edits_.Add(std::move(names));
    HeldEdits::Grid lines{TDBGCalcs, bill, chosen};
    lines.write = [this](int* number, QString* text) { return WriteLine(number, text); };
    lines.drop = [this] { linesTyped_.clear(); };
    edits_.Add(std::move(lines));
    connect(TDBGCalcNames, &grid::Grid::AfterColUpdate, this, [this](int col) { NamesUpdate(col); });
    connect(TDBGCalcs, &grid::Grid::AfterColUpdate, this, [this](int col) { LinesUpdate(col); });
    // A row the file refused is written again before the cursor leaves it; refused again, it stays. A cell
    // left by the move itself (Tab, a click elsewhere) was just tried and said: the cursor stays, unsaid.
    connect(TDBGCalcNames, &grid::Grid::BeforeRowColChange, this, [this](bool& cancel) {
        if (std::exchange(refusedByMove_, false))
            cancel = true;
        else if (!TDBGCalcNames->EditActive())
            cancel = !edits_.WriteNow(TDBGCalcs) || !edits_.WriteNow(TDBGCalcNames);
    });
    connect(TDBGCalcs, &grid::Grid::BeforeRowColChange, this, [this](bool& cancel) {
        if (std::exchange(refusedByMove_, false))
            cancel = true;
        else if (!TDBGCalcs->EditActive())
            cancel = !edits_.WriteNow(TDBGCalcs);
    });
}

bool frmSideCast::Refused(int* number, QString* text) const {
    *number = casts->LastError().number;
    *text = casts->LastError().description;
    return false;
}

void frmSideCast::FillNames(int row) {
    filling_ = true;
    TDBGCalcNames->SetArray(Rows(casts->names, {QStringLiteral("Description"), QStringLiteral("Value")}));
    if (row >= 0) TDBGCalcNames->SetBookmark(row);
    TDBGCalcNames->SetCol(0);
    filling_ = false;
}

void frmSideCast::FillLines(int row) {
    filling_ = true;
    TDBGCalcs->SetArray(Rows(
        casts->lines, {QStringLiteral("Calculation"), QStringLiteral("Result"), QStringLiteral("Notes")}));
    if (row >= 0) TDBGCalcs->SetBookmark(row);
    filling_ = false;
}

void frmSideCast::NamesRowChange() {
    if (filling_ || !casts) return;
    const int row = int(TDBGCalcNames->GetBookmark());
    // The new-row line: no side cast, no lines to show.
    if (row < 0 || row >= casts->names->RecordCount()) {
        TDBGCalcs->setVisible(false);
        return;
    }
    TDBGCalcs->setVisible(true);
    casts->names->MoveFirst();
    casts->names->Move(row);
    casts->Choose();
    FillLines(-1);
}

void frmSideCast::NamesUpdate(int col) {
    if (filling_ || col != 0) return;
    nameTyped_ = true;
    WriteTyped(TDBGCalcNames);
}

bool frmSideCast::WriteName(int* number, QString* text) {
    if (!nameTyped_ || !casts) {
        TDBGCalcNames->Update(); // nothing of the file's: the list's own row
        return true;
    }
    const int row = int(TDBGCalcNames->GetBookmark());
    // The typed name is the cell's pending value: the array takes it only when the row is written.
    const QString name = TDBGCalcNames->Columns(0)->Value().toString();
    const QScopedValueRollback quiet(casts->sayRefusals, false);
    if (row >= casts->names->RecordCount()) {
        if (!casts->AddSideCast(name)) return Refused(number, text);
    } else {
        casts->names->MoveFirst();
        casts->names->Move(row);
        if (!casts->Rename(name)) return Refused(number, text);
    }
    nameTyped_ = false;
    // The list is in name order: the side cast is found again where its name put it.
    const QVariant id = casts->names->Value(QStringLiteral("ItemID"));
    casts->names->Requery();
    int at = 0;
    for (casts->names->MoveFirst(); !casts->names->Eof(); casts->names->MoveNext(), ++at)
        if (casts->names->Value(QStringLiteral("ItemID")) == id) break;
    casts->names->MoveFirst();
    casts->names->Move(at);
    FillNames(at);
    TDBGCalcs->setVisible(true);
    FillLines(-1);
    return true;
}

void frmSideCast::LinesRowChange() {
    if (filling_ || !casts || !OnRow(casts->names)) return;
    const int row = int(TDBGCalcs->GetBookmark());
    if (row < casts->lines->RecordCount()) return;
    // The new-row line entered: a line "0" is added there. Refused, the new-row line stays the list's own,
    // and what is typed there is written as the line when the cell is left (and said then, if refused).
    const QScopedValueRollback quiet(casts->sayRefusals, false);
    if (!casts->AddLine()) return;
    FillLines(casts->lines->RecordCount() - 1);
    FillNames(int(TDBGCalcNames->GetBookmark()));
    TDBGCalcs->setFocus();
}

void frmSideCast::LinesUpdate(int col) {
    if (filling_ || !casts || (col != 0 && col != 2)) return;
    if (!linesTyped_.contains(col)) linesTyped_ << col;
    WriteTyped(TDBGCalcs);
}

void frmSideCast::WriteTyped(grid::Grid* g) {
    if (edits_.WriteNow(g)) return;
    // The cell may have been handed over by a move (Tab, a click on another cell) that asks for the row's
    // write next: that refusal is this one, said already. The mark lasts until the move is done.
    refusedByMove_ = true;
    QTimer::singleShot(0, this, [this] { refusedByMove_ = false; });
}

bool frmSideCast::WriteLine(int* number, QString* text) {
    const int row = int(TDBGCalcs->GetBookmark());
    // A line typed on the new-row line (its "0" line could not be added as it was entered) is added now.
    const bool added =
        casts && !linesTyped_.isEmpty() && row == casts->lines->RecordCount() && OnRow(casts->names);
    if (!casts || linesTyped_.isEmpty() || row < 0 || (row >= casts->lines->RecordCount() && !added)) {
        TDBGCalcs->Update(); // nothing of the file's: the list's own row
        return true;
    }
    const QScopedValueRollback quiet(casts->sayRefusals, false);
    if (added) {
        if (!casts->AddLine()) return Refused(number, text);
        casts->lines->MoveLast();
    } else {
        casts->lines->MoveFirst();
        casts->lines->Move(row);
    }
    for (const int col : std::as_const(linesTyped_)) {
        const QString typed = TDBGCalcs->Columns(col)->Value().toString();
        if (!(col == 0 ? casts->SetCalculation(typed) : casts->SetNotes(typed))) return Refused(number, text);
    }
    linesTyped_.clear();
    const int nameRow = int(TDBGCalcNames->GetBookmark());
    FillLines(row);
    FillNames(nameRow);
    return true;
}

void frmSideCast::DeleteKey(grid::Grid* g) {
    if (g->SelBookmarks().size() != 1 || !casts) return;
    const int row = int(g->GetBookmark());
    if (g == TDBGCalcs) {
        if (row >= casts->lines->RecordCount()) return;
        casts->lines->MoveFirst();
        casts->lines->Move(row);
        casts->DeleteLine();
        g->ClearSelBookmarks();
        FillLines(-1);
        FillNames(int(TDBGCalcNames->GetBookmark()));
    } else {
        if (row >= casts->names->RecordCount()) return;
        casts->names->MoveFirst();
        casts->names->Move(row);
        casts->DeleteSideCast();
        g->ClearSelBookmarks();
        FillNames(0);
        FillLines(-1);
    }
}

void frmSideCast::cmdUpdateBill_Click() {
    // The bill takes the side casts as the file holds them: a name or line refused again stays (said), and
    // the bill is not updated without it.
    if (!edits_.Settle(grid::EditEnd::RowMove)) return;
    if (BillContext* bill = CurrentBill()) SideCasts::UpdateBill(*bill);
}

void frmSideCast::resizeEvent(QResizeEvent* e) {
    QDialog::resizeEvent(e);
    Form_Resize();
}

void frmSideCast::Form_Resize() {
    const int width = vb::PixelsToTwips(this->width());
    if (width < kMinWidth) {
        resize(vb::TwipsToPixels(kMinWidth), height());
        return;
    }
    fraCalcs->setFixedWidth(vb::TwipsToPixels(width - 5100));
    TDBGCalcs->setFixedWidth(vb::TwipsToPixels(width - 5340));
}

void frmSideCast::done(int r) {
    // Close: a name or line typed is written whole; refused, the window stays open with it (said).
    if (!edits_.Settle(grid::EditEnd::Close)) return;
    SaveFormPosition(this);
    QDialog::done(r);
}

void frmSideCast::closeEvent(QCloseEvent* e) {
    // The title-bar X (or the desktop's close key) is Close, not Esc: what is typed is written whole, and
    // refused, the window stays open with it.
    accept();
    e->setAccepted(!isVisible());
}

void frmSideCast::reject() {
    // Esc: a name or line held is undone, nothing of it written, and the window closes.
    edits_.Settle(grid::EditEnd::Cancel);
    QDialog::reject();
}

void ShowSideCastWindow(const QString& ID) {
    frmSideCast window;
    // Over an open dimension editor, which stays on top of the other windows.
    KeepAboveOwner(&window, StayOnTopWindow());
    window.ID = ID;
    if (window.Form_Load()) window.exec();
}
