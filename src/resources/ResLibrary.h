#pragma once
// The resource library editor without its window: one library file on a connection of its own, the two
// category trees (resources and composites, each Cat1, Cat2, Cat3 and the items of the chosen path) as
// recordsets, the three picker combos of the build tab, and the Add and Delete buttons of the eight lists.
// The window binds a grid to each list and passes its presses on; the test driver runs it without one.
//
// Lists by index (as the Add and Delete buttons number them): 0 resource Cat1, 1 resource Cat2, 2 resource
// Cat3, 3 resources of the path, 4 composite Cat1, 5 composite Cat2, 6 composite Cat3, 7 composites of the
// path. RefreshList numbers only the category lists: 0 to 2 the resource ones, 3 to 5 the composite ones.

#include "platform/grid/XArrayDB.h"
#include "platform/jet/Jet.h"
#include "rates/CompositeTree.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// A column of an item list as its grid shows it: caption, field and number format (empty: as stored).
struct ResLibraryColumn {
    QString caption;
    QString field;
    QString format;
};
// The columns of the resources list (grdDetails), the composites list (grdCompDetails) and the build tab's
// resource picker (grdDetails2).
QList<ResLibraryColumn> ResourceListColumns();
QList<ResLibraryColumn> CompositeListColumns();
QList<ResLibraryColumn> PickerColumns();

class ResLibrary {
public:
    static constexpr int kLists = 8;
    static constexpr int kCombos = 3; // cboCat(3) to cboCat(5): the resource Cat1, Cat2 and Cat3 pickers
    enum Tab { kResourceTab = 0, kCompositeTab = 1, kBuildTab = 2 };

    QString strLibName;
    bool blnClosing = false;
    bool blnActivated = false;
    qint32 lngCompositeID = 0;
    double dblCompositeCost = 0; // the listed total of the build-up of lngCompositeID, as it is stored
    // The bookmark last seen by each composite category list (entries 3 to 5).
    std::array<qint32, 6> intLastRow{};

    // The build-up of lngCompositeID as its grid shows it: rows 1 to n, resource lines first, columns
    // kBuildCat1 to kBuildID (the grid shows columns 1 to 9).
    enum BuildColumn {
        kBuildCat1 = 1,
        kBuildCat2,
        kBuildCat3,
        kBuildDescription,
        kBuildQuantity,
        kBuildUnits,
        kBuildRate,
        kBuildExtendedRate,
        kBuildCostCode,
        kBuildID
    };
    std::shared_ptr<grid::XArrayDB> xBuild = std::make_shared<grid::XArrayDB>();
    QString lblComposite; // the description of the composite being built
    QString txtCostCode;  // its cost code
    QString txtRate;      // the listed total, "#.00"; empty when it cannot be worked out

    jet::ConnectionPtr ResLibraryConnection;
    jet::RecordsetPtr rsResCat1, rsResCat2, rsResCat3, rsResDetails, rsResources;
    jet::RecordsetPtr rsCompCat1, rsCompCat2, rsCompCat3, rsCompDetails, rsComposites, rsCompBuild;

    // The entries of the picker combos and the one chosen (-1: none).
    std::array<QStringList, kCombos> comboItems;
    std::array<int, kCombos> comboIndex{-1, -1, -1};

    // ---- what the window does ----
    std::function<void(int list)> Opened;       // list `list` was opened anew or moved: its grid follows it
    std::function<void(int combo)> ComboFilled; // combo 0..2 was filled or its choice changed
    std::function<void(int list)> Focus;        // give the list's grid the focus
    std::function<void()> CloseWindow;          // the window closes itself (an invalid file)
    std::function<void()> BuildListed;          // the composite, its build-up and its rate were shown anew

    // The list's recordset by button index (0..7).
    jet::RecordsetPtr& List(int list);

    // Loading: closes the project manager, compacts the file with a backup, connects, loads the lists.
    void SetupResLibrary();

