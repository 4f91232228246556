#include "resources/frmResLibrary.h"

#include "core/AppWindows.h"
#include "core/FormHelpers.h"
#include "core/GridHelpers.h"
#include "core/HeldEdits.h"
#include "platform/grid/Grid.h"
#include "platform/prompt/Prompt.h"
#include "platform/ui/Ui.h"
#include "platform/vb/Vb.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <utility>

namespace {

constexpr int kErrUnloadedWhileLoading = 364;

grid::Grid* MakeGrid(QWidget* parent, const QString& name) {
    auto* g = new grid::Grid(parent);
    g->setObjectName(name);
    ApplyGridStyle(g);
    return g;
}

void MakeCategoryColumn(grid::Grid* g, int level) {
    const QString field = QStringLiteral("Cat%1").arg(level + 1);
    g->InsertColumn(0, field)->SetDataField(field);
    g->HoldFields();
}

} // namespace

frmResLibrary::frmResLibrary(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmResLibrary"));
    setWindowTitle(QStringLiteral("Resource Library"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setModal(true);
    setFixedSize(vb::TwipsToPixels(13200), vb::TwipsToPixels(9315));

    SSTab1 = new QTabWidget(this);
    SSTab1->setObjectName(QStringLiteral("SSTab1"));
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(SSTab1);
    const QString tabs[] = {"Resource Library", "Composite Library", "Build Composite"};
    QWidget* pages[3];
    for (int i = 0; i < 3; ++i) {
        pages[i] = new QWidget(SSTab1);
        SSTab1->addTab(pages[i], tabs[i]);
    }
    MakeResourceTab(pages[0]);
    MakeCompositeTab(pages[1]);
    MakeBuildTab(pages[2]);
    connect(SSTab1, &QTabWidget::currentChanged, this, [this](int tab) {
        // The build tab reads the resource lists again: a resource row held stays on its tab until written.
        if (tab == ResLibrary::kBuildTab && !ResourceEditSettled()) {
            const QSignalBlocker quiet(SSTab1);
            SSTab1->setCurrentIndex(lastTab_);
            return;
        }
        const int left = lastTab_;
        lastTab_ = tab;
        SSTab1_Click(left);
    });

    HoldEdits();
    for (int list = 0; list < ResLibrary::kLists; ++list) {
        // The resource tree's buttons read its lists again: a resource row held is written first.
        connect(cmdAddCat[list], &QPushButton::clicked, this, [this, list] {
            if (list > 3 || ResourceEditSettled()) lib.AddCat(list);
        });
        connect(cmdDeleteCat[list], &QPushButton::clicked, this, [this, list] {
            if (list > 3 || ResourceEditSettled()) lib.DeleteCat(list);
        });
        if (list == 3 || list == 7) continue;
        connect(ListGrid(list), &grid::Grid::RowColChange, this, [this, list](grid::Bookmark last, int) {
            if (syncing_ > 0 || last == ListGrid(list)->GetBookmark()) return;
            lib.RowChanged(list);
        });
    }
    for (int list : {0, 1, 2, 4, 5, 6}) {
        grid::Grid* g = ListGrid(list);
        // A category cell renames that level for the chosen path; the list is then read again.
        connect(g, &grid::Grid::BeforeColUpdate, this,
                [this, g, list](int col, const QVariant& old, bool& cancel) {
                    cancel = !lib.RenameCat(list, g->Columns(col)->Value().toString(), old.toString());
                });
        connect(g, &grid::Grid::AfterColUpdate, this, [this, g, list](int) {
            g->SetDataChanged(false);
            lib.CatRenamed(list);
        });
    }
    for (grid::Grid* g : {grdDetails, grdCompDetails, grdDetails2}) {
        connect(g, &grid::Grid::BeforeColUpdate, this, [g](int col, const QVariant& oldValue, bool& cancel) {
            QVariant value = g->Columns(col)->Value();
            const grid::Column* description = g->Columns(QStringLiteral("Description"));
            cancel = !ResLibrary::CellTyped(g->Columns(col)->Caption(), value,
                                            description ? description->Text() : QString(), oldValue);
            if (!cancel) g->Columns(col)->SetValue(value);
        });
        // An accepted cell is written at once; refused, the row keeps it for another try or Esc.
        connect(g, &grid::Grid::AfterColUpdate, this, [this, g](int) { edits_.WriteNow(g); });
    }
    // A resource row held (refused, kept for another try) is written before another row or another path of
    // the resource tree is chosen: the grid's own write of the row would leave its composites behind, and a
    // list read anew would drop it.
    for (grid::Grid* g : {grdDetails, grdDetails2, grdcat0, grdCat1, grdCat2})
        connect(g, &grid::Grid::BeforeRowColChange, this, [this](bool& cancel) {
            if (!cancel) cancel = !ResourceEditSettled();
        });
    connect(grdCompDetails, &grid::Grid::RowColChange, this, [this](grid::Bookmark last, int) {
        if (syncing_ > 0 || last == grdCompDetails->GetBookmark()) return;
        lib.RowChanged(7);
    });
    // A grid keeps every Esc for itself; one that holds nothing passes it on, so that Esc closes the window
    // from any list as it does elsewhere in it.
    for (grid::Grid* g : findChildren<grid::Grid*>())
        connect(g, &grid::Grid::KeyDown, this, [this, g](int& key, Qt::KeyboardModifiers mods) {
            if (key != Qt::Key_Escape || mods != Qt::NoModifier || g->DataChanged()) return;
            key = 0;
            reject();
        });
    connect(grdDetails2, &grid::Grid::DblClick, this, [this] { lib.AddComponent(); });
    connect(grdCompBuild, &grid::Grid::AfterColUpdate, this, [this](int col) {
        // Only a quantity is stored; refused, the row keeps it for another try or Esc.
        if (grdCompBuild->Columns(col)->Caption() != QLatin1String("Quantity") ||
            edits_.WriteNow(grdCompBuild))
            return;
        // Said once: the move to another row that ended the cell is held back without asking again.
        buildRefusedNow_ = true;
        QTimer::singleShot(0, this, [this] { buildRefusedNow_ = false; });
    });
    // A quantity held stays on its line until written: the array's own move would drop it.
    connect(grdCompBuild, &grid::Grid::BeforeRowColChange, this, [this](bool& cancel) {
        if (cancel) return;
        cancel = std::exchange(buildRefusedNow_, false) || !edits_.WriteNow(grdCompBuild);
    });
    connect(cmdDelRes, &QPushButton::clicked, this,
            [this] { lib.DeleteBuildLine(int(grdCompBuild->GetBookmark())); });
    lib.BuildListed = [this] { ShowBuild(); };
    lib.Opened = [this](int list) { Follow(list); };
    lib.ComboFilled = [this](int combo) { FillCombo(combo); };
    lib.Focus = [this](int list) { ListGrid(list)->setFocus(); };
    lib.CloseWindow = [this] {
        if (loading_) closedWhileLoading_ = true;
        close();
    };
}

frmResLibrary::~frmResLibrary() = default;

void frmResLibrary::HoldEdits() {
    const auto rowOf = [](grid::Grid* g, const char* caption) {
        return [g, caption] {
            const grid::Column* c = g->Columns(QString::fromLatin1(caption));
            const QString name = c ? c->Text().trimmed() : QString();
            return name.isEmpty() ? QString() : "for " + name;
        };
    };
    const QString library = QStringLiteral("the library");
    // A resource row is written with the re-costing of the composites built from it, whole or not at all.
    for (grid::Grid* g : {grdDetails, grdDetails2}) {
        HeldEdits::Grid resource{g, library, rowOf(g, "Description")};
        resource.write = [this, g](int* number, QString* text) { return WriteResource(g, number, text); };
        if (g == grdDetails2) resource.written = [this](const QStringList&) { lib.PickerEdited(); };
        edits_.Add(std::move(resource));
    }
    edits_.Add({grdCompDetails, library, rowOf(grdCompDetails, "Description"),
                [this](const QStringList&) { lib.CompositeEdited(); }});
    // A build-up quantity is written with the new costs of its composite and those built from it.
    HeldEdits::Grid build{grdCompBuild, library, rowOf(grdCompBuild, "Description")};
    build.write = [this](int* number, QString* text) { return WriteBuildQuantity(number, text); };
    edits_.Add(std::move(build));
    // A category typed and not yet entered is a rename, written (or refused and said) as Enter would.
    for (int list : {0, 1, 2, 4, 5, 6})
        edits_.Add({ListGrid(list), library, {}});
}

bool frmResLibrary::WriteResource(grid::Grid* g, int* number, QString* text) {
    // The fields typed: each bound column whose value (with the row's pending edit) is not the one stored.
    ResLibrary::TypedFields typed;
    const jet::RecordsetPtr rs = g->DataSource();
    if (rs && rs->IsOpen() && !rs->Bof() && !rs->Eof()) {
        for (int c = 0; c < g->ColumnCount(); ++c) {
            const grid::Column* column = g->Columns(c);
            if (column->DataField().isEmpty()) continue;
            const QVariant value = column->Value();
            if (value != rs->Value(column->DataField())) typed.push_back({column->DataField(), value});
        }
    }
    QString refusal;
    QStringList told;
    if (!lib.SaveResourceEdit(typed, &refusal, &told)) {
        // Said once: a move that follows at once in the same gesture tries nothing again.
        refusedNow_ = true;
        QTimer::singleShot(0, this, [this] { refusedNow_ = false; });
        *number = 0; // no failure of the file's own: the words say what was refused
        *text = refusal;
        return false;
    }
    g->SetDataChanged(false);
    for (const QString& unworkable : told)
        ui::MsgBox(unworkable, ui::vbExclamation);
    return true;
}

bool frmResLibrary::WriteBuildQuantity(int* number, QString* text) {
    const grid::Column* quantity = grdCompBuild->Columns(QStringLiteral("Quantity"));
    if (!quantity) return true;
    const QString typed = quantity->Value().toString();
    QString refusal;
    // Written (or a text that is no number, said with the stored quantity listed again), the build-up is
    // listed anew from the library.
    if (lib.EditBuildQuantity(int(grdCompBuild->GetBookmark()), typed, &refusal) || refusal.isEmpty()) {
        grdCompBuild->SetDataChanged(false);
        return true;
    }
    *number = 0; // no failure of the file's own: the words say what was refused
    *text = refusal;
    return false;
}

bool frmResLibrary::ResourceEditSettled() {
    if (std::exchange(refusedNow_, false)) return false;
    return edits_.WriteNow(grdDetails) && edits_.WriteNow(grdDetails2);
}

QWidget* frmResLibrary::ListFrame(const QString& caption, grid::Grid* list, int buttons) {
    auto* frame = new QGroupBox(caption);
    auto* layout = new QVBoxLayout(frame);
    auto* row = new QHBoxLayout;
    cmdAddCat[buttons] = new QPushButton(QStringLiteral("Add"), frame);
    cmdAddCat[buttons]->setObjectName(QStringLiteral("cmdAddCat%1").arg(buttons));
    cmdDeleteCat[buttons] = new QPushButton(QStringLiteral("Delete"), frame);
    cmdDeleteCat[buttons]->setObjectName(QStringLiteral("cmdDeleteCat%1").arg(buttons));
    row->addWidget(cmdAddCat[buttons]);
    row->addWidget(cmdDeleteCat[buttons]);
    row->addStretch();
    layout->addLayout(row);
    layout->addWidget(list);
    return frame;
}

void frmResLibrary::MakeItemColumns(grid::Grid* g, const QList<ResLibraryColumn>& columns) {
    for (int c = 0; c < columns.size(); ++c) {
        grid::Column* column = g->InsertColumn(c, columns[c].caption);
        column->SetDataField(columns[c].field);
        if (!columns[c].format.isEmpty()) {
            column->SetAlignment(grid::AlignRight);
            column->SetNumberFormat(columns[c].format);
        }
        if (columns[c].field == QLatin1String("Waste")) column->SetAlignment(grid::AlignRight);
    }
    g->HoldFields();
}

void frmResLibrary::MakeResourceTab(QWidget* page) {
    grdcat0 = MakeGrid(page, "grdcat0");
    grdCat1 = MakeGrid(page, "grdCat1");
    grdCat2 = MakeGrid(page, "grdCat2");
    grdDetails = MakeGrid(page, "grdDetails");
    MakeCategoryColumn(grdcat0, 0);
    MakeCategoryColumn(grdCat1, 1);
    MakeCategoryColumn(grdCat2, 2);
    MakeItemColumns(grdDetails, ResourceListColumns());
    auto* layout = new QGridLayout(page);
    layout->addWidget(ListFrame("Cat1", grdcat0, 0), 0, 0);
    layout->addWidget(ListFrame("Cat2", grdCat1, 1), 0, 1);
    layout->addWidget(ListFrame("Cat3", grdCat2, 2), 0, 2);
    layout->addWidget(ListFrame("Details", grdDetails, 3), 1, 0, 1, 3);
}

void frmResLibrary::MakeCompositeTab(QWidget* page) {
    for (int i = 3; i <= 5; ++i) {
        grdcat[i] = MakeGrid(page, QStringLiteral("grdcat%1").arg(i));
        MakeCategoryColumn(grdcat[i], i - 3);
    }
    grdCompDetails = MakeGrid(page, "grdCompDetails");
    MakeItemColumns(grdCompDetails, CompositeListColumns());
    grdCompDetails->Columns(1)->SetLocked(true);
    auto* layout = new QGridLayout(page);
    layout->addWidget(ListFrame("Cat1", grdcat[3], 4), 0, 0);
    layout->addWidget(ListFrame("Cat2", grdcat[4], 5), 0, 1);
    layout->addWidget(ListFrame("Cat3", grdcat[5], 6), 0, 2);
    layout->addWidget(ListFrame("Details", grdCompDetails, 7), 1, 0, 1, 3);
}

void frmResLibrary::MakeBuildTab(QWidget* page) {
    auto* layout = new QVBoxLayout(page);
    auto* build = new QGroupBox(QStringLiteral("Composite Build up"), page);
    auto* top = new QGridLayout(build);
    top->addWidget(new QLabel(QStringLiteral("Building Composite for")), 0, 0);
    lblComposite = new QLabel(build);
    lblComposite->setObjectName(QStringLiteral("lblComposite"));
    top->addWidget(lblComposite, 0, 1);
    top->addWidget(new QLabel(QStringLiteral("Rate")), 0, 2);
    txtRate = new QLineEdit(QStringLiteral("0"), build);
    txtRate->setObjectName(QStringLiteral("txtRate"));
    txtRate->setAlignment(Qt::AlignRight);
    top->addWidget(txtRate, 0, 3);
    top->addWidget(new QLabel(QStringLiteral("Cost Code")), 0, 4);
    txtCostCode = new QLineEdit(QStringLiteral("0"), build);
    txtCostCode->setObjectName(QStringLiteral("txtCostCode"));
    txtCostCode->setAlignment(Qt::AlignRight);
    top->addWidget(txtCostCode, 0, 5);
    cmdDelRes = new QPushButton(QStringLiteral("Delete"), build);
    cmdDelRes->setObjectName(QStringLiteral("cmdDelRes"));
    top->addWidget(cmdDelRes, 0, 6);
    grdCompBuild = MakeGrid(build, "grdCompBuild");
    const QStringList captions = {"Cat1",  "Cat2", "Cat3",          "Description", "Quantity",
                                  "Units", "Rate", "Extended Rate", "Cost Code"};
    for (int c = 0; c < captions.size(); ++c) {
        grid::Column* column = grdCompBuild->InsertColumn(c, captions[c]);
        column->SetHeadAlignment(grid::AlignCenter);
        if (c == 6 || c == 7) {
            column->SetAlignment(grid::AlignRight);
            column->SetNumberFormat(QStringLiteral("Fixed"));
        }
    }
    grdCompBuild->HoldFields(); // the build-up's array fills these columns in order
    top->addWidget(grdCompBuild, 1, 0, 1, 7);
    layout->addWidget(build, 1);

    SSTab2 = new QTabWidget(page);
    SSTab2->setObjectName(QStringLiteral("SSTab2"));
    auto* picker = new QWidget(SSTab2);
    SSTab2->addTab(picker, QStringLiteral("Resource Library"));
    auto* grid = new QGridLayout(picker);
    for (int i = 3; i <= 5; ++i) {
        auto* frame = new QGroupBox(QStringLiteral("Cat%1").arg(i - 2), picker);
        cboCat[i] = new QComboBox(frame);
        cboCat[i]->setObjectName(QStringLiteral("cboCat%1").arg(i));
        (new QVBoxLayout(frame))->addWidget(cboCat[i]);
        grid->addWidget(frame, 0, i - 3);
        connect(cboCat[i], &QComboBox::activated, this, [this, i](int index) {
            // Another path read into the picker would drop a resource row held: it is written first.
            if (!ResourceEditSettled()) {
                FillCombo(i - 3); // the path chosen before shows again
                return;
            }
            lib.ChooseComboEntry(i - 3, index);
        });
    }
    grdDetails2 = MakeGrid(picker, "grdDetails2");
    MakeItemColumns(grdDetails2, PickerColumns());
    grdDetails2->Columns(0)->SetLocked(true);
    grid->addWidget(grdDetails2, 1, 0, 1, 3);
    layout->addWidget(SSTab2, 1);
}

grid::Grid* frmResLibrary::ListGrid(int list) const {
    switch (list) {
    case 0:
        return grdcat0;
    case 1:
        return grdCat1;
    case 2:
        return grdCat2;
    case 3:
        return grdDetails;
    case 4:
        return grdcat[3];
    case 5:
        return grdcat[4];
    case 6:
        return grdcat[5];
    case 7:
        return grdCompDetails;
    default:
        return nullptr;
    }
}

// The list's grid shows its recordset again and takes its current row.
void frmResLibrary::Follow(int list) {
    ++syncing_;
    const jet::RecordsetPtr& rs = lib.List(list);
    std::vector<grid::Grid*> grids{ListGrid(list)};
    if (list == 3) grids.push_back(grdDetails2);
    for (grid::Grid* g : grids) {
        if (g->DataSource() != rs)
            g->SetDataSource(rs);
        else
            g->Refresh();
        if (rs && rs->IsOpen() && !rs->Eof() && !rs->Bof()) g->SetBookmark(rs->GetBookmark());
    }
    --syncing_;
}

void frmResLibrary::FillCombo(int combo) {
    QComboBox* box = cboCat[combo + 3];
    const QSignalBlocker quiet(box);
    if (box->count() != lib.comboItems[combo].size()) {
        box->clear();
        box->addItems(lib.comboItems[combo]);
    } else {
        for (int i = 0; i < box->count(); ++i)
            box->setItemText(i, lib.comboItems[combo][i]);
    }
    box->setCurrentIndex(lib.comboIndex[combo]);
}

bool frmResLibrary::Form_Load() {
    loading_ = true;
    CenterForm(this);
    lib.SetupResLibrary();
    ui::DoEvents();
    loading_ = false;
    return closedWhileLoading_;
}

void frmResLibrary::Form_Activate() {
    if (!lib.blnActivated) {
        setWindowTitle("LIBRARY - " + strLibName);
        lib.blnActivated = true;
    }
    ui::DoEvents();
    raise();
}

void frmResLibrary::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    Form_Activate();
}

void frmResLibrary::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) Form_Activate();
}

