#include "DbTestSupport.h"

#include <gtest/gtest.h>

namespace testsupport {

QStringList Rows(const jet::ConnectionPtr& con, const QString& sql) {
    QStringList out;
    jet::RecordsetPtr rs = jet::Recordset::Create();
    EXPECT_EQ(rs->Open(sql, con, true), 0)
        << sql.toStdString() << ": " << rs->LastError().description.toStdString();
    if (!rs->IsOpen()) return out;
    for (; !rs->Eof(); rs->MoveNext()) {
        QStringList fields;
        for (int i = 0; i < rs->FieldCount(); ++i) {
            const QVariant v = rs->Value(i);
            fields << (v.isNull() ? QString("<null>") : v.toString());
        }
        out << fields.join('|');
    }
    return out;
}

QString TypeOf(QString word) {
    word = word.toUpper();
    if (word.startsWith("COUNTER")) return "COUNTER";
    if (word == "INTEGER" || word == "LONG") return "LONG";
    if (word == "YESNO" || word == "BIT") return "BIT";
    return word;
}

QStringList Columns(const jet::ConnectionPtr& con, const QString& table) {
    QStringList out;
    for (const jet::ColumnInfo& c : jet::Catalog(con).Columns(table)) {
        const QString type = TypeOf(c.type);
        out << (type == "TEXT" ? QString("%1 TEXT %2").arg(c.name).arg(c.size) : c.name + " " + type);
    }
    return out;
}

} // namespace testsupport