    // The resource tab's first list; false, said, when the library cannot be used (it did not open, or it
    // has no resources table): its window then closes.
    bool UpdateCat1();
    void UpdateResCat2();
    void UpdateResCat3();
    void UpdateResDetails();
    void UpdateCompCat1();
    void UpdateCompCat2();
    void UpdateCompCat3();
    void UpdateCompDetails();
    void RefreshList(int index);

    // Fills combo `combo` with `column` of every row from the current one on, then chooses its first entry.
    void SetupCombo(const jet::RecordsetPtr& rs, const QString& column, int combo);
    // A choice in combo `combo` (0: cboCat(3) … 2: cboCat(5)) of the entry `text`.
    void ComboClick(int combo, const QString& text);
    // A user's choice of the entry at `index` of combo `combo`.
    void ChooseComboEntry(int combo, int index);

    // True, after the warning, when a row of the table on `rs` holds "<New Cat>" in `column`.
    bool NewCatExists(const jet::RecordsetPtr& rs, const QString& column);

    // A new current row in list `list` (0..2, 4..6): the lists under it are read again.
    void RowChanged(int list);

    void AddCat(int list);
    void DeleteCat(int list);

    // The tab `left` was left for `entered`.
    void TabSwitched(int left, int entered);

    // Closing: every recordset and the connection closed; failures ignored.
    void Close();

    // ---- the build tab ----
    // The current composite of the composite list becomes the one built (nothing changes on an empty list).
    void SelectComposite();
    // Lists the build-up of lngCompositeID, each line and the total priced by the composites' one walk
    // (CompositeTree): a resource line as a rate line of it, a sub-composite line at the sub-composite's cost
    // as the walk works it out now, nothing rounded; a composite that cannot be costed (one built from
    // itself) shows no total. A resource line whose resource is gone is deleted, with the lines of that
    // resource in every composite.
    void UpdateCompBuild();
    // A line of quantity 1 of the picker's current resource in the composite being built.
    void AddComponent();
    // The quantity typed into build-up row `row` (from 1): stored with the new cost of the composite and of
    // every composite built from it, level by level up, in one transaction, as a resource's edit is. A
    // composite whose cost cannot be worked out for another reason keeps its cost and is told (the one built
    // being so, those above it are left as they are). False when the row does not exist, when the text is
    // not a plain number (told, the stored quantity listed again), or when refused, nothing written:
    // `refusal` then says why in words that follow "… could not be written: " (the composite the file
    // refused, or the one that would cost past what money holds); without `refusal` that is told.
    bool EditBuildQuantity(int row, const QString& typed, QString* refusal = nullptr);
    // Deletes build-up row `row` (from 1) after asking.
    void DeleteBuildLine(int row);
    // A resource's supply cost per unit; nothing when the resource is gone or has no supply cost.
    std::optional<double> GetUnitRate(const QVariant& resID);

    // ---- edits in place ----
    // Renames the edited level of the category list `list` (0..2, 4..6) from `oldValue` to `newText` for the
    // items of the chosen path. False when refused (the new path is in use, or a failure that was reported):
    // nothing changed.
    bool RenameCat(int list, const QString& newText, const QString& oldValue);
    // A resource or composite cell typed in the column `caption`: a supply cost, supply quantity or waste
    // that is no number is refused with a message (the cell keeps its value); a number typed becomes the
    // number read (vb::ReadTypedNumber). False when refused. The message names the row by `row` (its
    // description) and the value `stored` it keeps.
    static bool CellTyped(const QString& caption, QVariant& typed, const QString& row = {},
                          const QVariant& stored = {});
    // After a rename: the list read again, on the new name.
    void CatRenamed(int list);

