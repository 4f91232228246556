/*
 * Edits a printer template, a Jet database, through one connection and a recordset per table. Load
 * has to succeed first: it takes the chosen path, keeps a copy of the file, compacts it and opens
 * the tables. Adding, deleting and choosing fonts then work on the current rows of those
 * recordsets, with CurrentGrid naming the table for adding and deleting. General and page settings
 * are held in Settings instead and reach the file only when saved. Close releases everything and
 * forgets the chosen path.
 */
#include "report/TemplateEditor.h"

#include "core/mdlGlobal.h"
#include "db/CompactDocument.h"
#include "db/Lib1.h"
#include "db/clsDBManagement.h"
#include "platform/print/EngineCalls.h"
#include "platform/print/PrintDocument.h"
#include "platform/prompt/CommonDialog.h"
#include "platform/prompt/Prompt.h"
#include "platform/vb/Vb.h"
#include "platform/vb/VbValues.h"
#include "report/ReportPrinter.h"
#include "report/ReportRunState.h"
#include "report/ReportShared.h"

#include <QFile>

namespace {

using reportshared::kTitle;

using vb::IsNull;
using vb::IsTrue;

// Jet stores a true Yes/No field as -1, not 1.
QVariant YesNo(bool on) {
    return on ? -1 : 0;
}

// The font columns each grid passes to and from the dialog.
struct FontFields {
    bool underline;     // the underline goes both ways
    bool writeOnCancel; // the row is written back with the dialog's values even when it was cancelled
    bool levelsSeed;    // empty size and flags are filled before the dialog opens
};

} // namespace

void ShowDatabaseFailure(int number, const QString& description) {
    ui::MsgBox(description + vb::Str(number), ui::vbOKOnly + ui::vbExclamation, kTitle);
}

// Closes a connection that Close has not released; settings not yet saved are dropped here without
// a question.
TemplateEditor::~TemplateEditor() {
    if (TemplateConnection) TemplateConnection->Close();
}

// The keys are added before the tables are opened, because AddRow finds its new row by ItemID, and
// the settings are read from RsGeneral, which OpenTables opens. A table that fails to open does
// not fail the load; its recordset stays null and the grid methods test for that.
bool TemplateEditor::Load() {
    Path = CurrentTemplatePath;
    if (Path.isEmpty()) {
        ui::MsgBox(
            QStringLiteral("The printer template \"\" could not be opened.\nNo printer template was chosen."),
            ui::vbCritical, kTitle);
        return false;
    }
    // The copy holds the template as it was before this editing, so it is made before the compaction; a file
    // that is not a sound template loses that copy again and is left alone: nothing compacted or keyed.
    const QString copy = ConfigFolder + QStringLiteral("TempTemplate.dvt");
    // QFile::copy does not overwrite, so a copy left from an earlier editing has to go first.
    TryDeleteFile(copy);
    QFile::copy(Path, copy);
    // Only a refused file ends the load here; after any other compaction error the template is
    // still opened.
    if (const jet::Error refused = CompactDocument(Path, FileKind::PrinterTemplate); IsRefusedFile(refused)) {
        TryDeleteFile(copy);
        SayRefusedOpen(refused, kTitle);
        return false;
    }

    LastDbResult = OpenConnection(TemplateConnection, Path, QString());
    if (LastDbResult != 0) {
        TryDeleteFile(copy);
        ui::MsgBox("The printer template \"" + Path + "\" could not be opened.\n" + LastErrorText,
                   ui::vbCritical, kTitle);
        return false;
    }
    closed_ = false;
    LastDbResult = AddKeys();
    OpenTables();
    Settings.Fill(RsGeneral);
    savedSettings_ = Settings.Shown();
    return true;
}

// Gives an ItemID key to known tables that lack one, and Jet numbers the rows already there.
// Tables that have the column are passed over, so a second run does not add it again. A failure on
// one table does not stop the others; 1 is returned only when the table list cannot be read.
int TemplateEditor::AddKeys() {
    jet::Catalog catalog(TemplateConnection);
    const QStringList tables = catalog.Tables();
    if (catalog.LastError().number != 0) return 1;
    QStringList known = clsDBManagement::TemplateTableNames();
    known << QStringLiteral("General");
    for (const QString& table : tables) {
        // Only the tables this program makes are altered; any other name in the file reaches no statement.
        if (table.startsWith(QLatin1String("MSys")) || !known.contains(table, Qt::CaseInsensitive)) continue;
        bool hasKey = false;
        for (const jet::ColumnInfo& c : catalog.Columns(table))
            hasKey = hasKey || c.name.compare(QLatin1String("ItemID"), Qt::CaseInsensitive) == 0;
        if (hasKey) continue;
        LastDbResult = AddTableColumn(TemplateConnection, "[" + table + "]", QStringLiteral("ItemID"),
                                      QStringLiteral("COUNTER PRIMARY KEY"), 0);
    }
    return 0;
}

