#pragma once
// What the "Create Report" dialog shows, without the window: the value of every option control, the click
// rules that tie the check boxes together, and the project's stored options (tblOptions name/value rows)
// loaded into the controls and saved from them. The dialog mirrors this state in its widgets.

#include "platform/jet/Jet.h"
#include "platform/jet/NameMemo.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

// One stored option: its key in tblOptions, the control it fills, the value when the row is missing and the
// kind passed to GetInfoValue (a null QString: read as a value, the leading number counting). An option not
// read back is only written.
struct ReportOptionKey {
    QString key;
    QString control;
    QVariant defaultValue;
    QString kind;
    bool readBack = true;
};
// Every stored option, in the order it is written and loaded: the one table both walk, so that an option is
// saved exactly when it is listed.
const std::vector<ReportOptionKey>& ReportOptionKeys();
// The output options of the dialog's list, in its order.
const QStringList& ReportOutputOptions();
// The report styles of the dialog's list.
const QStringList& ReportStyles();

// A template stored by a bare name ("Standard A4.dvt") or by another computer's path, which is no file here:
// the file of that name in the templates folder (the data folder's "Templates", or the folder templates were
// last chosen from). Any other text comes back as it is.
QString LocatedTemplate(const QString& stored);
// What the report dialog says when it prints with `used`, the template of the same name that LocatedTemplate
// found for `stored`.
QString TemplateFoundByNameText(const QString& stored, const QString& used);

class ReportOptions {
public:
    // The controls as designed, before any stored option is loaded.
    ReportOptions();

    static bool IsCheckBox(const QString& control); // a name beginning "chk"
    static QStringList CheckBoxes();                // every check box, in the dialog's order
    static QStringList TextControls();              // every text box and list, in the dialog's order

    bool Checked(const QString& control) const { return checks_.value(control); }
    // Sets a check box; when its state changes, its click rule applies (and the rules of the boxes that rule
    // changes, in turn).
    void SetChecked(const QString& control, bool on);
    // Sets a check box as it stands, without its click rule: the state the run reads.
    void SetState(const QString& control, bool on) {
        if (checks_.contains(control)) checks_[control] = on;
    }
    QString Text(const QString& control) const { return texts_.value(control); }
    // A typed text; the lists' rules apply only to an entry chosen (ChooseOutputOption, ChooseReportStyle).
    void SetText(const QString& control, const QString& text) { texts_[control] = text; }

    void ChooseOutputOption(const QString& option);
    void ChooseReportStyle(const QString& style);
    bool PrimaryCodeShown() const { return primaryCodeShown_; }
    bool UnderlineLevelShown() const { return underlineShown_; }
    // "Sort 2" is offered only while the bill has a second sort key.
    void SetSecondSortKey(const QString& sortField2) { sort2Enabled_ = sortField2 != QLatin1String("None"); }
    bool Sort2Enabled() const { return sort2Enabled_; }
    // The state the controls are in, for what is worked out from them to be kept: every write gives a
    // number no other state had, and a copy keeps the number of the controls it copies.
    std::pair<quint64, quint64> Revision() const { return {checks_.Revision(), texts_.Revision()}; }

    // Fills the controls from the store in the order of ReportOptionKeys. A key that cannot be read leaves
    // its control as it is. A template still "None" after the project's own takes the last template used,
    // and while that is "None" too, the standard template when the data folder has it.
    void LoadSettings(const jet::RecordsetPtr& store);
    // The template as the last report left it (else the standard one), for a bill whose options cannot be
    // read.
    void TakeLastTemplate();
    // Writes every option to the store (and the template as the last one used). What the user must be told
    // when the bill took none or not all of them (another program holds it): the bill and why; empty when
    // every option was written.
    QString SaveSettings(const jet::RecordsetPtr& store) const;
    // The template as stored and the file of its name LocatedTemplate put in its place when the options were
    // loaded; nothing when the stored one was taken as it stood.
    const std::optional<std::pair<QString, QString>>& TemplateFoundByName() const { return foundByName_; }

private:
    // The standard template while no template is chosen and the data folder has it.
    void OfferStandardTemplate();
    // The value read for a key put into its control; false when the control cannot take it.
    bool Apply(const QString& control, const QVariant& value);
    void ClickRule(const QString& control, bool on);

    // Read for every row a run prints, by the same few names: those asked for last are answered without a
    // hash, until a control is written.
    template <class T> class Controls {
    public:
        T value(const QString& control) const {
            if (const T* known = asked_.Find(control)) return *known;
            const auto it = byName_.find(control);
            T v = it == byName_.end() ? T{} : it->second;
            asked_.Keep(control, v);
            return v;
        }
        bool contains(const QString& control) const { return byName_.contains(control); }
        T& operator[](const QString& control) {
            asked_.Clear();
            revision_ = NextRevision();
            return byName_[control];
        }
        quint64 Revision() const { return revision_; }

    private:
        // A standard table: this Qt's hash ends the program when it cannot grow, a standard one throws the
        // shortage for the run to say.
        std::unordered_map<QString, T> byName_;
        mutable jet::NameMemo<T, 24> asked_;
        quint64 revision_ = 0; // none before the first write
    };
    static quint64 NextRevision();
    Controls<bool> checks_;
    Controls<QString> texts_;
    std::optional<std::pair<QString, QString>> foundByName_;
    bool primaryCodeShown_ = false;
    bool underlineShown_ = false;
    bool sort2Enabled_ = true;
};

// The dialog as it stood when Print was pressed, filled once before a run and read by it.
struct ReportRunOptions {
    ReportOptions Dialog;
    // The output option chosen ("Preview", "Preview + PDF File", "Preview + Excel", …): the one that the run
    // and the output sink test.
    QString OutputOption;
    // The report type of the run, from its output option (ReportTypeFor).
    QString ReportType;
    // The setting "excelmultiline" as the run read it when it started: descriptions go into the workbook line
    // by line, and a page's rows are cut down to its first item row.
    bool ExcelMultiLine = false;
};
