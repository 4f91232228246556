#pragma once
// The printer template editor: ten grids bound to the template's tables (every accepted row is written at
// once), the page settings in boxes, options, a combo box and the one-row page-number grid, and a toolbar
// that adds and deletes rows of the grid last clicked, previews the base page and closes. The logic runs in
// the windowless TemplateEditor; this window binds to it and passes its clicks on.

#include "core/AppWindows.h"
#include "core/HeldEdits.h"
#include "report/TemplateEditor.h"

#include <QHash>
#include <QMainWindow>
#include <map>
#include <optional>
#include <utility>

class QComboBox;
class QLineEdit;
class QRadioButton;
class QTabWidget;
namespace bars {
class ActiveBar;
}
namespace grid {
class Grid;
}

class frmPtemplate2 : public QMainWindow {
    Q_OBJECT
public:
    explicit frmPtemplate2(QWidget* parent = nullptr);
    ~frmPtemplate2() override;

    // Loads the template at CurrentTemplatePath. False when it could not be opened (the user was told).
    bool Form_Load();
    void ActiveBar21_ToolClick(const QString& key);
    void SaveNonDataBoundItems();
    // A new fixed text at X 5, Y 5, made the current row.
    void AddFixedText();

    TemplateEditor editor;
    bars::ActiveBar* ActiveBar21 = nullptr;
    QTabWidget* SSTab1 = nullptr;
    grid::Grid *grdLevels = nullptr, *grdLines = nullptr, *grdColumns = nullptr, *grdCollection = nullptr,
               *grdPage = nullptr, *grdSectionText = nullptr, *grdCollectionLines = nullptr,
               *grdColContents = nullptr, *grdFixedText = nullptr, *grdProjectText = nullptr;
    std::map<QString, QLineEdit*> Boxes; // by control name
    QRadioButton *optPortrait = nullptr, *optLandscape = nullptr;
    QComboBox* cboXlincrement = nullptr;

    // The grid showing a table ("Page": grdPage).
    grid::Grid* GridOf(const QString& table) const;
    // The edits the window holds (for tests: the last message said).
    const HeldEdits& Edits() const { return edits_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void MakeBands();
    void MakeTabs();
    QWidget* Box(const QString& control);
    grid::Grid* MakeGrid(const QString& name, const QString& table);
    void BindGrids();
    void ShowSettings();
    void cmdBrowse_Click();
    void FontButton(const QString& table, int col);
    void AfterEdit(const QString& table, int col);
    void BeforeColumnRename(int col, const QVariant& oldValue, bool& cancel);
    void CarryColumnRename(); // after the renamed column's row was written
    // A number box left or the window closing: a refused entry is said (once while it stands) and the box
    // takes the focus back with it. True when the box holds what can be saved.
    bool SayRefusedBox(const QString& control);
    // Esc in a box holding a refused entry: the box shows what it held before, said in the status line.
    void GiveUpBox(const QString& control);
    int TabOf(QWidget* w) const;
    QHash<QString, QString> saidRefusal_; // by control: the refused entry already said
    HeldEdits edits_;
    bool closing_ = false;
    std::optional<std::pair<QString, QString>> columnRename_; // accepted, waiting for its row to be written
};

// The template editor of DocumentWindows: a new editor window for every opened template, loaded on
// CurrentTemplatePath (none kept when its load failed), then shown.
WindowFailure LoadTemplateEditorWindow();
WindowFailure ShowLoadedTemplateEditor();
// The printer-template command: the program's one shared editor window, loaded on CurrentTemplatePath when
// it is not open, made visible and brought to the top.
void frmPtemplate2_Show();
