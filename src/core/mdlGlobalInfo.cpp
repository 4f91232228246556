// Name/value stores and auto-correct: the part of the shared module that reads and writes small settings kept
// in the databases.
#include "core/mdlGlobal.h"

#include "platform/vb/Vb.h"
#include "platform/vb/VbValues.h"

namespace {

constexpr int kErrObjectNotSet = 91;
constexpr int kErrInvalidUseOfNull = 94;

void SetErr(int* err, int value) {
    if (err) *err = value;
}

using vb::IsNull;

// Moves to the first row whose `column` equals `text` without regard to case; the store ends at EOF when none
// does. Compared here rather than through a criteria text, so quotes in names and values need no escaping.
bool FindRow(jet::Recordset& store, const QString& column, const QString& text) {
    store.MoveFirst();
    for (; !store.Eof(); store.MoveNext()) {
        const QVariant v = store.Value(column);
        if (!IsNull(v) && v.toString().compare(text, Qt::CaseInsensitive) == 0) return true;
    }
    return false;
}

// The default as a number when its text form has a non-zero leading number, else exactly as passed.
QVariant NumberOrAsPassed(const QVariant& value) {
    const double n = IsNull(value) ? 0 : LeadingNumber(value.toString());
    return n != 0 ? QVariant(n) : value;
}

// Values are stored as text; numbers with "." so that the leading-number reader reads them back whole under
// any decimal separator.
QString StoredText(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return QString::number(value.toDouble(), 'g', 15);
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    default:
        return value.toString();
    }
}

// Whether the stored value is the text a write would store (both Null, or the same text).
bool StoredAs(const QVariant& stored, const QVariant& text) {
    if (IsNull(stored) || IsNull(text)) return IsNull(stored) && IsNull(text);
    return stored.typeId() == QMetaType::QString && stored.toString() == text.toString();
}

} // namespace

double LeadingNumber(const QString& text) {
    return vb::Val(text);
}

QVariant GetInfoValue(const jet::RecordsetPtr& store, const QString& name, const QVariant& defaultValue,
                      const QString& kind, int* err) {
    SetErr(err, 0);
    if (!store) {
        SetErr(err, kErrObjectNotSet);
        return defaultValue;
    }
    const QString key = name.toLower();
    if (store->RecordCount() == 0) return defaultValue;
    if (FindRow(*store, QStringLiteral("Name"), key)) {
        const QVariant stored = store->Value(QStringLiteral("Value"));
        if (!kind.isNull()) return IsNull(stored) ? QVariant() : QVariant(vb::Trim(stored.toString()));
        if (IsNull(stored)) {
            SetErr(err, kErrInvalidUseOfNull);
            return QVariant();
        }
        const QString t = vb::Trim(stored.toString());
        const double n = LeadingNumber(t);
        return n != 0 ? QVariant(n) : QVariant(t);
    }
    if (!defaultValue.isValid()) return QVariant::fromValue<qint16>(0);
    if (!kind.isNull() && kind.toLower() == QLatin1String("string")) return defaultValue;
    return NumberOrAsPassed(defaultValue);
}

int SetInfoValue(const jet::RecordsetPtr& store, const QString& name, const QVariant& value) {
    if (!store) return kErrObjectNotSet;
    const QString key = name.toLower();
    bool found = false;
    if (store->RecordCount() > 0) found = FindRow(*store, QStringLiteral("Name"), key);
    const QVariant text = IsNull(value) ? QVariant() : QVariant(StoredText(value));
    // A value stored as it stands is not written again: each write is a commit that waits for the disk.
    if (found && StoredAs(store->Value(QStringLiteral("Value")), text)) return 0;
    if (!found) {
        if (const int rc = store->AddNew()) return rc;
        store->SetValue(QStringLiteral("Name"), key);
    }
    store->SetValue(QStringLiteral("Value"), text);
    const int rc = store->Update();
    if (rc != 0) store->CancelUpdate();
    return rc;
}

QVariant GetBillTableValue(const jet::ConnectionPtr& conData, const QString& table, const QString& name,
                           const QVariant& defaultValue, int* err) {
    SetErr(err, 0);
    const jet::RecordsetPtr rs = jet::Recordset::Create();
    if (!conData) {
        LastDbResult = kErrObjectNotSet;
        SetErr(err, kErrObjectNotSet);
        return defaultValue;
    }
    LastDbResult = rs->Open("SELECT * FROM " + table, conData, true);
    if (LastDbResult != 0) {
        LastErrorText = rs->LastError().description;
        SetErr(err, LastDbResult);
        return defaultValue;
    }
    const QString key = name.toLower();
    if (rs->RecordCount() == 0) return defaultValue;
    if (FindRow(*rs, QStringLiteral("Name"), key)) {
        const QVariant stored = rs->Value(QStringLiteral("Value"));
        if (IsNull(stored)) {
            SetErr(err, kErrInvalidUseOfNull);
            return QVariant();
        }
        return vb::Trim(stored.toString());
    }
    return defaultValue.isValid() ? defaultValue : QVariant(QStringLiteral("0"));
}

QVariant GetNameByValue(const jet::RecordsetPtr& store, const QString& value, const QVariant& defaultValue,
                        int* err) {
    SetErr(err, 0);
    if (!store) {
        SetErr(err, kErrObjectNotSet);
        return defaultValue;
    }
    if (store->RecordCount() == 0) {
        SetErr(err, jet::kErrNoCurrentRecord); // the first move fails on an empty store
        return defaultValue;
    }
    if (FindRow(*store, QStringLiteral("Value"), value)) return store->Value(QStringLiteral("Name"));
    return defaultValue.isValid() ? defaultValue : QVariant(QStringLiteral("0"));
}

void SetupAutoCorrect() {
    AutoCorrectList.fill(AutoCorrectPair{});
    const jet::RecordsetPtr rs = jet::Recordset::Create();
    LastDbResult = ConfigConnection
                       ? rs->Open(QStringLiteral("Select * from tblAutoCorrect"), ConfigConnection, true)
                       : jet::kErrUnspecified;
    if (LastDbResult != 0) {
        LastErrorText = ConfigConnection ? rs->LastError().description
                                         : QStringLiteral("The configuration database is not open");
        ReportError(LastDbResult, LastErrorText, QStringLiteral("SetupAutoCorrect"),
                    QStringLiteral("mdGlobal"));
        return;
    }
    // A Null text reads as empty: a pair without its Name ends the list there.
    size_t slot = 0;
    for (rs->MoveFirst(); !rs->Eof() && slot < AutoCorrectList.size(); rs->MoveNext(), ++slot) {
        AutoCorrectList[slot].Name = rs->Value(QStringLiteral("Name")).toString();
        AutoCorrectList[slot].Value = rs->Value(QStringLiteral("Value")).toString();
    }
}

void ApplyAutoCorrect(QString& text) {
    for (const AutoCorrectPair& pair : AutoCorrectList) {
        if (pair.Name.isEmpty()) break;
        const qsizetype at = text.indexOf(pair.Name, 0, Qt::CaseSensitive);
        if (at >= 0) text = text.left(at) + pair.Value + text.mid(at + pair.Name.size());
    }
    if (text.size() > 3) {
        while (!text.isEmpty() && text.back().unicode() <= 13)
            text.chop(1);
    }
}
