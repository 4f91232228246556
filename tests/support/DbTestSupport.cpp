#include "DbTestSupport.h"

#include <QFile>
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

void SwapFirstAndLastEntries(const QString& path, const QString& index) {
    const jet::ConnectionPtr con = jet::Connection::Create();
    ASSERT_EQ(con->Open(path), 0) << path.toStdString();
    const QStringList found = Rows(
        con, "SELECT rootpage, (SELECT page_size FROM pragma_page_size) FROM sqlite_master WHERE name = '" +
                 index + "'");
    con->Close();
    ASSERT_EQ(found.size(), 1) << index.toStdString();
    const qint64 root = found[0].section('|', 0, 0).toLongLong(),
                 pageSize = found[0].section('|', 1).toLongLong();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.seek((root - 1) * pageSize));
    QByteArray page = file.read(pageSize);
    ASSERT_EQ(page[0], '\x0a') << "the index is one leaf page";
    const int cells = (uchar(page[3]) << 8) | uchar(page[4]);
    ASSERT_GE(cells, 2);
    const QByteArray first = page.mid(8, 2), last = page.mid(8 + 2 * (cells - 1), 2);
    page.replace(8, 2, last);
    page.replace(8 + 2 * (cells - 1), 2, first);
    ASSERT_TRUE(file.seek((root - 1) * pageSize));
    ASSERT_EQ(file.write(page), pageSize);
}

} // namespace testsupport