bool TemplateEditor::OpenTables() {
    GeneralTable = TableExists(QStringLiteral("General"), TemplateConnection) ? QStringLiteral("General")
                                                                              : QStringLiteral("tblGeneral");
    // Each entry points at the member it fills, so the loop opens the recordsets in place. ORDER
    // BY fixes the row order, and with it where a new row lands after the requery in AddRow.
    const std::pair<jet::RecordsetPtr*, QString> tables[] = {
        {&RsLevels, QStringLiteral("Select * from [Levels]")},
        {&RsLines, QStringLiteral("Select * from [Lines] ORDER BY X1")},
        {&RsColumns, QStringLiteral("select * from columns order by name")},
        {&RsColContents, QStringLiteral("select * from ColContents order by name")},
        {&RsFixedText, QStringLiteral("select * from FixedText")},
        {&RsCollectionText, QStringLiteral("select * from CollectionText")},
        {&RsProjectText, QStringLiteral("select * from ProjectText")},
        {&RsSectionText, QStringLiteral("select * from sectiontext")},
        {&RsCollectionLines, QStringLiteral("select * from CollectionLines")},
        {&RsGeneral, "select * from [" + GeneralTable + "]"},
    };
    bool all = true;
    for (const auto& [rs, sql] : tables) {
        LastDbResult = OpenRecordset(*rs, TemplateConnection, sql, false);
        if (LastDbResult != 0) {
            rs->reset();
            all = false;
        }
    }
    if (RsCollectionText && RsCollectionText->RecordCount() > 0) RsCollectionText->MoveFirst();
    return all;
}

// Names are matched with exact letter case. Null means either a name not listed here, such as
// Page, or a table that did not open, so callers test the result.
jet::RecordsetPtr TemplateEditor::Table(const QString& name) const {
    const std::pair<const char*, jet::RecordsetPtr> tables[] = {{"Levels", RsLevels},
                                                                {"Lines", RsLines},
                                                                {"Columns", RsColumns},
                                                                {"ColContents", RsColContents},
                                                                {"FixedText", RsFixedText},
                                                                {"CollectionText", RsCollectionText},
                                                                {"ProjectText", RsProjectText},
                                                                {"SectionText", RsSectionText},
                                                                {"CollectionLines", RsCollectionLines}};
    for (const auto& [n, rs] : tables)
        if (name == QLatin1String(n)) return rs;
    return nullptr;
}

// Adds a row and makes it the current one. The first step that fails skips the remaining ones, and
// the pending row is cancelled.
bool TemplateEditor::AddRow(const jet::RecordsetPtr& rs, const QList<std::pair<QString, QVariant>>& values) {
    if (!rs) {
        ShowDatabaseFailure(91, QStringLiteral("The table is not open."));
        return false;
    }
    int rc = rs->AddNew();
    for (const auto& [field, value] : values)
        if (rc == 0) rc = rs->SetValue(field, value);
    if (rc == 0) rc = rs->Update();
    if (rc != 0) {
        const jet::Error e = rs->LastError();
        rs->CancelUpdate();
        ShowDatabaseFailure(e.number, e.description);
        return false;
    }
    // Requery loses the position, so the id is taken first and used to find the row again; in a
    // table ordered by X1 or name it need not be the last.
    const QVariant id = rs->Value(QStringLiteral("ItemID"));
    rs->Requery();
    if (!rs->FindValue(QStringLiteral("ItemID"), id) && rs->RecordCount() > 0) rs->MoveLast();
    return true;
}

