// Merging another project into the open bill. The source's items, dimension rows and rate lines are read in
// one query each; everything is written in one transaction on the bill's connection.
#include "calc/mdlGlobalMerge.h"

#include "calc/BillContext.h"
#include "calc/CalcErrors.h"
#include "calc/mdlGlobal.h"
#include "core/mdlGlobal.h"
#include "db/FileReplace.h"
#include "db/Lib1.h"
#include "platform/jet/Transaction.h"
#include "platform/prompt/Prompt.h"
#include "platform/vb/Vb.h"

#include <QHash>
#include <QVector>

namespace {

const QString kProcedure = QStringLiteral("FNMergeFiles");
const QString kModule = QStringLiteral("mdGlobal");

// The carried fields of an item.
const char* const kItemFields[] = {"Level",     "Primary Code", "Secondary Code",  "Description", "Element",
                                   "Location",  "Group",        "Trade",           "Bill",        "Supplier",
                                   "Plot",      "Quantity",     "Actual Quantity", "Units",       "Net Rate",
                                   "NetRateVal"};

enum class Kind { Text, Number, YesNo };
struct Carried {
    const char* name;
    Kind kind;
    // Carried only where both files have the column: older files lack some of the later ones.
    bool optional = false;
};
const Carried kDimFields[] = {
    {"A", Kind::Number},     {"B", Kind::Number},          {"C", Kind::Number},
    {"TimesIn", Kind::Text}, {"TimesInVal", Kind::Number}, {"OrderNo", Kind::Number},
    {"Notes1", Kind::Text},  {"Notes2", Kind::Text},       {"Notes3", Kind::Text}};
const Carried kRateFields[] = {
    {"ResID", Kind::Number},
    {"Cat1", Kind::Text},
    {"Cat2", Kind::Text},
    {"Cat3", Kind::Text},
    {"Description", Kind::Text},
    {"ReqQuantity", Kind::Number},
    {"Units", Kind::Text},
    {"BuyRate", Kind::Number},
    {"Waste", Kind::Number},
    {"Adjust", Kind::Number},
    {"Discount", Kind::Number},
    {"CostCode", Kind::Text},
    {"Composite", Kind::YesNo},
    {"Comments", Kind::Text},
    // What the line's cost is worked out from: without them the resource analysis loses the line.
    {"SupplyQuant", Kind::Number, true},
    {"NetRate", Kind::Number, true},
    {"Profits", Kind::Number, true},
    {"MCD", Kind::Number, true},
    {"Supplier", Kind::Text, true}};

// The insert of `table`'s carried fields; an optional field goes in only where the bill's table has it and
// the source gave it a column, and `kept` lists the positions of the fields that go in.
template <size_t N>
QString InsertOf(const jet::ConnectionPtr& con, const QString& table, const char* itemColumn,
                 const Carried (&fields)[N], const QVector<int>& sourceColumns, QVector<int>& kept) {
    QStringList target;
    for (const jet::ColumnInfo& c : jet::Catalog(con).Columns(table))
        target << c.name.toLower();
    QStringList names{QString::fromLatin1(itemColumn)};
    for (size_t i = 0; i < N; ++i) {
        const QString name = QString::fromLatin1(fields[i].name);
        if (fields[i].optional && (sourceColumns[int(i)] < 0 || !target.contains(name.toLower()))) continue;
        kept << int(i);
        names << name;
    }
    return "INSERT INTO " + table + " (" + names.join(',') + ") VALUES (" +
           QStringList(names.size(), "?").join(',') + ")";
}

// A value as the statements take it: texts never Null, a missing or empty number as Null rather than a
// statement that cannot be run, a yes/no as the engine's true or false.
QVariant Carry(const QVariant& v, Kind kind) {
    switch (kind) {
    case Kind::Text:
        return v.isNull() ? QString() : v.toString();
    case Kind::YesNo:
        return !v.isNull() && v.toDouble() != 0 ? -1 : 0;
    case Kind::Number:
        if (v.isNull()) return QVariant();
        if (v.typeId() != QMetaType::QString) return v;
        return v.toString().trimmed().isEmpty() ? QVariant() : QVariant(GetFieldNumber(v));
    }
    return v;
}

// The rows of one source table, grouped by the item they belong to.
struct SourceRows {
    QVector<int> columns;       // position of each carried field in the query; -1 when missing
    QVector<QVariantList> rows; // the carried fields of each row
    QHash<qint64, QVector<int>> byItem;
    QString insert;    // the statement that writes a row into the bill
    QVector<int> kept; // the carried fields that the statement writes, in its order
};

class Merge {
public:
    Merge(BillContext& bill, qint16 multiple, CalcError* err)
        : con_(bill.conData()), multiple_(multiple), err_(err) {}

