#pragma once
// A small document made by the program's own helpers: only the tables and columns a test needs.

#include "TestSupport.h"
#include "db/Lib1.h"
#include "platform/jet/Jet.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace calcfx {

class Document {
public:
    Document() {
        const QString path = dir_.file("doc.dvp");
        EXPECT_EQ(CreateJetDatabase(path), 0);
        EXPECT_EQ(OpenConnection(con, path, QString()), 0);
    }

    // `columns`: "[Name]|TYPE" or "[Name]|TEXT|size", as AddTableColumn takes them.
    void Table(const QString& table, const QStringList& columns) {
        ASSERT_EQ(CreateEmptyTable(con, table), 0) << table.toStdString();
        for (const QString& c : columns) {
            QStringList parts = c.split('|');
            const short size = parts.size() == 3 ? short(parts.takeLast().toInt()) : 0;
            ASSERT_EQ(AddTableColumn(con, table, parts[0], parts[1], size), 0) << c.toStdString();
        }
    }

    void Run(const QString& sql, const QVariantList& params = {}) {
        ASSERT_EQ(con->Execute(sql, params), 0)
            << sql.toStdString() << ": " << con->LastError().description.toStdString();
    }

    jet::RecordsetPtr Open(const QString& sql) {
        jet::RecordsetPtr rs;
        EXPECT_EQ(OpenRecordset(rs, con, sql, false), 0) << sql.toStdString();
        return rs;
    }

    jet::ConnectionPtr con;

private:
    testsupport::TempDir dir_;
};

} // namespace calcfx
