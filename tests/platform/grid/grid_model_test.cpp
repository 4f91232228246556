// The grid's item model, checked by Qt's own model tester through resets, rows added and removed, columns
// inserted and removed, and the data of every role it is asked for.
#include "GridTestSupport.h"
#include "TestSupport.h"
#include "platform/grid/XArrayDB.h"

#include <QAbstractItemModelTester>
#include <QLoggingCategory>
#include <gtest/gtest.h>

namespace {

// Collects what the model tester reports (its category is "qt.modeltest") while it lives.
class TesterReports {
public:
    TesterReports() { previous_ = qInstallMessageHandler(&TesterReports::Handle); }
    ~TesterReports() { qInstallMessageHandler(previous_); }
    TesterReports(const TesterReports&) = delete;
    TesterReports& operator=(const TesterReports&) = delete;
    static QStringList& Reports() {
        static QStringList reports;
        return reports;
    }

private:
    static void Handle(QtMsgType, const QMessageLogContext& context, const QString& message) {
        if (context.category && QByteArray(context.category).startsWith("qt.modeltest")) Reports() << message;
    }
    QtMessageHandler previous_ = nullptr;
};

TEST(GridModel, StaysConsistentThroughEveryChangeTheGridMakes) {
    testsupport::TempDir dir;
    const jet::ConnectionPtr con = gridtest::MakeItems(dir.file("items.dvp"), 5);
    const jet::RecordsetPtr rs = gridtest::OpenItems(con);
    TesterReports reports;
    TesterReports::Reports().clear();
    grid::Grid g;
    QAbstractItemModelTester tester(g.model(), QAbstractItemModelTester::FailureReportingMode::Warning);
    gridtest::Show(g);

    g.SetDataSource(rs); // a reset with the fields as columns
    EXPECT_EQ(g.model()->rowCount(), 5);
    for (const char* sql : {"INSERT INTO tblItems (Description, Quantity) VALUES ('Item 6', 9)",
                            "INSERT INTO tblItems (Description, Quantity) VALUES ('Item 7', 10.5)"})
        ASSERT_EQ(con->Execute(QString::fromLatin1(sql)), 0);
    rs->Requery();
    g.Refresh(); // rows added
    EXPECT_EQ(g.model()->rowCount(), 7);
    ASSERT_EQ(con->Execute(QStringLiteral("DELETE FROM tblItems WHERE ItemID > 3")), 0);
    rs->Requery();
    g.Refresh(); // rows removed
    EXPECT_EQ(g.model()->rowCount(), 3);

    g.InsertColumn(1, QStringLiteral("Note"));
    EXPECT_EQ(g.model()->columnCount(), 4);
    g.RemoveColumn(1);
    EXPECT_EQ(g.model()->columnCount(), 3);
    g.InsertColumns(1, {QStringLiteral("Net"), QStringLiteral("Gross")});
    EXPECT_EQ(g.model()->columnCount(), 5);
    g.RemoveColumn(2);
    g.RemoveColumn(1);

    auto array = std::make_shared<grid::XArrayDB>(0, 3, 0, 1);
    for (int row = 0; row <= 3; ++row) {
        array->SetValue(row, 0, QStringLiteral("Line %1").arg(row));
        array->SetValue(row, 1, row * 2.5);
    }
    g.ClearFields();
    g.SetArray(array); // another reset, over an array
    EXPECT_EQ(g.model()->rowCount(), 4);
    ASSERT_TRUE(array->InsertRows(4, 2));
    g.ReBind();
    EXPECT_EQ(g.model()->rowCount(), 6);
    g.ClearFields();
    EXPECT_EQ(g.model()->columnCount(), 0);

    EXPECT_TRUE(TesterReports::Reports().isEmpty()) << TesterReports::Reports().join(u'\n').toStdString();
}

} // namespace