    int Run(const QString& sourcePath) {
        LastDbResult = OpenConnection(source_, sourcePath, QString());
        jet::RecordsetPtr items;
        if (!Open(items, "SELECT * from tblMainData order by [ItemID]")) return Finish();
        // A description library has items too, but no dimension sheet: it is not a bill to merge.
        if (!TableExists("tblCalculations", source_)) {
            ui::MsgBox("The file " + sourcePath +
                           " is not a project. Only items of another project can be merged into the bill.",
                       ui::vbExclamation);
            Fail({jet::kErrNoTable, "The file " + sourcePath + " is not a project."});
            return Finish();
        }
        if (!Read("SELECT * FROM tblCalculations ORDER BY ItemID, DimID", "ItemID", kDimFields, dims_) ||
            !Read("SELECT * FROM tblRates ORDER BY BillID, ItemID", "BillID", kRateFields, rates_))
            return Finish();
        dims_.insert = InsertOf(con_, "tblCalculations", "ItemID", kDimFields, dims_.columns, dims_.kept);
        rates_.insert = InsertOf(con_, "tblRates", "BillID", kRateFields, rates_.columns, rates_.kept);
        {
            jet::Transaction tx(con_);
            if (tx.BeginResult() != 0) {
                Stop(con_->LastError());
                return Finish();
            }
            for (; !items->Eof(); items->MoveNext())
                if (!AddItem(items)) break;
            ui::DoEvents();
            if (failure_.number == 0 && tx.Commit() != 0) Stop(con_->LastError());
        }
        return Finish();
    }

private:
    bool Open(jet::RecordsetPtr& rs, const QString& sql) {
        LastDbResult = OpenRecordset(rs, source_, sql, true);
        if (LastDbResult == 0) return true;
        failure_ = {LastDbResult, LastErrorText};
        // The report empties LastErrorText before it uses the text: it is given the copy.
        ReportError(LastDbResult, failure_.description, kProcedure, kModule, "Recordset failed " + sql);
        return false;
    }

    template <size_t N>
    bool Read(const QString& sql, const char* itemColumn, const Carried (&fields)[N], SourceRows& out) {
        jet::RecordsetPtr rs;
        if (!Open(rs, sql)) return false;
        for (const Carried& f : fields)
            out.columns << rs->FieldIndex(QString::fromLatin1(f.name));
        const int item = rs->FieldIndex(QString::fromLatin1(itemColumn));
        for (; !rs->Eof(); rs->MoveNext()) {
            QVariantList row;
            for (size_t i = 0; i < N; ++i)
                row << (fields[i].optional && out.columns[int(i)] < 0
                            ? QVariant()
                            : Carry(Field(rs, out.columns[int(i)], fields[i].name), fields[i].kind));
            out.byItem[rs->Value(item).toLongLong()] << out.rows.size();
            out.rows << row;
        }
        return true;
    }

    // A field of the source's current row; one the source lacks (an older file) is said and left empty.
    static QVariant Field(const jet::RecordsetPtr& rs, int index, const char* name) {
        if (index >= 0) return rs->Value(index);
        rs->Value(QString::fromLatin1(name));
        ui::MsgBox(rs->LastError().description, ui::vbOKOnly);
        return QVariant();
    }

    bool AddItem(const jet::RecordsetPtr& items) {
        QStringList columns;
        QVariantList values;
        for (const char* name : kItemFields) {
            const QString field = QString::fromLatin1(name);
            QVariant v = Field(items, items->FieldIndex(field), name);
            if (v.isNull()) continue;
            // A blank quantity is not carried; Units lose their surrounding blanks.
            if ((field == QLatin1String("Quantity") || field == QLatin1String("Actual Quantity")) &&
                v.toString().trimmed().isEmpty())
                continue;
            if (field == QLatin1String("Units")) v = vb::Trim(v.toString());
            columns << "[" + field + "]";
            values << v;
        }
        const QString sql = columns.isEmpty()
                                ? QStringLiteral("INSERT INTO tblMainData DEFAULT VALUES")
                                : "INSERT INTO tblMainData (" + columns.join(',') + ") VALUES (" +
                                      QStringList(columns.size(), "?").join(',') + ")";
        if (con_->Execute(sql, values) != 0) return Stop(con_->LastError());
        // The new item's identifier is the autonumber the bill's file gave it.
        const QVariant newId = con_->LastInsertId();
        const qint64 oldId = items->Value(QStringLiteral("ItemID")).toLongLong();
        return Insert(dims_, oldId, newId, true) && Insert(rates_, oldId, newId, false);
    }

    bool Insert(const SourceRows& rows, qint64 oldId, const QVariant& newId, bool dimensions) {
        for (int r : rows.byItem.value(oldId)) {
            QVariantList row = rows.rows[r];
            if (dimensions && multiple_ >= 2)
                row[3] = MultipliedTimesIn(QString::number(multiple_), row[3].toString());
            QVariantList values{newId};
            for (int i : rows.kept)
                values << row[i];
            if (con_->Execute(rows.insert, values) != 0) return Stop(con_->LastError());
        }
        return true;
    }

    // A write to the bill that failed: said in a message box, and the merge is undone.
    bool Stop(const jet::Error& e) {
        ui::MsgBox("Nothing was merged: the bill " + con_->Path() +
                       " could not be written: " + WriteFailureReason(e),
                   ui::vbOKOnly | ui::vbExclamation);
        return Fail(e);
    }

    bool Fail(const jet::Error& e) {
        failure_ = e;
        return false;
    }

    int Finish() {
        if (source_) source_->Close();
        if (failure_.number != 0 && err_) *err_ = {failure_.number, kProcedure, failure_.description};
        return failure_.number;
    }

    jet::ConnectionPtr con_;
    jet::ConnectionPtr source_;
    qint16 multiple_;
    CalcError* err_;
    jet::Error failure_;
    SourceRows dims_;
    SourceRows rates_;
};

} // namespace

QString MultipliedTimesIn(const QString& multiple, const QString& text) {
    return multiple + "*(" + text + ")";
}

int FNMergeFiles(const QString& sourcePath, const QString& billKey, qint16 multiple, CalcError* err) {
    BillContext* bill = CurrentBill();
    if (!bill || bill->ID() != billKey || !bill->conData())
        return Fail(err, kProcedure, 5, QStringLiteral("Invalid procedure call or argument"));
    return Merge(*bill, multiple, err).Run(sourcePath);
}