    // Fields of a resource row and the values typed for them.
    using TypedFields = QList<std::pair<QString, QVariant>>;
    // Writes `typed` (fields of tblResources) into the resource list's current row and, where they change
    // what the resource costs (its supply cost, supply quantity or waste), re-costs each composite with a
    // line of it and each composite built from those, level by level up, by the composites' one walk; a new
    // supply cost dates the resource today. One transaction: the resource and every new composite cost land,
    // or nothing does. True, with the lists read again, when written; a composite whose cost cannot be worked
    // out for another reason (one built from itself) keeps its cost and is named in `told` ("Gate is built
    // from itself: its cost cannot be worked out."). False when refused, nothing written: `refusal` says why
    // in words that follow "… could not be written: ", naming the resource and the composite the file
    // refused, or the one that would cost past what money holds.
    bool SaveResourceEdit(const TypedFields& typed, QString* refusal, QStringList* told = nullptr);
    // The fields the resource list's row holds changed (set on rsResDetails), written so; its pending change
    // is cleared either way.
    bool ResourceEdited(QString* refusal, QStringList* told = nullptr);
    // A resource row edited in the build tab's picker was written: the build-up is listed again.
    void PickerEdited();
    // A composite cell was edited: the row saved.
    void CompositeEdited();

private:
    int openResult_ = 0;   // this opening's connection result
    jet::Error openError_; // and its failure

    std::optional<QString> Current(const jet::RecordsetPtr& rs, const QString& column) const;
    bool OpenList(int list, const QString& procedure, const QString& sql, const QVariantList& params);
    void ReportLoadFailure(const QString& procedure);
    bool LibraryOpen();
    bool SaveRow(const jet::RecordsetPtr& rs);
    // A failed write, said in words.
    void SayFailure(const jet::Error& error) const;
    // A listed build-up line: its grid row, its component and whether that is a composite.
    struct BuildRow {
        int row = 0;
        qint32 sid = 0;
        bool composite = false;
    };
    void PriceBuildRows(const std::vector<BuildRow>& listed);
    bool StoreBuildCost();
    // Inside the caller's transaction: the roll-up of SaveResourceEdit. `told` gets the composites whose cost
    // cannot be worked out; *listRead is set when rsResources was read again for it, inside the transaction.
    bool RecostUsers(qint32 resource, const QString& name, QString* refusal, QStringList* told,
                     bool* listRead);
    // Inside the caller's transaction: `composites` costed by `tree` at the prices of `resources` and stored
    // in turn, each said to be built from `name` (nothing said when empty). False, with `refusal`, on a cost
    // past what money holds or a write the file refuses; `told` gets the others whose cost cannot be worked
    // out.
    bool StoreCosts(const CompositeTree& tree, const ResourceFinder& resources,
                    const std::vector<qint32>& composites, const QString& name, QString* refusal,
                    QStringList* told);
    // The resources as the file holds them now, for StoreCosts; false with `refusal` when they cannot be
    // read.
    bool ReadPrices(QHash<qint64, ResourceFields>* resources, QString* refusal);
    // The lists that show the resource read again: rsResources too unless `listCurrent` (read since the
    // edit).
    void ResourceSaved(qint32 resource, bool listCurrent);
    // Inside the caller's transaction: the roll-up of EditBuildQuantity, the composite built and those above.
    bool RecostBuilt(QString* refusal, QStringList* told);
    // One edit of the library and the new costs it makes, kept together or not at all: `sql` runs with
    // `values`, then `recost` (false with why, in words), then the commit. False when anything of it failed,
    // nothing kept: `refusal` says why, then that `keeper` ("Fence and the composites built from it keep")
    // what they had.
    bool EditAndRecost(const QString& sql, const QVariantList& values,
                       const std::function<bool(QString*)>& recost, const QString& keeper, QString* refusal);
    // The composite lists read again, each on the row it stood on.
    void CompositesSaved();
    QString buildFault_; // why the listed composite has no cost (its walk failed), said when it is stored

    // The statements of one button, all or nothing; false after a reported failure.
    bool RunAll(const QStringList& sql, const QList<QVariantList>& params);
    bool AddResourceRow(int list);
    bool AddCompositeRow(int list);
    void DeleteResourceCategory(int list);
    void DeleteResource();
    void DeleteCompositeCategory(int list);
    void DeleteComposite();
};