// CollectionText, ProjectText and SectionText take no new rows and end at the message. Levels rows
// start with zeros for spacing and indent instead of empty fields.
void TemplateEditor::tAdd() {
    static const QStringList kEmptyRow = {"Lines", "Columns", "CollectionLines", "ColContents"};
    if (kEmptyRow.contains(CurrentGrid))
        AddRow(Table(CurrentGrid), {});
    else if (CurrentGrid == QLatin1String("Levels"))
        AddRow(RsLevels, {{"LinesBefore", 0}, {"LinesAfter", 0}, {"Indent", 0}});
    else if (CurrentGrid == QLatin1String("FixedText"))
        AddFixedText();
    else
        ui::MsgBox(QStringLiteral("Cannot add items to this grid"), ui::vbInformation, kTitle);
}

void TemplateEditor::AddFixedText() {
    AddRow(RsFixedText, {{"X", 5}, {"Y", 5}});
}

// With a Qty column present, "qty" to "Qty" passes at once, while "Rate" to "qty" is refused. When
// there is no open table or no clone to search, the rename is allowed.
bool TemplateEditor::ColumnRenameAllowed(const QString& from, const QString& to) const {
    // The run finds a column by its name in any letter case.
    if (to.compare(from, Qt::CaseInsensitive) == 0 || !RsColumns) return true;
    // The search moves through a clone, so the current row of RsColumns stays where it is.
    const jet::RecordsetPtr other = RsColumns->Clone();
    if (!other) return true;
    for (other->MoveFirst(); !other->Eof(); other->MoveNext())
        if (other->Value(QStringLiteral("Name")).toString().compare(to, Qt::CaseInsensitive) == 0) {
            ui::MsgBox(QStringLiteral("There is already a column ") + to + QStringLiteral("."),
                       ui::vbExclamation, kTitle);
            return false;
        }
    return true;
}

// Gives the contents of a renamed column its new name. The equality test minds letter case, so
// "qty" to "Qty" is still carried over, and comparing in lower case also finds contents spelt QTY.
int TemplateEditor::CarryColumnRename(const QString& from, const QString& to) {
    if (from.isEmpty() || from == to || !TemplateConnection) return 0;
    // Every content of the old name at once, or none.
    const int rc = TemplateConnection->Execute(
        QStringLiteral("UPDATE ColContents SET Name = ? WHERE LCase(Name) = ?"), {to, from.toLower()});
    if (rc != 0) {
        const jet::Error e = TemplateConnection->LastError();
        ShowDatabaseFailure(e.number, e.description);
        return rc;
    }
    if (RsColContents) RsColContents->Requery();
    return 0;
}

void TemplateEditor::tDelete() {
    static const QStringList kDeletable = {"Lines",           "FixedText",   "Columns",
                                           "CollectionLines", "ColContents", "Levels"};
    if (!kDeletable.contains(CurrentGrid)) return;
    const jet::RecordsetPtr rs = Table(CurrentGrid);
    if (!rs) return;
    if (rs->Delete() != 0) {
        ShowDatabaseFailure(rs->LastError().number, rs->LastError().description);
        return;
    }
    // The position has to move off the deleted row. With the third of three rows deleted, MoveNext
    // reaches the end and MoveLast goes back to the second; an emptied table stays at its end.
    rs->MoveNext();
    if (rs->Eof() && rs->RecordCount() > 0) rs->MoveLast();
}

