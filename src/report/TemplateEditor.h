#pragma once
// The printer template editor without its window: the template file it works on (a fresh copy left in the
// configuration folder, compacted with a backup, the record key added to older tables), one updatable
// recordset per template table, the page settings that the template keeps as name/value pairs, and the
// toolbar's Add, Delete and Preview. The window frmPtemplate2 binds its grids and boxes to this; tests and
// the test driver use it alone.

#include "platform/grid/XArrayDB.h"
#include "platform/jet/Jet.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <map>
#include <memory>
#include <optional>

// The page settings as their controls show them: the text of every box (by control name, "txtWidthCol(0)"
// for the Excel column widths), the orientation, the row increment's list position and the page-number
// array (1 row by 6 columns: font name, size, x, y, bold, italic).
struct TemplateSettings {
    TemplateSettings();

    std::map<QString, QString> Text;
    // What each number box last held that can be kept: its text as filled, or an entry since taken. A box is
    // put back to it when its refused entry is given up.
    std::map<QString, QString> Accepted;
    bool Landscape = false;
    int XlIncrement = 1; // list position: 0 for "1", 1 for "2"
    std::shared_ptr<grid::XArrayDB> xPage;

    // The controls in the order of the settings table, each with the value it shows (optPortrait and
    // optLandscape as 0/1, cboXlincrement its text).
    QList<std::pair<QString, QString>> Shown() const;
    // Types `value` into the control (chooses it for an option or the combo box). The change check's
    // message, or an empty text; "unknown control" when there is none of that name.
    QString Enter(const QString& control, const QString& value);
    // A number box left: its text taken (empty) or the check's message, which names the box and says that
    // the box keeps the entry until it is corrected or given up.
    QString Leave(const QString& control);
    // The first number box holding an entry that is no number (nothing when none): its control and message.
    std::optional<std::pair<QString, QString>> Refused() const;
    // Gives up a box's refused entry: the box shows what it held before (returned).
    QString GiveUp(const QString& control);

    // Fills every control from the name/value table (keys missing from a table with rows show their
    // defaults; a table without rows leaves the keys without a default empty).
    void Fill(const jet::RecordsetPtr& general);
    // Writes every setting in order, all or none (a full disk leaves the stored settings as they were). A
    // number box holding a typed entry that is no number stops it before anything is written (its message,
    // error 13); one still holding the stored text, unchanged, leaves that stored setting as it is. 0, or the
    // number of the failure that stopped it (with its text).
    int Save(const jet::RecordsetPtr& general, QString* errorText) const;
};

// The boxes that must hold numbers: the message shown when `text` is not one, else an empty text.
QString InvalidValueMessage(const QString& control, const QString& text);

class TemplateEditor {
public:
    TemplateEditor() = default;
    ~TemplateEditor();
    TemplateEditor(const TemplateEditor&) = delete;
    TemplateEditor& operator=(const TemplateEditor&) = delete;

    // Opens the template at CurrentTemplatePath: a file that does not open is named in a message with the
    // database's text and nothing else happens (false). Otherwise the fresh TempTemplate.dvt copy, the
    // compaction with its backup, the keys, the recordsets and the settings.
    bool Load();

    // Adds ItemID to the known template tables that lack it. 0, or 1 when the table list could not be read.
    int AddKeys();

    // The toolbar's tools, by CurrentGrid. Refusals and the database's failures are shown in messages.
    void tAdd();
    void tDelete();
    void AddFixedText();
    void Preview();

    // "Column Positions": a column about to be renamed from `from` to `to`. Refused with a message (false)
    // when another column already has that name: the two would share one position.
    bool ColumnRenameAllowed(const QString& from, const QString& to) const;
    // After the rename was written: the column contents naming `from` (letter case aside) take `to`, so that
    // what they show keeps its position. 0, or the database's error number (shown).
    int CarryColumnRename(const QString& from, const QString& to);

    // The font dialog of a grid's font column (`grid`: the table's name, "Page" for the page numbers).
    // True when a font was chosen and written.
    bool ChooseFont(const QString& grid);

    // Saves the settings; a failure is shown (description and number) and stops the save: false. Settings
    // as they were loaded or last saved are not written again: true at once, whether or not the file could
    // be written now.
    bool SaveNonDataBoundItems();
    // Whether the settings differ from what the file holds (as loaded or last saved).
    bool SettingsChanged() const;
    // Saves the settings (unless `saveSettings` is false: saved already, or given up), empties
    // CurrentTemplatePath and closes the connection.
    void Close(bool saveSettings = true);

    // The recordset behind a table's grid (nullptr for "Page" and unknown names).
    jet::RecordsetPtr Table(const QString& name) const;

    QString Path;
    jet::ConnectionPtr TemplateConnection;
    jet::RecordsetPtr RsLevels, RsLines, RsColumns, RsColContents, RsFixedText, RsCollectionText,
        RsProjectText, RsSectionText, RsCollectionLines, RsGeneral;
    QString GeneralTable;
    TemplateSettings Settings;
    QString CurrentGrid;

private:
    bool OpenTables();
    // Writes a new row with the given values, requeries and stands on it.
    bool AddRow(const jet::RecordsetPtr& rs, const QList<std::pair<QString, QVariant>>& values);
    bool closed_ = true;
    QList<std::pair<QString, QString>> savedSettings_; // as the file holds them
};

// The error text of a refused database step and its number, as the editor shows them.
void ShowDatabaseFailure(int number, const QString& description);
