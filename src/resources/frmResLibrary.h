#pragma once
// The resource library editor: one library file, shown modally, on three tabs: the resource tree with its
// resources, the composite tree with its composites, and the build-up of a composite with a resource picker.
// Every list is a grid bound to a recordset of the windowless ResLibrary; the window passes its clicks on.

#include "core/AppWindows.h"
#include "core/HeldEdits.h"
#include "resources/ResLibrary.h"

#include <QDialog>
#include <array>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
namespace grid {
class Grid;
}

class frmResLibrary : public QDialog {
    Q_OBJECT
public:
    explicit frmResLibrary(QWidget* parent = nullptr);
    ~frmResLibrary() override;

    // The edits the window holds (for tests: the last message said).
    const HeldEdits& Edits() const { return edits_; }

    ResLibrary lib;
    QString& strLibName = lib.strLibName;

    // Loading: centred, set up, events pumped. True when the window closed itself meanwhile.
    bool Form_Load();
    void SSTab1_Click(int previousTab);

    QTabWidget* SSTab1 = nullptr;
    QTabWidget* SSTab2 = nullptr;
    grid::Grid* grdcat0 = nullptr;
    grid::Grid* grdCat1 = nullptr;
    grid::Grid* grdCat2 = nullptr;
    std::array<grid::Grid*, 6> grdcat{}; // 3 to 5 used: the composite tree
    grid::Grid* grdDetails = nullptr;
    grid::Grid* grdDetails2 = nullptr;
    grid::Grid* grdCompDetails = nullptr;
    grid::Grid* grdCompBuild = nullptr;
    std::array<QComboBox*, 6> cboCat{}; // 3 to 5 used
    std::array<QPushButton*, 8> cmdAddCat{};
    std::array<QPushButton*, 8> cmdDeleteCat{};
    QPushButton* cmdDelRes = nullptr;
    QLabel* lblComposite = nullptr;
    QLineEdit* txtRate = nullptr;
    QLineEdit* txtCostCode = nullptr;

    // The grid of list 0..7.
    grid::Grid* ListGrid(int list) const;

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void MakeResourceTab(QWidget* page);
    void MakeCompositeTab(QWidget* page);
    void MakeBuildTab(QWidget* page);
    QWidget* ListFrame(const QString& caption, grid::Grid* list, int buttons);
    void MakeItemColumns(grid::Grid* g, const QList<ResLibraryColumn>& columns);
    void Follow(int list);
    void FillCombo(int combo);
    void ShowBuild(); // the composite being built, its build-up and rate
    void Form_Activate();
    // Every grid typed in holds its edit until it is written whole, or undone (Esc) or kept (refused).
    void HoldEdits();
    // The write of a resource row typed in `g` (the resource list or the build tab's picker), with the
    // re-costing of its composites; false, `text` saying why, when refused.
    bool WriteResource(grid::Grid* g, int* number, QString* text);
    // The write of the quantity typed in the build-up, with the re-costing of its composite and those built
    // from it; false, `text` saying why, when refused.
    bool WriteBuildQuantity(int* number, QString* text);
    // Whether no resource row is held: one that is, is written first (said when refused again).
    bool ResourceEditSettled();

    HeldEdits edits_;

    bool closedWhileLoading_ = false;
    bool loading_ = false;
    int syncing_ = 0; // while the window moves grids itself, their row changes are not the user's
    int lastTab_ = 0;
    bool refusedNow_ = false;      // a resource row was refused in the gesture under way
    bool buildRefusedNow_ = false; // a build-up quantity was refused in the gesture under way
};

// The resource library editor of DocumentWindows: a new editor on the path, shown modally (error 364 when it
// unloaded itself while loading).
WindowFailure ShowResLibraryWindow(const QString& path);