void frmResLibrary::SSTab1_Click(int previousTab) {
    lib.TabSwitched(previousTab, SSTab1->currentIndex());
}

void frmResLibrary::ShowBuild() {
    lblComposite->setText(lib.lblComposite);
    txtCostCode->setText(lib.txtCostCode);
    txtRate->setText(lib.txtRate);
    grdCompBuild->SetArray(lib.xBuild);
    grdCompBuild->SetCol(3); // "Description"
}

void frmResLibrary::closeEvent(QCloseEvent* event) {
    // The title-bar X: what is typed or held is written whole; refused, the window stays open with it.
    if (!lib.blnClosing && !edits_.Settle(grid::EditEnd::Close)) {
        event->ignore();
        return;
    }
    if (!lib.blnClosing) lib.Close();
    event->accept();
}

void frmResLibrary::reject() {
    // Esc: what is typed or held is undone and nothing of it written, then the window closes.
    edits_.Settle(grid::EditEnd::Cancel);
    close();
}

WindowFailure ShowResLibraryWindow(const QString& path) {
    frmResLibrary window(QApplication::activeWindow());
    window.strLibName = path;
    if (window.Form_Load()) return {kErrUnloadedWhileLoading, QStringLiteral("Object was unloaded")};
    window.exec();
    return {};
}
