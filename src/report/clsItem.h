#pragma once
// One bill item as the report sees it: the fields of one report row, cleaned of Nulls, joined to the
// printer template's style for the item's level. A run keeps one record and refills it row after row, so a
// field whose step fails keeps the value of the row filled before.

#include "platform/jet/Jet.h"
#include "report/RowMemo.h"

#include <QString>
#include <QVariant>
#include <memory>
#include <utility>
#include <vector>

class clsItem {
public:
    const QVariant& PrimaryCode() const { return PrimaryCode_; }
    const QVariant& Indent() const { return Indent_; }
    const QString& Secondary_code() const { return Secondary_code_; }
    const QVariant& Comments() const { return Comments_; }
    const QVariant& Location() const { return Location_; }
    const QString& Bill() const { return Bill_; }
    // Fills the record from the current row of cData (the report rows) and the template's Levels row of the
    // item's level, on which it leaves cLevels (the last row when the level is missing). Returns false, with
    // nothing changed, when cData has no current row.
    bool SetProperties(const jet::RecordsetPtr& cData, const jet::RecordsetPtr& cLevels);
    // SetProperties, unless the record was last filled from this very row of these recordsets: then it
    // already holds what the row gives, and only the Levels and units rows are found again. A run fills the
    // record from the row after the one it prints, to measure it, and again when it gets there; it writes
    // neither recordset while it prints.
    bool Refill(const jet::RecordsetPtr& cData, const jet::RecordsetPtr& cLevels);
    // Forgets the units table's rows found so far: a run starts with it as it then stands.
    void ForgetUnits() { unitsMet_ = {}; }
    const QVariant& CostPlanRef() const { return CostPlanRef_; }
    const QVariant& Dims() const { return Dims_; }
    // The unit read last, trimmed of blanks (an empty text for Null); Null before any is read.
    const QVariant& Units() const { return Units_; }
    const QVariant& Quantity() const { return Quantity_; }
    const QVariant& ActualQuantity() const { return ActualQuantity_; }
    const QVariant& MeasuredQuantity() const { return MeasuredQuantity_; }
    const QVariant& Rate() const { return Rate_; }
    const QVariant& Rate2() const { return Rate2_; }
    const QVariant& Rate3() const { return Rate3_; }
    // The stored NetRateVal, 0 for Null.
    QVariant RateVal() const { return RateVal_.isNull() ? QVariant(0) : RateVal_; }
    const QVariant& GrossRate() const { return GrossRate_; }
    const QVariant& level() const { return level_; }
    qint16 FontBold() const { return FontBold_; }
    qint16 FontItalic() const { return FontItalic_; }
    const QVariant& FontSize() const { return FontSize_; }
    // The stored description; one longer than 3 characters loses its trailing line ends and other control
    // characters. Null stays Null.
    const QVariant& Description() const { return shownDescription_; }
    const QString& FontName() const { return FontName_; }
    qint16 FontUnderline() const { return FontUnderline_; }
    // Bold 1 + italic 2 + underline 4, as the print engine takes it.
    qint16 FontStyle() const { return FontStyle_; }

private:
    // What a record takes from a Levels row, worked out once for each row.
    struct LevelStyle;
    // Moves cLevels to the row of `level` and gives what a record takes from that row.
    static const LevelStyle& MoveToLevel(const jet::RecordsetPtr& cLevels, const QVariant& level);
    void ReadLevelStyle(const LevelStyle& style);
    // The fields of the current row of the report rows, found once for a fill.
    struct DataRow;
    // The fields after the unit and the level.
    void ReadRow(const DataRow& data, const LevelStyle& style);
    void ReadLocation(const DataRow& data);
    void ReadCodes(const DataRow& data);
    // The description as Description gives it, made when the stored one is read: a row's is asked for
    // several times.
    void MakeShownDescription();

    QString Bill_;
    QVariant CostPlanRef_;
    QString FontName_;
    QVariant Comments_;
    QVariant Description_;
    QVariant shownDescription_;
    QVariant Dims_;
    QVariant FontSize_;
    qint16 FontBold_ = 0;
    qint16 FontItalic_ = 0;
    qint16 FontStyle_ = 0;
    qint16 FontUnderline_ = 0;
    QVariant level_;
    QVariant Location_;
    QVariant MeasuredQuantity_;
    QVariant Indent_;
    QVariant Rate_;
    QVariant Rate2_;
    QVariant Rate3_;
    QVariant RateVal_;
    QVariant GrossRate_;
    QVariant Quantity_;
    QVariant ActualQuantity_;
    QVariant Units_;
    QVariant PrimaryCode_;
    QString Secondary_code_;
    // The recordsets, row and row count the record was last filled from, and the units table's row its unit
    // was found on (-1 when it was not) with the table's row count.
    struct FilledFrom {
        std::weak_ptr<jet::Recordset> data, levels;
        jet::Recordset::Bookmark row = -1;
        int count = -1;
        std::weak_ptr<jet::Recordset> units;
        jet::Recordset::Bookmark unitRow = -1;
        int unitCount = -1;
    };
    FilledFrom filledFrom_;
    void KeepFilledFrom(const jet::RecordsetPtr& cData, const jet::RecordsetPtr& cLevels);
    // The units table's row and Dims of each unit met (as spelled) since ForgetUnits, while the table is the
    // same one with as many rows and none written: its items name a few units again and again.
    struct UnitFound {
        jet::Recordset::Bookmark row = -1;
        qint16 dims = 3;
    };
    struct UnitsMet {
        RowsSeen table;
        std::vector<std::pair<QString, UnitFound>> found; // few: looked through, not hashed
    };
    UnitsMet unitsMet_;
    // GetUnitDims, leaving the units table where it leaves it.
    qint16 UnitDims(const QString& unit);
    // Puts the units table back on the row the fill found the unit on; false (nothing moved) when the unit
    // was not found or the table is not the one looked in.
    bool ReturnToUnit() const;
};

// The level an item is printed at: a measured item (a unit other than "npu", in any case) prints at level 4,
// except at level 5.
QVariant ReportItemLevel(const QVariant& level, const QVariant& units);
