#pragma once
// Copying bill items within the bill under new codes: the current item, or every row selected in the bill
// grid, each as a new item next to its source's code (numeric steps or a pair of letters), with the source's
// level, description and units, the classification values chosen in "Copy Items", and on request its rate
// lines and dimension rows. One command is one transaction; each item is a savepoint of its own, so an item
// that cannot be copied is left out whole and named in the warnings at the end.
//
// The program keeps one copier (ItemCopier()): the code and id of the last copy survive from one command to
// the next, and a multiple copy re-bases its items under the last code copied.

#include "platform/jet/Jet.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

// The five "Copy to" values: a classification value, or "As original" for each copy's own.
struct CopyTargets {
    QString Element;
    QString Location;
    QString Group;
    QString Bill;
    QString Plot;
};

// What the copier asks of the person: the "Copy Items" dialog and the warnings window.
class CopyItemsUi {
public:
    virtual ~CopyItemsUi() = default;
    // "Copy Items" shown modally with `message`, its lists filled from the project on `conData` and its boxes
    // preset to `targets` ("Copy Rates" hidden when `units`, the current item's, is empty text). True after
    // OK, with `targets` read back from the boxes. Its option boxes set CopyDimsFlag, CopyRatesFlag and
    // CopyRogueSetting.
    virtual bool ConfirmCopy(const QString& message, CopyTargets& targets, const QVariant& units,
                             const jet::ConnectionPtr& conData) = 0;
    // The warnings window with these lines (never empty), shown modally.
    virtual void ShowWarnings(const QStringList& lines) = 0;
};

// One copy the last command made: its source's code, its own code and ItemID.
struct CopyMade {
    QString source;
    QString code;
    qint32 itemId = 0;
};

// The text that keeps each copy's own classification value.
inline const QString kAsOriginal = QStringLiteral("As original");

class clsCopyItem {
public:
    using Bookmark = qint64;

    // The current item's classification values, set by the caller; they preset the dialog's boxes.
    QString mvarElement;
    QString mvarGroup;
    QString mvarLocation;
    QString mvarBill;
    QString mvarPlot;
    // ItemID of the item the copier made last (0 before the first copy).
    qint32 mvarID = 0;
    // The dialog's answer of the last command.
    bool bOK = false;
    // The bill window's cData itself: its current row is the item copied.
    jet::RecordsetPtr rs;
    // The bill window's clone of cData, requeried by the secondary-code search (nullptr: a clone is made).
    jet::RecordsetPtr RsClone;
    // The rows selected in the bill grid, which a multiple copy copies, read when the copy needs them;
    // without a grid (empty), Selection stands for them.
    std::function<QList<Bookmark>()> GridSelection;
    QList<Bookmark> Selection;
    // The dialog and the warnings window (required for CopyMain).
    CopyItemsUi* Ui = nullptr;

    // Primary Code of the item the copier made last; the prefix that re-bases codes in a multiple copy.
    QString pCode() const { return pCode_; }

    // The entry point: "Copy Items" asked, then the current item or the selected rows copied. 0 when the
    // user confirmed and the copy ran (items left out are in the warnings shown at its end); 1 when nothing
    // was done (nothing to copy, Cancel, or the command's transaction could not be begun or committed).
    int CopyMain();
    // True while CopyMain runs (it lets window events in between items).
    bool Running() const { return running_; }

    // A free code by numeric steps of the last group of `pstrCode`: 5, 2, 1, 3, 4 on (in passes of five up
    // to 55 for a three-digit group; 2, 1, 3, 4 for two digits; the code followed by 02, 01, 03, 04 for one
    // digit). The code itself when the group cannot grow (v + 2 reaches 10^width); empty text when its last
    // group has four or more characters or every candidate is taken.
    QString Add2Code(const QString& pstrCode);
    // A free code ending in a pair of letters: the code followed by "BB", or, for a code ending in a letter,
    // its last two characters replaced by the next free pair from "BD" on (letters B, D, F, … Z). A code of
    // fewer than two characters unchanged; empty text when every pair up to "ZZ" is taken.
    QString Add_double_letter(const QString& strCode);

    // Reads the bill's codes afresh (for the look-ups of Add2Code and Add_double_letter), from the project
    // on rs. CopyMain does this itself; the copies it makes are added as they are made.
    int LoadCodes();
    // The lines of the last command's warnings, and the copies it made.
    const QStringList& Warnings() const { return warnings_; }
    const QList<CopyMade>& Copies() const { return copies_; }

private:
    struct Source;
    struct StepError {
        int number = 0;
        QString description;
    };

    int CopyCommand();
    void CopyMultiple();
    void CopySingle();
    bool Taken(const QString& code) const;
    // The new code of a source (empty when none can be had); `working` receives the code it was found from.
    QString NewCode(const Source& s, QString* working);
    StepError Insert(const Source& s, const QString& code, qint32* newId);
    // The rate lines and dimension rows of the items `ids`, read once for the command (only what the options
    // copy), in the order they are copied.
    int ReadSourceRows(const QList<qint32>& ids);
    StepError CopyRates(const Source& s, qint32 newId);
    StepError CopyDims(const Source& s, qint32 newId);
    // Runs a statement, again (at most three times in all) while it is refused for duplicate values.
    StepError Run(const QString& sql, const QVariantList& values);
    void Refuse(const Source& s, const QString& reason);

    QString pCode_;
    bool running_ = false;
    int incRogue_ = 0; // the setting IncRogue0: 0 numeric steps, 1 letter pairs
    CopyTargets targets_;
    QSet<QString> codes_; // the bill's codes, case-folded, with this command's copies
    QStringList warnings_;
    QList<CopyMade> copies_;
    QHash<qint32, QList<QVariantList>> rateLines_; // by BillID
    QHash<qint32, QList<QVariantList>> dimRows_;   // by ItemID, in the sheet's order
};

// The program's one copier, made at first use.
clsCopyItem& ItemCopier();

// `code` put under `prefix` (the last copied code): unchanged when shorter than it, otherwise `prefix`
// followed by what comes after the code's first as many characters as `prefix` has.
QString RebaseCode(const QString& prefix, const QString& code);