// Fills the font dialog from the table's current row and writes the choice back, with kGrids
// holding the differences between tables. The Page grid stands apart: its font lives in row 1 of
// Settings.xPage and is not written to the file here.
bool TemplateEditor::ChooseFont(const QString& grid) {
    ui::CommonDialog dialog;
    dialog.CancelError = true;
    dialog.Flags = 2;
    if (grid == QLatin1String("Page")) {
        grid::XArrayDB& page = *Settings.xPage;
        dialog.FontName = page.Value(1, 1).toString();
        dialog.FontSize = float(page.Value(1, 2).toDouble());
        dialog.FontBold = IsTrue(page.Value(1, 5));
        dialog.FontItalic = IsTrue(page.Value(1, 6));
        if (dialog.ShowFont() != 0) return false;
        page.SetValue(1, 1, dialog.FontName);
        page.SetValue(1, 2, dialog.FontSize);
        page.SetValue(1, 5, dialog.FontBold);
        page.SetValue(1, 6, dialog.FontItalic);
        return true;
    }
    static const std::map<QString, FontFields> kGrids = {{"CollectionText", {true, false, false}},
                                                         {"FixedText", {true, true, false}},
                                                         {"Levels", {true, false, true}},
                                                         {"ProjectText", {false, false, false}},
                                                         {"SectionText", {false, false, false}}};
    const auto kind = kGrids.find(grid);
    const jet::RecordsetPtr rs = Table(grid);
    if (kind == kGrids.end() || !rs || rs->Eof() || rs->Bof()) return false;
    const FontFields& f = kind->second;

    if (f.levelsSeed) {
        // An empty size proposes 12 and empty flags read false; these are written before the dialog opens.
        bool seeded = false;
        if (IsNull(rs->Value("FontSize"))) seeded = rs->SetValue("FontSize", 12) == 0 || seeded;
        // SetValue stands before the || so that it runs even when an earlier field was already
        // seeded.
        for (const char* flag : {"Bold", "Italics", "Underline"})
            if (IsNull(rs->Value(flag))) seeded = rs->SetValue(flag, YesNo(false)) == 0 || seeded;
        if (seeded && rs->Update() != 0) rs->CancelUpdate();
    }
    const QVariant name = rs->Value("FontName");
    dialog.FontName = IsNull(name) ? QString() : name.toString();
    dialog.FontSize = float(rs->Value("FontSize").toDouble());
    dialog.FontBold = IsTrue(rs->Value("Bold"));
    dialog.FontItalic = IsTrue(rs->Value("Italics"));
    if (f.underline) dialog.FontUnderline = IsTrue(rs->Value("Underline"));
    const bool chosen = dialog.ShowFont() == 0;
    if (!chosen && !f.writeOnCancel) return false;

    rs->SetValue("FontName", dialog.FontName);
    rs->SetValue("FontSize", dialog.FontSize);
    rs->SetValue("Bold", YesNo(dialog.FontBold));
    rs->SetValue("Italics", YesNo(dialog.FontItalic));
    if (f.underline) rs->SetValue("Underline", YesNo(dialog.FontUnderline));
    if (rs->Update() != 0) {
        const jet::Error e = rs->LastError();
        rs->CancelUpdate();
        if (!f.writeOnCancel) ShowDatabaseFailure(e.number, e.description);
        return false;
    }
    // False after a cancelled FixedText dialog, although its row has just been written.
    return chosen;
}

// Draws a base page with a run state of its own, apart from this editor's recordsets. Once the
// document has started, both ways out end it, and kEndDocPreview is passed only after the page was
// drawn.
void TemplateEditor::Preview() {
    const int doc = Printer().StartDoc(0, QStringLiteral("Title"), QString(), 1, 9, 0, -1, 140);
    if (print::ReportStartFailure(doc)) return;
    ReportRunState run;
    run.Reset();
    run.Initialise(QStringLiteral("preview"));
    if (!run.ReportTemplateConnection || !run.ReportTemplateConnection->IsOpen()) {
        Printer().EndDoc(doc, 0);
        return;
    }
    run.Out.DocHandle = doc;
    run.PreviewBasePage(doc);
    run.CloseTemplate();
    Printer().EndDoc(doc, print::kEndDocPreview);
}

// Compares what is shown now with what was last loaded or saved, so a value changed and then
// changed back counts as unchanged.
bool TemplateEditor::SettingsChanged() const {
    return Settings.Shown() != savedSettings_;
}

bool TemplateEditor::SaveNonDataBoundItems() {
    // Nothing typed, nothing to write: a file another program holds is then no reason to keep anyone.
    if (!SettingsChanged()) return true;
    QString text;
    const int rc = Settings.Save(RsGeneral, &text);
    // The text says what was not written, where and why.
    if (rc != 0) ui::MsgBox(text, ui::vbOKOnly | ui::vbExclamation, kTitle);
    // Taken only after a successful save; after a failure the settings still count as changed and
    // a later call tries again.
    if (rc == 0) savedSettings_ = Settings.Shown();
    return rc == 0;
}

// The save comes before the recordsets are released, as it writes through RsGeneral, and the
// recordsets go before their connection. A failed save does not stop the closing.
void TemplateEditor::Close(bool saveSettings) {
    if (closed_) return;
    // Set before the save, so a second call made while its message is open returns at once.
    closed_ = true;
    if (saveSettings) SaveNonDataBoundItems();
    CurrentTemplatePath.clear();
    for (jet::RecordsetPtr* rs :
         {&RsLevels, &RsLines, &RsColumns, &RsColContents, &RsFixedText, &RsCollectionText, &RsProjectText,
          &RsSectionText, &RsCollectionLines, &RsGeneral})
        rs->reset();
    if (TemplateConnection) TemplateConnection->Close();
    TemplateConnection.reset();
}
